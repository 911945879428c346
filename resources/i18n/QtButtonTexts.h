#pragma once

// The standard button texts that Qt itself puts on the launcher's message boxes, in the context
// that QMessageBox asks for them. Nothing compiles this file: scripts/update-translation.sh hands
// it to lupdate, so that the translation file keeps their Japanese while every other Qt text
// (those of the log included) stays as Qt has it.
QT_TRANSLATE_NOOP("QPlatformTheme", "OK")
QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel")
QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes")
QT_TRANSLATE_NOOP("QPlatformTheme", "&No")

#pragma once

class QWidget;

// The launcher's dark look, for its top-level windows; dialogs and boxes opened on them inherit
// it.
namespace StyleSheet {
// Applies ":/stylesheet/dark.qss"; a sheet that cannot be read leaves the platform style.
void applyDark(QWidget* window);
}

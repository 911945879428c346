#pragma once

class QWidget;

// The launcher's dark look, for its top-level windows and its menus without a parent; dialogs and
// boxes opened on the windows inherit it.
namespace StyleSheet {
// Applies ":/stylesheet/dark.qss"; a sheet that cannot be read leaves the platform style.
void applyDark(QWidget* window);
// The same for every widget of the application, so that boxes shown before any window (or
// without one) look like the windows do.
void applyDarkToApplication();
} // namespace StyleSheet

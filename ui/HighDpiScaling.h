#pragma once

// The forms are laid out in pixels as drawn at 96 DPI. On a denser desktop Qt scales each window
// as a whole, geometry and fonts together, instead of growing only the fonts into boxes that
// stay the same size.
namespace HighDpiScaling {
// Call before the application object exists. The user's QT_SCALE_FACTOR, QT_FONT_DPI and
// QT_ENABLE_HIGHDPI_SCALING=0 still take effect, as Qt reads them when the object is made.
void enable();
} // namespace HighDpiScaling

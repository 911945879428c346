#pragma once

// The forms name Windows user-interface font families; this makes them resolve to families that
// this platform has.
class PlatformFonts
{
public:
    // Adds the substitutions for the Windows families. Call before any window exists, so that no
    // widget has resolved its font yet.
    static void substituteWindowsFamilies();
};

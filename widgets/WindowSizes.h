#pragma once

//==============================================================================
/** The main window's two sizes. The main component takes them, and each
    editor screen, laid out for both, fills the window at either. */
namespace windowsizes
{
    constexpr int smallWidth = 1334, smallHeight = 666;
    constexpr int largeWidth = 2001, largeHeight = 999;
}

/** The size modes the main component gives the editor screens' setSizeMode. */
constexpr int sizeModeLarge = 1001;      // window 2001 x 999
constexpr int sizeModeSmall = 2002;      // window 1334 x 666

#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Files of the user's that the framework and the X libraries open before the
    window shows, looked at first so that none of them can stop the start.

    The framework's font scan walks every folder fonts.conf names (or
    JUCE_FONT_PATH, when set), ~/.fonts and ~/.local/share/fonts among them,
    following links, and opens each .ttf, .otf, .pfb and .pcf in them without
    looking: one that is a FIFO waits for a writer for ever, a link back up
    the folders walks without end, and it makes text of every name there
    without checking its bytes. The scan takes folders only, each with all below it, so a folder
    holding such an entry is left out and the folders below it that hold none
    are scanned instead. (A large file is no harm: the font library maps it
    and reads only its tables.)

    The X library reads ~/.Xauthority (or XAUTHORITY) before the display
    opens: as a FIFO it waits for ever, as /dev/zero it reads for ever.
*/
namespace startfiles
{
    /** The framework reads fonts.conf whole; it holds a few kilobytes. */
    constexpr size_t maxFontsConfBytes = 1024 * 1024;

    /** Entries walked in all the font folders together: far above what a
        system holds, it ends a walk that links make grow without end. */
    constexpr int maxFontFolderEntries = 100000;

    struct FontFolders
    {
        juce::StringArray folders;      // to scan, in the order given
        juce::StringArray problems;     // one line each: what is not scanned, and why
    };

    /** Which of these folders (absolute paths) the scan may take whole, and
        for those it may not, the folders below them it may. */
    FontFolders checkFontFolders (const juce::StringArray& folders);

    /** The folders the framework's scan would take, as it finds them:
        JUCE_FONT_PATH when it names any, else the <dir> entries of the first
        fonts.conf that can be read ("xdg" ones under XDG_DATA_HOME), else
        the old X11 font folder. */
    juce::StringArray frameworkFontFolders (juce::StringArray& problems);

    /** Points JUCE_FONT_PATH at the folders that are safe to scan; returns
        the lines to say. Call before any text is drawn. */
    juce::StringArray limitFontScan();

    /** The X authority file the X library would read, when it is there and
        is not a regular file, is not used (XAUTHORITY is emptied, which the
        library takes as no file); returns the line to say, or nothing. Call
        before the display opens. */
    juce::String checkXAuthority();
}

#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The user's Documents folder, where the store choosers open on a first
    start: the folder XDG_DOCUMENTS_DIR names in ~/.config/user-dirs.dirs,
    else ~/Documents, as the framework finds it.

    The framework reads that file whole and without looking at it first: a
    FIFO there stops the start for ever, a link to /dev/zero fills memory.
    This reads it bounded (a regular file of at most maxFileBytes, opened
    without waiting), and a file it cannot use counts as no file at all.
*/
namespace documentsfolder
{
    /** The desktop writes a dozen short lines. */
    constexpr size_t maxFileBytes = 64 * 1024;

    /** The folder the XDG_DOCUMENTS_DIR line of the text names, "$HOME"
        standing for home and quotes taken off, when it is a folder; File()
        when no line names one. */
    juce::File fromUserDirs (const juce::String& text, const juce::File& home);

    /** The Documents folder of the user whose home HOME names. */
    juce::File find();
}

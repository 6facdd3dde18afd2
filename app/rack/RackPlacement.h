#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    Where the "Simulated rack" window and the main window go on a screen.
*/
struct RackPlacement
{
    juce::Rectangle<int> main, rack;

    /** Places a rack window of this size by the main window on a screen of
        this user area. Beside it where the screen has room: to its right, or
        to its left when only that side has; when neither has but the screen
        holds both, the main window moves aside, and when it holds both only
        with the rack narrower (but no narrower than narrowestRackWidth), the
        main window moves against the screen's left edge and the rack takes
        the rest of its width. Otherwise against the screen's right, over the
        main window's tiles: clear of its tool column on the left (an
        editor's Start and Home sit there too) and of its bottom row, and,
        while it can stay at least narrowestRackWidth wide, of the dialogs
        that open in the middle (else no wider than narrowestRackWidth, so
        as to cover as little of them as it can); smaller where it must be
        to fit there. The bounds and sizes are the windows' frames; mainFrame
        is the main window's own (its controls lie inside it). */
    static RackPlacement place (juce::Rectangle<int> screenArea, juce::Rectangle<int> mainBounds,
                                juce::Point<int> rackSize, int narrowestRackWidth,
                                juce::BorderSize<int> mainFrame = {});
};

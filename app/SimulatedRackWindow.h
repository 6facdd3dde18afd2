#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SimulatedRack;

//==============================================================================
/**
    The "Simulated rack" window: one tab per simulated unit, in which its pots
    can be turned and its switches set, so that a whole recall can be carried
    out without hardware. It shows what the units report: a settings packet the
    program sends shows up here as the switches it set.

    It has no close button (a close request from the window manager only
    minimises it); the program's quit takes it down.
*/
class SimulatedRackWindow  : public juce::DocumentWindow
{
public:
    explicit SimulatedRackWindow (std::shared_ptr<SimulatedRack> rack);
    ~SimulatedRackWindow() override;

    void closeButtonPressed() override;

    /** Places the window by the main window, as placement() says, on the
        screen the main window is on; the main window may be moved aside. */
    void placeBeside (juce::Component& mainWindow);

    /** The narrowest the window can be with every control laid out in sight. */
    int getNarrowestWidth() const;

    /** Where the two windows go. */
    struct Placement
    {
        juce::Rectangle<int> main, rack;
    };

    /** Places a rack window of this size by the main window on a screen of
        this user area. Beside it where the screen has room: to its right, or
        to its left when only that side has; when neither has but the screen
        holds both, the main window moves aside, and when it holds both only
        with the rack narrower (but no narrower than narrowestRackWidth), the
        main window moves against the screen's left edge and the rack takes
        the rest of its width. Otherwise against the
        screen's right, over the main window's tiles: clear of its tool
        column on the left (an editor's Start and Home sit there too) and of
        its bottom row, and, while it can stay at least narrowestRackWidth
        wide, of the dialogs that open in the middle; smaller where it must
        be to fit there. */
    static Placement placement (juce::Rectangle<int> screenArea, juce::Rectangle<int> mainBounds,
                                juce::Point<int> rackSize, int narrowestRackWidth);

    //==============================================================================
    /** The rack the --simulate option builds when it names no units: one of
        each type, with a primary and a secondary 6460 and 6440, all named. */
    static constexpr const char* defaultUnits = "6460P:MixA,6460S:MixB,6440P:FaderA,6440S:FaderB,"
                                                "6430:EQ1,6420:Strip1,3190:Comp1";

    /** Builds a rack from a comma-separated list of units, each
        TYPE[P|S][:NAME][@FIRMWARE], e.g. "6460P:Mix,6440S,3190:Comp@4". TYPE
        is 6460, 6440, 6430, 6420 or 3190; P and S give the role of a 6460 or
        6440 (primary when left out); NAME is at most 8 letters, digits or
        spaces. Returns null and sets error for a list it cannot read. */
    static std::shared_ptr<SimulatedRack> buildRack (const juce::String& units, juce::String& error);

private:
    std::shared_ptr<SimulatedRack> rack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedRackWindow)
};

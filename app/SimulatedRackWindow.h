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
class SimulatedRackWindow  : public juce::DocumentWindow,
                             private juce::Timer
{
public:
    /** Opens the window, placed beside the main window when one is given
        (as placeBeside() places it) before it goes on the desktop. */
    explicit SimulatedRackWindow (std::shared_ptr<SimulatedRack> rack, juce::Component* mainWindow = nullptr);
    ~SimulatedRackWindow() override;

    void closeButtonPressed() override;

    /** Places the window by the main window, as RackPlacement::place says, on
        the screen the main window is on; the main window may be moved aside.
        Both are placed by their frames, the window manager's borders and
        title bars included: this window's not yet framed is taken to be as
        the main window's, and both are placed again once the window manager
        has told their frames, where they were not as taken. */
    void placeBeside (juce::Component& mainWindow);

    /** The narrowest the window can be with every control laid out in sight. */
    int getNarrowestWidth() const;

private:
    void placeBeside (juce::Component& mainWindow, juce::Rectangle<int> mainBefore);
    void timerCallback() override;

    std::shared_ptr<SimulatedRack> rack;

    // what the placement took the frames to be, until the window manager tells
    juce::Component::SafePointer<juce::Component> placedBeside;
    juce::Rectangle<int> mainBeforePlacing;
    juce::BorderSize<int> mainFrameTaken, rackFrameTaken;
    juce::uint32 placedAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedRackWindow)
};

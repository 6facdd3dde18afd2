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
    minimises it); the program's quit takes it down. Opened beside the main
    window it is a tool window of it: kept above it, not above other
    programs, and minimised on its own.
*/
class SimulatedRackWindow  : public juce::DocumentWindow
{
public:
    /** Opens the window, placed beside the main window when one is given
        (as placeBeside() places it) before it goes on the desktop. */
    explicit SimulatedRackWindow (std::shared_ptr<SimulatedRack> rack, juce::Component* mainWindow = nullptr);
    ~SimulatedRackWindow() override;

    void closeButtonPressed() override;

    /** Places the window by the main window, as RackPlacement::place says, on
        the screen the main window is on; the main window may be moved aside. */
    void placeBeside (juce::Component& mainWindow);

    /** The narrowest the window can be with every control laid out in sight. */
    int getNarrowestWidth() const;

private:
    std::shared_ptr<SimulatedRack> rack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedRackWindow)
};

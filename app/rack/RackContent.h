#pragma once

#include "app/rack/RackTabColumn.h"
#include "app/rack/RackUnitWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RackUnitPage;
class SimulatedRack;
class SimulatedUnit;

//==============================================================================
/**
    What the "Simulated rack" window holds: the tab column and one page per
    unit, the chosen unit's page in sight. A tab and its page follow their
    unit, told by it of each change: they carry the name the unit holds
    now, and the tab flashes while the unit identifies itself.
*/
class RackContent  : public juce::Component,
                     private juce::Timer
{
public:
    explicit RackContent (SimulatedRack& rack);
    ~RackContent() override;

    /** The narrowest the window may be with every control of every page in
        sight, none scrolling sideways whatever the units are renamed to (the
        tab column as wide as the widest name can make it; the pages' scroll
        bar is as thick as the tab column's). */
    int getNarrowestWidth() const;

    void resized() override;
    void paint (juce::Graphics&) override;

    static constexpr int flashIntervalMs = 250;

private:
    void show (int index);

    /** The narrowest panel width that lays out every page, its widest row included. */
    int getWidestPanel() const;

    /** Brings a unit's tab and page up to the name the unit holds now. */
    void followName (int index);

    // Runs only while a unit identifies itself: each tick flashes the tab of
    // every unit still identifying, and the last to stop stops it.
    void startFlashing();
    void timerCallback() override;

    /** Flashes or steadies each tab; false once no unit identifies. */
    bool flashTick();

    RackTabColumn tabColumn;
    int tabWidth = RackTabColumn::minimumWidth;
    int widestTab = RackTabColumn::minimumWidth;    // with the widest name each unit can hold
    int flashPhase = 0;     // even: lit
    std::vector<std::unique_ptr<RackUnitPage>> pages;
    std::vector<SimulatedUnit*> units;
    std::vector<std::unique_ptr<RackUnitWatch>> watches;    // last: they stop telling first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackContent)
};

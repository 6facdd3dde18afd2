#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RackUnitPanel;
class SimulatedUnit;

//==============================================================================
/** A unit's panel that scrolls. A narrower window lays the controls out in
    fewer columns; below the narrowest layout the page scrolls sideways. */
class RackUnitPage  : public juce::Viewport
{
public:
    explicit RackUnitPage (SimulatedUnit& unit);

    void resized() override;

    /** The narrowest the panel lays out in (the page's scroll bar aside). */
    int getNarrowestWidth() const;

private:
    RackUnitPanel* panel = nullptr;     // owned as the viewed component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitPage)
};

#pragma once

#include "app/rack/RackControl.h"
#include "app/rack/RackUnitWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SimulatedUnit;

//==============================================================================
/**
    The controls of one simulated unit, laid out in a flow: pots (a knob with
    its box), then switches, then choices. Every change made here goes to the
    unit through change(); what the unit holds is shown again by refresh()
    whenever the unit tells of a change, since it changes on its own too
    (settings packets set its switches). The mouse wheel turns no knob: it
    scrolls the page the panel lies on.
*/
class RackUnitPanel  : public juce::Component
{
public:
    explicit RackUnitPanel (SimulatedUnit& unit);
    ~RackUnitPanel() override;

    void resized() override;

    /** Lays the controls out again for this width, down to two toggles a row. */
    void fitWidth (int width);

    static constexpr int preferredWidth = 440, narrowestWidth = 296;

private:
    std::unique_ptr<juce::Component> createWidget (size_t index);

    /** Sets control index on the unit to value, as a widget was set. */
    void change (size_t index, int value);

    /** Shows what the unit holds now, leaving alone a knob being dragged. */
    void refresh();

    /** Places the widgets across this width and returns the height they need. */
    int layOut (int width, bool apply);

    RackControls controls;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<std::unique_ptr<juce::Label>> labels;
    RackUnitWatch watch;    // last: it stops telling before the widgets go

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitPanel)
};

#pragma once

#include "app/rack/RackControl.h"
#include "app/rack/RackUnitWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SimulatedUnit;

//==============================================================================
/**
    The controls of one simulated unit: its rows (the controls a table
    gives one row number, side by side, a row under the one before) and
    the rest in a flow: pots (a knob under its name, with its box), then
    switches, then choices. The rows come first, or after the pots where
    the table starts with pots that flow. Every change made here goes to the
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
    void paint (juce::Graphics&) override;

    /** Lays the controls out again for this width, down to two toggles a row
        and no narrower than its widest row. */
    void fitWidth (int width);

    /** The narrowest this panel lays out in: two toggles a row, or its
        widest row where that is wider. */
    int getNarrowestWidth() const;

    static constexpr int preferredWidth = 440, narrowestWidth = 296;

private:
    std::unique_ptr<juce::Component> createWidget (size_t index);

    /** Sets control index on the unit to value, as a widget was set. */
    void change (size_t index, int value);

    /** Shows what the unit holds now, leaving alone a knob being dragged. */
    void refresh();

    /** Places the widgets across this width and returns the height they need. */
    int layOut (int width, bool apply);

    void placePot (size_t index, juce::Rectangle<int> cell);

    /** The controls of each row by index, the rows in the table's order. */
    std::vector<std::vector<size_t>> rows() const;

    /** Each column's width across the rows (rowIndices found first). */
    std::vector<int> rowColumnWidths() const;

    /** The width the widest row needs (0 without rows). */
    int getRowsWidth() const;

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;     // first: it outlives the widgets that use it
    RackControls controls;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::vector<size_t>> rowIndices;  // rows(), found once
    std::vector<int> columnWidths;                // rowColumnWidths(), found once
    std::vector<juce::Rectangle<int>> groups;     // drawn behind: a pot and its name, or a row
    bool rowsAfterPots = false;     // the table starts with pots that flow: the rows go under them
    RackUnitWatch watch;    // last: it stops telling before the widgets go

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitPanel)
};

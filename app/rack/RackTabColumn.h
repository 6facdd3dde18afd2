#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SimulatedUnit;

//==============================================================================
/**
    One tab per unit, in a column beside the pages so that every unit is in
    sight however many there are (a row of tabs would hide some in an
    overflow menu); the chosen tab is lit, and a tab can flash.
*/
class RackTabColumn  : public juce::Component
{
public:
    RackTabColumn();

    /** What a unit's tab reads: its type, the role of a 6460 or 6440, its name. */
    static juce::String tabText (const SimulatedUnit& unit);

    /** The width the unit's tab needs with the widest name a unit can hold
        (unitNameLength of the widest character a name may have). */
    static int widestTabWidth (const SimulatedUnit& unit);

    void addTab (const juce::String& text);

    /** Called with a tab's index when a click chooses it. */
    std::function<void (int)> onChoose;

    /** Lights this tab and no other, as a click would but telling no one. */
    void choose (int index);

    void setTabText (int index, const juce::String& text);
    void setFlashing (int index, bool flashing);

    /** The width every tab's whole text needs. */
    int getNeededWidth() const;

    int getScrollBarThickness() const   { return view.getScrollBarThickness(); }

    void resized() override;

    static constexpr int minimumWidth = 120;

private:
    static void setColours (juce::TextButton& tab, bool flashing);

    juce::Component column;
    juce::Viewport view;
    std::vector<std::unique_ptr<juce::TextButton>> tabs;
    std::vector<bool> flashing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackTabColumn)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SimulatedUnit;

//==============================================================================
/**
    One tab per unit, in a column beside the pages so that every unit is in
    sight however many there are (a row of tabs would hide some in an
    overflow menu); the chosen tab is lit, and a tab can flash. A tab reads
    on two lines, the unit's type and role over its name, so the column is
    as wide as the wider of the two, not as both side by side.
*/
class RackTabColumn  : public juce::Component
{
public:
    RackTabColumn();

    /** What a unit's tab reads: its type, the role of a 6460 or 6440, its
        name ("6460 S MixB", its first line "6460 S", its second "MixB"). */
    static juce::String tabText (const SimulatedUnit& unit);

    /** The width the unit's tab needs with the widest name a unit can hold
        (unitNameLength of the widest character a name may have). */
    static int widestTabWidth (const SimulatedUnit& unit);

    /** A unit's tab. Its button text is the whole of what it reads, on one
        line (its name, and what is read out); it draws the type and role on
        one line and the name on the next. */
    class Tab  : public juce::TextButton
    {
    public:
        /** The type and role, and the name (none: the first line alone). */
        void setLines (const juce::String& typeAndRole, const juce::String& name);

        juce::StringArray getLines() const;

        /** The font the lines are drawn in. */
        static juce::Font getFont();

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::String firstLine, secondLine;
    };

    void addTab (const SimulatedUnit& unit);

    /** Called with a tab's index when a click chooses it. */
    std::function<void (int)> onChoose;

    /** Lights this tab and no other, as a click would but telling no one. */
    void choose (int index);

    /** Brings a tab to what its unit holds now. */
    void setTabText (int index, const SimulatedUnit& unit);
    void setFlashing (int index, bool flashing);

    /** The width every tab's lines need. */
    int getNeededWidth() const;

    int getScrollBarThickness() const   { return view.getScrollBarThickness(); }

    void resized() override;

    static constexpr int minimumWidth = 100;

private:
    static void setColours (juce::TextButton& tab, bool flashing);

    /** The width a line of a tab needs, the space beside it included. */
    static int widthNeeded (const juce::String& line);

    juce::Component column;
    juce::Viewport view;
    std::vector<std::unique_ptr<Tab>> tabs;
    std::vector<bool> flashing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackTabColumn)
};

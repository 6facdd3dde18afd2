#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The look of the editors' unit list (UnitCombo): JUCE's light scheme, except
    that the shown text is made to fit the box instead of being cut. An item
    such as "6460 [MixA] (Primary)(Reset)" is too wide for the small window's
    170-px list, and the cut always took "(Reset)" away first. The item texts
    themselves stay as the pairing gives them; only what is drawn is shortened,
    and the popup list shows the whole texts.
*/
class UnitListLookAndFeel  : public juce::LookAndFeel_V4
{
public:
    UnitListLookAndFeel();

    /** What the box shows of an item text in a text area of this width: the
        whole text when it fits, else the role as "(P)" / "(S)", then the name
        shortened, and last the text cut before its "(Reset)" mark, which is
        never dropped. */
    static juce::String shownText (const juce::String& itemText, const juce::Font& font, int width);

    void drawLabel (juce::Graphics&, juce::Label&) override;
};

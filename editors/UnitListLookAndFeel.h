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
        never dropped. A text fits when it does squeezed to minimumScale. */
    static juce::String shownText (const juce::String& itemText, const juce::Font& font, int width);

    /** How far a shown text may be squeezed sideways to fit. */
    static constexpr float minimumScale = 0.8f;

    /** The list's text height: 16 in the large window's 36-px box, a little
        smaller in the small window's 24-px box, where every pixel counts. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The shown text takes the box up to its arrow, which is as wide as
        the box is high (at most 30). */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
};

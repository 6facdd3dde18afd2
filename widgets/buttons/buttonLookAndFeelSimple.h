#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A look for ordinary JUCE text buttons: a rounded box in the button's colour
    with a black outline (thicker under the mouse) and bold text.
*/
class buttonLookAndFeelSimple  : public juce::LookAndFeel_V3
{
public:
    buttonLookAndFeelSimple();
    ~buttonLookAndFeelSimple() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** The face the text is drawn in: "Arial" where it is installed, else the
        default sans-serif face; chosen once per run. */
    static const juce::String& typefaceName();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (buttonLookAndFeelSimple)
};

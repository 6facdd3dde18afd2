#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a VeskTextButton: a flat box with a 1-px outline and the button text at its fontHeight.
*/
class VeskTextButtonLNF  : public juce::LookAndFeel_V2
{
public:
    VeskTextButtonLNF();
    ~VeskTextButtonLNF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskTextButtonLNF)
};

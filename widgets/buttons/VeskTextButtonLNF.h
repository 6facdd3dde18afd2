#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a VeskTextButton: a flat box with a 1-px outline and the button text
    at its fontHeight; a disabled button (or one in a disabled parent) in grey.
*/
class VeskTextButtonLNF  : public juce::LookAndFeel_V2
{
public:
    VeskTextButtonLNF();
    ~VeskTextButtonLNF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    static constexpr juce::uint32 disabledText = 0xffa0a0a0;
    static constexpr juce::uint32 disabledOutline = 0xffcdcdcd;
    static constexpr juce::uint32 disabledToggledFill = 0xfff8f1c4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskTextButtonLNF)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A plain text button ("Show USB Scan Info", "User Manual", the dialogs'
    buttons ...), drawn by VeskTextButtonLNF.
*/
class VeskTextButton  : public juce::DrawableButton
{
public:
    explicit VeskTextButton (const juce::String& name);
    ~VeskTextButton() override;

    float fontHeight = 12.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskTextButton)
};

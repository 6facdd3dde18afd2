#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A tool button (the main view's tool column, the editors' tool bars): a
    picture with its text underneath, drawn by VeskButtonToolBar.
*/
class VeskButtonWithImage  : public juce::DrawableButton
{
public:
    VeskButtonWithImage (const juce::String& name, juce::Image picture);
    ~VeskButtonWithImage() override;

    /** 0 normal, 3 active (red); any other value is drawn filled black. */
    int toolState = 0;
    juce::Image buttonPicture;
    float fontHeight = 20.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonWithImage)
};

/** Replaces the button's picture (shared, not copied); does not repaint. */
void setButtonImage (VeskButtonWithImage& button, juce::Image picture);

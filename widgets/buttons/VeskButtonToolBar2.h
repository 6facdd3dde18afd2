#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a VeskButtonWithImage2: a coloured block with text and picture, or in line mode a black line or arrow.
*/
class VeskButtonToolBar2  : public juce::LookAndFeel_V2
{
public:
    VeskButtonToolBar2();
    ~VeskButtonToolBar2() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    juce::Image lastPicture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonToolBar2)
};

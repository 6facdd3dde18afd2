#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a VeskButtonWithImage (tool button): background by toolState and mouse state, then, while enabled, its text and picture.
*/
class VeskButtonToolBar  : public juce::LookAndFeel_V2
{
public:
    VeskButtonToolBar();
    ~VeskButtonToolBar() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    juce::Image lastPicture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonToolBar)
};

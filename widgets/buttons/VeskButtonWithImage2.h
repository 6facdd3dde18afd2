#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A block, connecting line or arrow of the 6420 processing-order dialog,
    drawn by VeskButtonToolBar2.
*/
class VeskButtonWithImage2  : public juce::DrawableButton
{
public:
    VeskButtonWithImage2 (const juce::String& name, juce::Image picture);
    ~VeskButtonWithImage2() override;

    int toolState = 0;
    juce::Image buttonPicture;
    float fontHeight = 20.0f;

    juce::Colour fillColour { 0xff0f00f0 };
    bool lineMode = false;        // drawn as a line or arrow only
    bool verticalLine = false;    // in line mode: vertical rather than horizontal
    bool arrowHead = true;        // in line mode: an arrow rather than a plain line
    bool fixedColour = false;     // hovering and pressing leave the fill alone

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonWithImage2)
};

/** Replaces the button's picture (shared, not copied); does not repaint. */
void setButtonImage (VeskButtonWithImage2& button, juce::Image picture);

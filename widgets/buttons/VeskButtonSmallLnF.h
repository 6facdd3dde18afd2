#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 33 × 33 switch cap (small window): the cap by stateIndex with the legend of legendKind over it, or the button's name where the kind has no legend.
*/
class VeskButtonSmallLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButtonSmallLnF();
    ~VeskButtonSmallLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** Caps: unlit, yellow, red, green, emblem; legends by legendKind - 1. */
    std::unique_ptr<juce::Drawable> capPictures[5];
    std::vector<std::unique_ptr<juce::Drawable>> legendPictures;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonSmallLnF)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 48 × 48 cut/solo key of the 6440 editor (small window): stateIndex 0 white, 2 yellow, any other red.
*/
class VeskButton6440SmallLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButton6440SmallLnF();
    ~VeskButton6440SmallLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** Keys: unlit white, lit yellow, lit red. */
    std::unique_ptr<juce::Drawable> keyPictures[3];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButton6440SmallLnF)
};

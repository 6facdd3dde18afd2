#pragma once

#include "widgets/buttons/ButtonPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 49 × 49 switch cap (large window): the cap by stateIndex with the legend of legendKind over it.
*/
class VeskButtonLargeLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButtonLargeLnF();
    ~VeskButtonLargeLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** Caps: unlit, yellow, red, green, emblem; legends by legendKind - 1.
        Each is decoded when first drawn. */
    buttonpictures::LazyDrawables capPictures { buttonpictures::capLarge };
    buttonpictures::LazyDrawables legendPictures { buttonpictures::legendLarge };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonLargeLnF)
};

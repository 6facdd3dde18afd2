#pragma once

#include "widgets/buttons/ButtonPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    Draws a VeskButton as a 72 × 72 cut/solo key of the 6440 editor (large window): stateIndex 0 white, 2 yellow, any other red.
*/
class VeskButton6440LargeLnF  : public juce::LookAndFeel_V2
{
public:
    VeskButton6440LargeLnF();
    ~VeskButton6440LargeLnF() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** Keys: unlit white, lit yellow, lit red. */
    buttonpictures::LazyDrawables keyPictures { buttonpictures::keyLarge };   // decoded when first drawn

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButton6440LargeLnF)
};

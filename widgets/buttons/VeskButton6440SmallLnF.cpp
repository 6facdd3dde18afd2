/*
 * Loads its key pictures once at construction, so painting only picks one by state and stretches
 * it.
 */
#include "widgets/buttons/VeskButton6440SmallLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButton6440SmallLnF::VeskButton6440SmallLnF()
{
    // The bound must match both keySmall and keyPictures.
    for (int i = 0; i < 3; ++i)
        keyPictures[i] = buttonpictures::loadDrawable (buttonpictures::keySmall[i]);
}

VeskButton6440SmallLnF::~VeskButton6440SmallLnF() = default;

void VeskButton6440SmallLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    // A button of another class falls back to state 0, white.
    auto* key = dynamic_cast<VeskButton*> (&button);
    auto index = buttonpictures::keyForState (key != nullptr ? key->stateIndex : 0);
    buttonpictures::drawStretched (g, keyPictures[index].get(), button);
}

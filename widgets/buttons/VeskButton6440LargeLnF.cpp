/*
 * Paints the large key by turning the button's state into an index and stretching that one picture
 * over the button.
 */
#include "widgets/buttons/VeskButton6440LargeLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButton6440LargeLnF::VeskButton6440LargeLnF() = default;

VeskButton6440LargeLnF::~VeskButton6440LargeLnF() = default;

void VeskButton6440LargeLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    // A button of another class fails the cast and gets the white key.
    auto* key = dynamic_cast<VeskButton*> (&button);
    auto index = buttonpictures::keyForState (key != nullptr ? key->stateIndex : 0);
    buttonpictures::drawStretched (g, keyPictures[(size_t) index], button);
}

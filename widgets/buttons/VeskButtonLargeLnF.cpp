/*
 * Paints a large switch in two layers, a cap chosen by state and then an optional legend on top.
 */
#include "widgets/buttons/VeskButtonLargeLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButtonLargeLnF::VeskButtonLargeLnF() = default;

VeskButtonLargeLnF::~VeskButtonLargeLnF() = default;

void VeskButtonLargeLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    auto* cap = dynamic_cast<VeskButton*> (&button);
    auto state = cap != nullptr ? cap->stateIndex : 0;
    // Legend kinds count from 1, so kind 6 picks entry 5, while 0 means no legend.
    auto legend = cap != nullptr ? cap->legendKind : 0;

    buttonpictures::drawStretched (g, capPictures[(size_t) buttonpictures::capForState (state)], button);

    // the large set has no PRE, POST or M legend: those caps stay bare
    if (legend >= 1 && legend <= (int) legendPictures.size())
        buttonpictures::drawStretched (g, legendPictures[(size_t) legend - 1], button);
}

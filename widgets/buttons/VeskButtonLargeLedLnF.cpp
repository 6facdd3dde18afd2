/*
 * Paints a large LED by picking one picture from the button's lit flag and colour index.
 */
#include "widgets/buttons/VeskButtonLargeLedLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButtonLargeLedLnF::VeskButtonLargeLedLnF() = default;

VeskButtonLargeLedLnF::~VeskButtonLargeLedLnF() = default;

void VeskButtonLargeLedLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    auto* led = dynamic_cast<VeskButton*> (&button);
    // With ledOn set, stateIndex 3 picks the green LED; 7 stays unlit.
    auto index = led != nullptr ? buttonpictures::ledForState (led->ledOn, led->stateIndex) : 0;
    buttonpictures::drawStretched (g, ledPictures[(size_t) index], button);
}

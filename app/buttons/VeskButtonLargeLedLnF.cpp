/*
 * Draws a button as one LED picture, picked afresh at each paint from the state the button itself
 * holds.
 */
#include "app/buttons/VeskButtonLargeLedLnF.h"
#include "app/buttons/ButtonPictures.h"
#include "app/buttons/VeskButton.h"

VeskButtonLargeLedLnF::VeskButtonLargeLedLnF() = default;

VeskButtonLargeLedLnF::~VeskButtonLargeLedLnF() = default;

void VeskButtonLargeLedLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    auto* led = dynamic_cast<VeskButton*> (&button);
    // A button that is no VeskButton casts to null and gets picture 0.
    auto index = led != nullptr ? buttonpictures::ledForState (led->ledOn, led->stateIndex) : 0;
    buttonpictures::drawStretched (g, ledPictures[(size_t) index], button);
}

/*
 * Loads the small LED pictures once at construction; painting then picks one from the button's lit
 * flag and colour index.
 */
#include "widgets/buttons/VeskButtonSmallLedLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButtonSmallLedLnF::VeskButtonSmallLedLnF()
{
    // The bound must match both ledSmall and ledPictures.
    for (int i = 0; i < 5; ++i)
        ledPictures[i] = buttonpictures::loadDrawable (buttonpictures::ledSmall[i]);
}

VeskButtonSmallLedLnF::~VeskButtonSmallLedLnF() = default;

void VeskButtonSmallLedLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    // A button of another class is drawn as an unlit LED.
    auto* led = dynamic_cast<VeskButton*> (&button);
    auto index = led != nullptr ? buttonpictures::ledForState (led->ledOn, led->stateIndex) : 0;
    buttonpictures::drawStretched (g, ledPictures[index].get(), button);
}

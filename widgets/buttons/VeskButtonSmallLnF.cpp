/*
 * Loads all small caps and legends at construction, then paints a cap with either a legend picture
 * or the button's name on top.
 */
#include "widgets/buttons/VeskButtonSmallLnF.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButton.h"

VeskButtonSmallLnF::VeskButtonSmallLnF()
{
    for (int i = 0; i < 5; ++i)
        capPictures[i] = buttonpictures::loadDrawable (buttonpictures::capSmall[i]);

    // A picture that fails to load still takes its place as null, so later legends keep their
    // index.
    for (auto* name : buttonpictures::legendSmall)
        legendPictures.push_back (buttonpictures::loadDrawable (name));
}

VeskButtonSmallLnF::~VeskButtonSmallLnF() = default;

void VeskButtonSmallLnF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    auto* cap = dynamic_cast<VeskButton*> (&button);
    auto state = cap != nullptr ? cap->stateIndex : 0;
    auto legend = cap != nullptr ? cap->legendKind : 0;

    buttonpictures::drawStretched (g, capPictures[buttonpictures::capForState (state)].get(), button);

    // Kind 9 picks entry 8, the last; 0 or 10 falls through to the name.
    if (legend >= 1 && legend <= (int) legendPictures.size())
    {
        buttonpictures::drawStretched (g, legendPictures[(size_t) legend - 1].get(), button);
        return;
    }

    // no legend picture for this kind: the cap carries the button's name
    auto w = (float) button.getWidth();
    g.setColour (juce::Colours::black);
    // The text scales with the button: a width of 33 gives a height of about 7.3.
    buttonpictures::drawTextLine (g, button.getName(), button.getLocalBounds().toFloat(), w / 4.5f);
}

/*
 * Builds a processing block around a picture handed in by value and moved into the member, which
 * setButtonImage later replaces likewise.
 */
#include "widgets/buttons/VeskButtonWithImage2.h"

VeskButtonWithImage2::VeskButtonWithImage2 (const juce::String& name, juce::Image picture)
    : juce::DrawableButton (name, juce::DrawableButton::ImageStretched),
      buttonPicture (std::move (picture))
{
}

VeskButtonWithImage2::~VeskButtonWithImage2() = default;

void setButtonImage (VeskButtonWithImage2& button, juce::Image picture)
{
    button.buttonPicture = std::move (picture);
}

/*
 * Builds a tool button around a picture handed in by value and moved into the member, which
 * setButtonImage later replaces likewise.
 */
#include "widgets/buttons/VeskButtonWithImage.h"

VeskButtonWithImage::VeskButtonWithImage (const juce::String& name, juce::Image picture)
    : juce::DrawableButton (name, juce::DrawableButton::ImageStretched),
      buttonPicture (std::move (picture))
{
}

VeskButtonWithImage::~VeskButtonWithImage() = default;

void setButtonImage (VeskButtonWithImage& button, juce::Image picture)
{
    button.buttonPicture = std::move (picture);
}

/*
 * Hands the name to DrawableButton with the ImageStretched style, nothing more.
 */
#include "widgets/buttons/VeskTextButton.h"

VeskTextButton::VeskTextButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageStretched)
{
}

VeskTextButton::~VeskTextButton() = default;

/*
 * Builds a button whose name also serves as its initial label text.
 */
#include "widgets/buttons/VeskButton.h"

VeskButton::VeskButton (const juce::String& name, int legend)
    : juce::DrawableButton (name, juce::DrawableButton::ImageStretched),
      legendKind (legend),
      labelText (name)
{
}

VeskButton::~VeskButton() = default;

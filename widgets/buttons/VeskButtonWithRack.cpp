/*
 * Holds a unit tile's picture and texts for its look-and-feel, and records at each click whether
 * it asked for the popup.
 */
#include "widgets/buttons/VeskButtonWithRack.h"

VeskButtonWithRack::VeskButtonWithRack (const juce::String& name, juce::Image picture)
    : juce::DrawableButton (name, juce::DrawableButton::ImageStretched),
      rackPicture (std::move (picture))
{
}

VeskButtonWithRack::~VeskButtonWithRack() = default;

// These setters only store the text; the caller has to repaint.
void VeskButtonWithRack::setRackModelText (const juce::String& text)  { rackModelText = text; }
void VeskButtonWithRack::setRackNameText (const juce::String& text)   { rackNameText = text; }
void VeskButtonWithRack::setRackRoleText (const juce::String& text)   { rackRoleText = text; }
juce::String VeskButtonWithRack::getRackModelText() const             { return rackModelText; }

bool VeskButtonWithRack::isPopupClick (const juce::ModifierKeys& mods)
{
    return mods.isCtrlDown() || mods.isRightButtonDown();
}

void VeskButtonWithRack::clicked (const juce::ModifierKeys& mods)
{
    // Assigned on every click, so a plain click clears an earlier request. The base version is not
    // called, so JUCE's clicked() without arguments does not run.
    popupRequested = isPopupClick (mods);
}

void setButtonImage (VeskButtonWithRack& button, juce::Image picture)
{
    button.rackPicture = std::move (picture);
}

/*
 * Paints a tool button's background from its state and the mouse, then its text and picture if it
 * is enabled. In state 0 without the mouse no background is drawn, so whatever lies behind shows
 * through.
 */
#include "widgets/buttons/VeskButtonToolBar.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButtonWithImage.h"

VeskButtonToolBar::VeskButtonToolBar() = default;
VeskButtonToolBar::~VeskButtonToolBar() = default;

void VeskButtonToolBar::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                            bool highlighted, bool down)
{
    auto* tool = dynamic_cast<VeskButtonWithImage*> (&button);

    if (tool == nullptr)
        return;

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto bounds = button.getLocalBounds();

    // State 3 wins over the mouse, and pressing is tested before hovering because a pressed button
    // is usually hovered too.
    if (tool->toolState == 3 || (tool->toolState == 0 && down))
    {
        g.setColour (juce::Colour (0xffc4141a));
        g.fillRect (bounds);
        g.setColour (juce::Colours::black);
        g.drawRect (bounds, 1);
    }
    else if (tool->toolState == 0 && highlighted)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (bounds);
        g.setColour (juce::Colours::black);
        g.drawRect (bounds, 1);
    }
    else if (tool->toolState != 0)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (bounds);
    }

    // A disabled button gets its background only.
    if (! button.isEnabled())
        return;

    g.setColour (juce::Colours::black);
    buttonpictures::drawTextLine (g, button.getButtonText(), { 0.0f, h / 2.5f, w, h / 3.0f }, tool->fontHeight);

    lastPicture = tool->buttonPicture;

    // Both sides use the width to keep the area square: a 60 by 60 button gets a 10 by 10 picture
    // at x 25, y 12.
    if (lastPicture.isValid())
        g.drawImage (lastPicture, { w / 2.0f - w / 12.0f, h / 5.0f, w / 6.0f, w / 6.0f },
                     juce::RectanglePlacement::stretchToFit);
}

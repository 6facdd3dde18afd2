/*
 * Paints either a bare line or arrow, or a filled block with text and picture. Line mode is
 * decided first and returns early, so state, fill, text and picture matter only for blocks.
 */
#include "widgets/buttons/VeskButtonToolBar2.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButtonWithImage2.h"

VeskButtonToolBar2::VeskButtonToolBar2() = default;
VeskButtonToolBar2::~VeskButtonToolBar2() = default;

void VeskButtonToolBar2::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                             bool highlighted, bool down)
{
    auto* block = dynamic_cast<VeskButtonWithImage2*> (&button);

    if (block == nullptr)
        return;

    const auto width = button.getWidth();
    const auto height = button.getHeight();

    if (block->lineMode)
    {
        const auto h2 = (float) (height / 2);
        const auto w2 = (float) (width / 2);
        // Direction matters because the arrow head sits at the line's end: vertical arrows point
        // up, horizontal ones right.
        const auto line = block->verticalLine ? juce::Line<float> (w2, (float) height, w2, 0.0f)
                                              : juce::Line<float> (0.0f, h2, (float) width, h2);
        g.setColour (juce::Colours::black);

        if (block->arrowHead)
            g.drawArrow (line, 2.0f, 10.0f, 10.0f);
        else
            g.drawLine (line, 2.0f);

        return;
    }

    const auto w = (float) width;
    const auto h = (float) height;
    const auto bounds = button.getLocalBounds();

    // States other than 0 and 3 are plain black, ignoring fillColour and the mouse.
    if (block->toolState != 0 && block->toolState != 3)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (bounds);
    }
    else
    {
        // State 3 overrides even a fixed colour; otherwise pressing beats hovering. Hovering
        // darkens each channel to two thirds and keeps the alpha: the default fill of 15, 0, 240
        // becomes 10, 0, 160.
        auto fill = block->fillColour;

        if (block->toolState == 3)
            fill = juce::Colour (0xffc4141a);
        else if (down && ! block->fixedColour)
            fill = juce::Colour (0x80ffffff);
        else if (highlighted && ! block->fixedColour)
            fill = juce::Colour ((juce::uint8) (fill.getRed() * 2 / 3),
                                 (juce::uint8) (fill.getGreen() * 2 / 3),
                                 (juce::uint8) (fill.getBlue() * 2 / 3),
                                 fill.getAlpha());

        g.setColour (fill);
        g.fillRect (bounds);
        g.setColour (juce::Colours::black);
        g.drawRect (bounds, 1);
    }

    // A disabled block keeps its fill and outline but loses text and picture.
    if (! button.isEnabled())
        return;

    g.setColour (juce::Colours::black);
    buttonpictures::drawTextLine (g, button.getButtonText(), { 0.0f, h / 1.6f, w, h / 3.0f }, block->fontHeight);

    lastPicture = block->buttonPicture;

    // The picture is stretched without keeping its proportions: a 100 by 90 block gives it 80 by
    // 50 at x 10, y 9.
    if (lastPicture.isValid())
        g.drawImage (lastPicture, { w / 10.0f, h / 10.0f, w - w / 5.0f, h / 1.8f },
                     juce::RectanglePlacement::stretchToFit);
}

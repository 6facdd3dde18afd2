/*
 * Paints the whole button in one pass: its enabled, pressed and toggle states select the colours,
 * then the box is filled, framed and lettered in that order, so frame and text lie over the fill.
 * No state is kept here; the button is read afresh at each paint.
 */
#include "widgets/buttons/VeskTextButtonLNF.h"

#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskTextButton.h"

VeskTextButtonLNF::VeskTextButtonLNF() = default;
VeskTextButtonLNF::~VeskTextButtonLNF() = default;

void VeskTextButtonLNF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                            bool highlighted, bool down)
{
    juce::Colour fill, outline;
    auto text = juce::Colours::black;

    // The first match wins: a disabled button ignores down and highlighted, and a pressed one
    // looks the same whether toggled or not.
    if (! button.isEnabled())
    {
        // a button that does nothing must not look as if it would: grey
        // text and frame, the toggle state still told by a paler fill
        fill = juce::Colour (button.getToggleState() ? disabledToggledFill : 0xfff3f3f3);
        outline = juce::Colour (disabledOutline);
        text = juce::Colour (disabledText);
    }
    else if (down)
    {
        fill = juce::Colour (0xffe2daa8);
        outline = juce::Colours::black;
    }
    else if (button.getToggleState())
    {
        fill = juce::Colour (0xffffef81);
        outline = highlighted ? juce::Colours::black : juce::Colour (0xff595959);
    }
    else
    {
        fill = juce::Colour (0xfff3f3f3);
        outline = highlighted ? juce::Colours::black : juce::Colour (0xffaaaaaa);
    }

    g.setColour (fill);
    g.fillRect (button.getLocalBounds());
    g.setColour (outline);
    g.drawRect (button.getLocalBounds(), 1);

    // A DrawableButton of another type has no fontHeight, so the cast gives null and its text uses
    // 12.
    auto* textButton = dynamic_cast<VeskTextButton*> (&button);
    g.setColour (text);
    buttonpictures::drawTextLine (g, button.getButtonText(), button.getLocalBounds().toFloat(),
                                  textButton != nullptr ? textButton->fontHeight : 12.0f);
}

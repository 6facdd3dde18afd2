/*
 * Paints a unit tile from back to front: ground, mouse outline, picture, then up to three pieces
 * of text. Everything is read from the tile at each call, and the toggle state changes the ground,
 * the opacity and the text layout together. Positions are fractions of the button size, so the
 * tile scales with it.
 */
#include "widgets/buttons/VeskButtonRackPresent.h"
#include "units/C6440.h"
#include "widgets/buttons/ButtonPictures.h"
#include "widgets/buttons/VeskButtonWithRack.h"

VeskButtonRackPresent::VeskButtonRackPresent() = default;
VeskButtonRackPresent::~VeskButtonRackPresent() = default;

void VeskButtonRackPresent::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                bool highlighted, bool down)
{
    auto* tile = dynamic_cast<VeskButtonWithRack*> (&button);

    if (tile == nullptr)
        return;

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const bool excluded = button.getToggleState();

    // toggled means excluded from recall: a paler ground
    const auto fill = excluded ? juce::Colour (0xffe1e1e1)
                               : (down ? juce::Colour (0xfff1f1f1)
                                       : (highlighted ? juce::Colour (0xfffefefe) : juce::Colour (0xfff9f9f9)));
    g.setColour (fill);
    g.fillRect (button.getLocalBounds());

    // An excluded tile keeps its pale ground under the mouse, so this outline is its only hover
    // and press feedback.
    if (down || highlighted)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (button.getLocalBounds(), 1);
    }

    const float alpha = excluded ? 0.5f : 1.0f;

    lastPicture = tile->rackPicture;

    if (lastPicture.isValid())
    {
        // The picture is composited at the context's current opacity, so it must be set before
        // drawing.
        g.setOpacity (alpha);
        g.drawImage (lastPicture, { 0.0f, 0.19f * h, w, 0.63f * h }, juce::RectanglePlacement::stretchToFit);
    }

    // Replaces the ground colour for the text and carries the same fading.
    g.setColour (juce::Colours::black.withAlpha (alpha));

    const auto fontHeight = tile->fontHeight;
    buttonpictures::drawTextLine (g, tile->rackModelText, { 0.0f, 0.0f, w, h / 3.0f }, 1.2f * fontHeight);

    // a 6440 with a name (or excluded) needs both halves of the lower line
    const bool twoColumns = tile->rackModelText.contains (C6440::typeFacts.number)
                              && (tile->rackNameText.isNotEmpty() || excluded);

    // Exclusion hides the unit's name; the model and role are still drawn.
    const auto secondText   = excluded ? juce::String ("Excluded") : tile->rackNameText;
    const auto secondHeight = excluded ? 1.2f * fontHeight : fontHeight;

    if (twoColumns)
    {
        // The columns overlap slightly: at a width of 120 the left spans 0 to 60 and the right 50
        // to 120.
        buttonpictures::drawTextCentredOn (g, secondText, 0.0f, w / 2.0f, h / 1.17f, secondHeight);
        buttonpictures::drawTextCentredOn (g, tile->rackRoleText, w / 2.4f, w, h / 1.17f, 0.8f * fontHeight);
    }
    else
    {
        // At a height of 100 the middles of these lines lie near 70 and 85.
        buttonpictures::drawTextCentredOn (g, secondText, 0.0f, w, h / 1.42f, secondHeight);
        buttonpictures::drawTextCentredOn (g, tile->rackRoleText, 0.0f, w, h / 1.17f, 0.8f * fontHeight);
    }
}

/*
 * Draws a button through two callbacks, which JUCE's TextButton runs background first, then text.
 * Both halve the alpha of their black when the button is disabled; the fill colour is used just as
 * passed in.
 */
#include "widgets/buttons/buttonLookAndFeelSimple.h"

buttonLookAndFeelSimple::buttonLookAndFeelSimple() = default;
buttonLookAndFeelSimple::~buttonLookAndFeelSimple() = default;

const juce::String& buttonLookAndFeelSimple::typefaceName()
{
    // Built on the first call, so the installed fonts are searched once; later calls return the
    // same string.
    static const juce::String name = []
    {
        if (juce::Font::findAllTypefaceNames().contains ("Arial"))
            return juce::String ("Arial");

        return juce::Font::getDefaultSansSerifFontName();
    }();

    return name;
}

void buttonLookAndFeelSimple::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                    const juce::Colour& background, bool highlighted, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A tenth of the shorter side, in whole pixels: 100 by 24 gives min (2, 10) = 2.
    const auto corner = (float) juce::jmin (juce::roundToInt (h * 0.1f), juce::roundToInt (w * 0.1f));
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);

    g.setColour (background);
    g.fillRoundedRectangle (area, corner);
    // the frame greys with the text, so a disabled button reads as such
    g.setColour (juce::Colours::black.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawRoundedRectangle (area, corner, highlighted ? 4.0f : 2.0f);
}

void buttonLookAndFeelSimple::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text scales with the button: a height of 30 gives 12.
    g.setFont (juce::Font (typefaceName(), (float) button.getHeight() * 0.4f, juce::Font::bold));
    g.setColour (juce::Colours::black.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

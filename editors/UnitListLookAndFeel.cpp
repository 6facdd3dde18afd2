/*
 * Shortens a combo box item's text in steps until it fits the box, and draws the result. drawLabel
 * takes over for labels inside a ComboBox that are not being edited, and asks shownText for the
 * text that suits the label's inner width. Measuring and drawing share minimumScale, so a text
 * that passes fits can be squeezed into the area by drawFittedText. The item text itself is not
 * touched, because the shortened string goes straight to the drawing call.
 */
#include "editors/UnitListLookAndFeel.h"

namespace
{
    constexpr const char* resetMark = "(Reset)";
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    bool fits (const juce::String& text, const juce::Font& font, int width)
    {
        // Measures the unsqueezed width and allows for the squeeze: at scale 0.8 a text 125 px
        // wide still fits a width of 100.
        return font.getStringWidthFloat (text) * UnitListLookAndFeel::minimumScale <= (float) width;
    }

    /** Drops letters from the end of the name between "[" and "]" until the
        text fits or one letter is left. */
    juce::String withShortenedName (const juce::String& text, const juce::Font& font, int width)
    {
        const auto open = text.indexOfChar ('[');
        const auto close = text.indexOfChar (open + 1, ']');

        if (open < 0 || close < 0)
            return text;

        const auto head = text.substring (0, open + 1);
        const auto name = text.substring (open + 1, close);
        const auto tail = text.substring (close);

        // The full name has already failed to fit, so the search starts one letter shorter. For
        // "MixA" it tries "Mix", "Mi" and "M", with the ellipsis after each.
        for (int keep = name.length() - 1; keep >= 1; --keep)
        {
            const auto candidate = head + name.substring (0, keep) + ellipsis + tail;

            if (fits (candidate, font, width))
                return candidate;
        }

        return head + name.substring (0, 1) + ellipsis + tail;
    }
}

UnitListLookAndFeel::UnitListLookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getLightColourScheme())
{
}

juce::String UnitListLookAndFeel::shownText (const juce::String& itemText, const juce::Font& font, int width)
{
    if (fits (itemText, font, width))
        return itemText;

    const auto shortRoles = itemText.replace (" (Primary)", " (P)").replace (" (Secondary)", " (S)");

    if (fits (shortRoles, font, width))
        return shortRoles;

    const auto shortName = withShortenedName (shortRoles, font, width);

    if (fits (shortName, font, width))
        return shortName;

    // last resort: cut the front part, keeping the mark whole
    const auto markAt = shortName.indexOf (resetMark);

    if (markAt < 0)
        return shortName;

    const auto mark = shortName.substring (markAt);
    auto front = shortName.substring (0, markAt);

    // The mark is not shortened: if front runs empty, the ellipsis and the mark are returned even
    // when they are still too wide.
    while (front.isNotEmpty() && ! fits (front + ellipsis + mark, font, width))
        front = front.dropLastCharacters (1);

    return front + ellipsis + mark;
}

juce::Font UnitListLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A box 24 px high gives 13.2; one 36 px high would give 19.8 and is held at 16.
    return { juce::jmin (16.0f, (float) box.getHeight() * 0.55f) };
}

void UnitListLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto arrowWidth = juce::jmin (30, box.getHeight());
    label.setBounds (1, 1, box.getWidth() - arrowWidth, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void UnitListLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // as LookAndFeel_V4 draws a label, with the shown text fitted to the area
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    g.drawFittedText (shownText (label.getText(), font, area.getWidth()), area,
                      label.getJustificationType(), 1, minimumScale);

    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

#include "app/rack/RackValueText.h"

namespace rackvaluetext
{

juce::String textOf (int value, const RackControl& control)
{
    return control.stepped ? juce::String (value) + "/" + juce::String (control.maximum) : juce::String (value);
}

std::optional<int> valueOf (const juce::String& text, const RackControl& control)
{
    auto number = text.trim();

    if (control.stepped && number.endsWith ("/" + juce::String (control.maximum)))
        number = number.upToLastOccurrenceOf ("/", false, false).trim();

    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
        return std::nullopt;

    // Leading zeros change no value; more digits than any range here needs
    // would wrap in getIntValue and could land in range.
    const auto significant = number.trimCharactersAtStart ("0");

    if (significant.length() > 4)
        return std::nullopt;

    const int value = significant.getIntValue();

    if (value < control.minimum || value > control.maximum)
        return std::nullopt;

    return value;
}

}

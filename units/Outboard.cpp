/*
 * Gives the concrete unit models their shared rules for reading stores and limiting pot values.
 * For the old text store, splitTextRecord cuts a line, readRoleRecordHeader checks its first
 * field, and textToByte and textToBool convert fields. For the XML store, findLastChild picks the
 * element whose attributes the read functions then convert. Unreadable numbers become 0 and
 * unrecognised switches false, with no error reported.
 */
#include "units/Outboard.h"

#include <limits>

namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
}

//==============================================================================
juce::uint8 Outboard::textToByte (const std::string& text) const
{
    // The old store wrote a pot as a 16-bit number whose high byte is the position.
    return (juce::uint8) ((parseInteger (text.c_str()) >> 8) & 0xff);
}

bool Outboard::textToBool (const std::string& text) const
{
    // An exact match: "01" and "1 " are false here, while readSwitch would take the second as
    // true.
    return text == "1";
}

void Outboard::setModelText (std::string text)
{
    modelText = std::move (text);
}

//==============================================================================
juce::int64 Outboard::parseInteger (const char* text) noexcept
{
    if (text == nullptr)
        return 0;

    while (isSpace (*text))
        ++text;

    bool negative = false;

    if (*text == '+' || *text == '-')
        negative = (*text++ == '-');

    constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const int digit = *text - '0';

        // Tested before multiplying, so the product can't overflow: 922337203685477580 followed by
        // 7 still fits exactly, followed by 8 it saturates. Once at the maximum, each further
        // digit leaves it there.
        if (value > (maxValue - digit) / 10)
            value = maxValue;   // saturate, keep consuming digits
        else
            value = value * 10 + digit;
    }

    // A saturated negative stops at -maxValue, so the negation can't overflow.
    return negative ? -value : value;
}

juce::int64 Outboard::parseInteger (const juce::String& text) noexcept
{
    return parseInteger (text.toRawUTF8());
}

bool Outboard::applyPotWindow (juce::uint8& field, int raw, int low, int high, bool smoothing) noexcept
{
    const bool good = raw >= low && raw <= high;
    const int v = juce::jlimit (low, high, raw);

    // Smoothing uses the field's old value and a truncating division: from 100 toward 200 the
    // first decode gives 1100 / 6 = 183, the next 197. The window must lie within 0 to 255 for the
    // casts to keep the value.
    field = smoothing ? (juce::uint8) ((5 * v + (int) field) / 6)
                      : (juce::uint8) v;
    return good;
}

bool Outboard::readRoleRecordHeader (const juce::StringArray& fields, int fieldsNeeded, const char* model)
{
    if (fields.size() < fieldsNeeded || fields[0].length() < 4)
        return false;

    // Both fields are set before the model is compared, so a record of another model changes them
    // although the result is false.
    modelText = fields[0].substring (0, 4).toStdString();
    role = fields[0][4] == 'M' ? rolePrimary : roleSecondary;   // the fifth character, 0 past the end
    return modelText == model;
}

juce::StringArray Outboard::splitTextRecord (const juce::String& line)
{
    juce::StringArray fields;
    auto start = line.getCharPointer();

    for (auto p = start; ! p.isEmpty(); )
    {
        if (*p == ',')
        {
            fields.add (juce::String (start, p));
            start = ++p;
        }
        else
        {
            ++p;
        }
    }

    // "a,,b" gives "a" and an empty field; the "b" is dropped, as no comma ends it.
    return fields;
}

const juce::XmlElement* Outboard::findLastChild (const juce::XmlElement& snapshot, const char* tagName)
{
    const juce::XmlElement* found = nullptr;

    for (auto* child : snapshot.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            found = child;

    return found;
}

std::string Outboard::readText (const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute (name).toStdString();
}

bool Outboard::readSwitch (const juce::XmlElement& element, const char* name)
{
    const auto value = element.getStringAttribute (name);
    // Points into value's own text, so value must outlive the scan.
    auto text = value.toRawUTF8();

    while (isSpace (*text))
        ++text;

    switch (*text)
    {
        case '1': case 't': case 'T': case 'y': case 'Y':
            return true;
        default:
            return false;
    }
}

juce::uint8 Outboard::readNumber (const juce::XmlElement& element, const char* name)
{
    // Keeps the low eight bits instead of clamping: "300" reads as 44 and "-1" as 255.
    return (juce::uint8) (parseInteger (element.getStringAttribute (name)) & 0xff);
}

int Outboard::readMaster (const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute (name) == "1" ? rolePrimary : roleSecondary;
}

void Outboard::writeText (juce::XmlElement& element, const char* name, const std::string& value)
{
    element.setAttribute (name, juce::String::fromUTF8 (value.c_str(), (int) value.size()));
}

void Outboard::writeNumber (juce::XmlElement& element, const char* name, int value)
{
    element.setAttribute (name, juce::String (value));
}

/*
 * Turns raw bytes into juce::Strings whose UTF-8 has been checked first. sequenceAt judges one
 * sequence, and the loops of isValid, toStringReplacing and escaped step on by the length it
 * gives. They differ in what a length of 0 leads to: isValid refuses the whole text,
 * toStringReplacing puts in U+FFFD, escaped writes the byte as hex. fromValid comes last and
 * checks nothing itself, so what reaches it must already be valid UTF-8.
 */
#include "units/Utf8Text.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace utf8text
{
namespace
{
    // The length of the valid sequence that starts at p (RFC 3629), or 0.
    // The range of the first continuation byte narrows at the edges of each
    // length; the others are plain 80..BF. Nothing at or past end is read.
    size_t sequenceAt (const unsigned char* p, const unsigned char* end) noexcept
    {
        const auto lead = *p;

        if (lead != 0 && lead < 0x80)
            return 1;

        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        // C0, C1 and F5 to FF match no branch and give 0, as does a zero byte. The narrowed bounds
        // shut out second bytes that would make overlong forms (E0 80), surrogates (ED A0 starts
        // U+D800) and values past U+10FFFF (F4 90).
        if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
        else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
        else if (lead == 0xed)                  { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  length = 3;
        else if (lead == 0xf0)                  { length = 4; low = 0x90; }
        else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
        else                                    return 0;

        // The length test comes first: with E2 as the last byte, end - p is 1, less than 3, and
        // p[1] is not read.
        if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
            return 0;

        for (size_t i = 2; i < length; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return 0;

        return length;
    }

    const unsigned char* unsignedBytes (const char* bytes) noexcept
    {
        return reinterpret_cast<const unsigned char*> (bytes);
    }

    // Bytes known to be valid: copied as they are, with their length, so
    // that JUCE does not count them by walking them.
    juce::String fromValid (const char* bytes, size_t size)
    {
        return size == 0 ? juce::String() : juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));
    }
}

bool isValid (const char* bytes, size_t size) noexcept
{
    // Size 0 is tested before the pointer, so an empty text is valid even with a null pointer.
    if (size == 0)
        return true;

    if (bytes == nullptr)
        return false;

    const auto* p = unsignedBytes (bytes);
    const auto* end = p + size;

    while (p < end)
    {
        const auto length = sequenceAt (p, end);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

std::optional<juce::String> toString (const char* bytes, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() || ! isValid (bytes, size))
        return std::nullopt;

    return fromValid (bytes, size);
}

std::optional<juce::String> fromCString (const char* text)
{
    if (text == nullptr)
        return std::nullopt;

    return toString (text, std::strlen (text));
}

juce::String toStringReplacing (const char* bytes, size_t size)
{
    if (bytes == nullptr || size > (size_t) std::numeric_limits<int>::max())
        return {};

    std::string valid;
    valid.reserve (size);

    // E2 82 41 gives two U+FFFD and an A: E2 fails as a sequence and one byte is skipped, 82 fails
    // alone, 41 is valid. Stepping a single byte after a failure keeps the valid text behind a
    // broken lead byte.
    for (const auto* p = unsignedBytes (bytes), * end = p + size; p < end;)
    {
        if (const auto length = sequenceAt (p, end); length > 0)
        {
            valid.append (reinterpret_cast<const char*> (p), length);
            p += length;
        }
        else
        {
            valid += "\xef\xbf\xbd";
            ++p;
        }
    }

    return fromValid (valid.data(), valid.size());
}

juce::String escaped (const char* bytes, size_t size)
{
    // One byte can grow to four characters, \xHH, so a quarter of the int range is the most that
    // still fits when written out.
    if (bytes == nullptr || size > (size_t) std::numeric_limits<int>::max() / 4)
        return {};

    std::string shown;
    shown.reserve (size);

    for (const auto* p = unsignedBytes (bytes), * end = p + size; p < end;)
    {
        const auto length = sequenceAt (p, end);

        // a control character (C0, DEL or C1) could end the line or steer a terminal
        const bool control = length == 1 ? (*p < 0x20 || *p == 0x7f) : length == 2 && p[0] == 0xc2 && p[1] < 0xa0;

        if (length > 0 && ! control)
        {
            shown.append (reinterpret_cast<const char*> (p), length);
            p += length;
            continue;
        }

        // A control character is written out over its whole length, C2 85 as \xC2\x85. An invalid
        // byte has length 0, which jmax raises to 1 so that p moves on and the outer loop ends.
        for (size_t i = 0; i < juce::jmax ((size_t) 1, length); ++i, ++p)
        {
            static constexpr char digits[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += digits[*p >> 4];
            shown += digits[*p & 0x0f];
        }
    }

    return fromValid (shown.data(), shown.size());
}

juce::String escaped (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return escaped (bytes, std::strlen (bytes));
}

bool holdsValidText (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return isValid (bytes, std::strlen (bytes));
}

juce::String fromWide (const wchar_t* text, size_t maxChars)
{
    if (text == nullptr)
        return {};

    std::string utf8;

    // maxChars is tested before text[i] is read, so text without a terminating zero is not read
    // past that count.
    for (size_t i = 0; i < maxChars && text[i] != 0; ++i)
    {
        auto c = (juce::uint32) text[i];

        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            c = 0xfffd;

        if (c < 0x80)
        {
            utf8 += (char) c;
        }
        else if (c < 0x800)
        {
            utf8 += (char) (0xc0 | (c >> 6));
            utf8 += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            // U+20AC as an example: the top bits are 2, giving E2; the middle six are 02, giving
            // 82; the low six are 2C, giving AC.
            utf8 += (char) (0xe0 | (c >> 12));
            utf8 += (char) (0x80 | ((c >> 6) & 0x3f));
            utf8 += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            utf8 += (char) (0xf0 | (c >> 18));
            utf8 += (char) (0x80 | ((c >> 12) & 0x3f));
            utf8 += (char) (0x80 | ((c >> 6) & 0x3f));
            utf8 += (char) (0x80 | (c & 0x3f));
        }
    }

    return fromValid (utf8.data(), utf8.size());
}

std::optional<juce::String> environmentValue (const char* name)
{
    return fromCString (name != nullptr ? std::getenv (name) : nullptr);
}
}

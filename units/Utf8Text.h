#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

//==============================================================================
/**
    Bytes from outside (arguments, the environment, names the system lists,
    what a unit or a file holds) become a juce::String only through here.
    JUCE takes any bytes as UTF-8 without looking, and later walks a String
    by the lengths its lead bytes claim: a lone lead byte at the end sends it
    past the end of the text.
*/
namespace utf8text
{
    /** True when the bytes are strict UTF-8 (no overlong forms, no
        surrogates, nothing past U+10FFFF, no stray continuation bytes) and
        hold no zero byte, which a String cannot hold. */
    bool isValid (const char* bytes, size_t size) noexcept;
    inline bool isValid (const std::string& bytes) noexcept     { return isValid (bytes.data(), bytes.size()); }

    /** The text of the bytes when they are valid; nothing otherwise (and no
        String is ever made of them). */
    std::optional<juce::String> toString (const char* bytes, size_t size);
    inline std::optional<juce::String> toString (const std::string& bytes)  { return toString (bytes.data(), bytes.size()); }

    /** A zero-ended string the system handed over (an argument, an
        environment value, a name it lists); nothing for a null pointer or
        bytes that are not valid. */
    std::optional<juce::String> fromCString (const char* text);

    /** The bytes as text, every byte of a sequence that is not valid (and a
        zero byte) given as U+FFFD. */
    juce::String toStringReplacing (const char* bytes, size_t size);

    /** The bytes as a message may show them on one line: what is valid and
        printable as it is, every other byte (a control character, a byte of
        a sequence that is not valid) as \xHH. */
    juce::String escaped (const char* bytes, size_t size);
    inline juce::String escaped (const std::string& bytes)    { return escaped (bytes.data(), bytes.size()); }

    /** The bytes of a String as escaped gives them (for one that may hold
        bytes that are not UTF-8). */
    juce::String escaped (const juce::String& text);

    /** True when the String holds what toString would have given it: one
        that came some other way (from JUCE, reading outside bytes unchecked)
        may not. Looks at its bytes only. */
    bool holdsValidText (const juce::String& text) noexcept;

    /** Wide text from a C library (hidapi's names of a device, read from
        the unit, and its error texts), at most maxChars of it: a value that
        is no Unicode character becomes U+FFFD. Empty for a null pointer. */
    juce::String fromWide (const wchar_t* text, size_t maxChars = 1024);

    /** The value of an environment variable, or nothing when it is not set
        or not valid UTF-8. */
    std::optional<juce::String> environmentValue (const char* name);
}

// The one way bytes from outside become text: what is UTF-8 and what is not,
// read from buffers of exactly their size, so that a read past the end shows
// under AddressSanitizer.

#include "units/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
    /** The bytes alone on the heap, with no terminating zero after them. */
    struct ExactBytes
    {
        // An empty string still gets a one-byte array, while size stays 0 and tells the code under
        // test to read none of it.
        explicit ExactBytes (const std::string& s) : size (s.size()), data (new char[juce::jmax ((size_t) 1, s.size())])
        {
            std::copy (s.begin(), s.end(), data.get());
        }

        size_t size;
        std::unique_ptr<char[]> data;
    };

    // One row drives the whole first test: valid decides both what isValid answers and whether
    // toString gives a value, while the two expected texts are checked for good and bad bytes
    // alike.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
        // Bad input gives one U+FFFD (EF BF BD) for each byte that fits no character, not one for
        // the whole sequence: the cut E2 82 gives two. Valid input comes back unchanged.
        const char* replaced;   // what toStringReplacing gives, as UTF-8
        // Each bad byte becomes \x and two capital hex digits. Control characters are written that
        // way too although they are valid: a newline gives \x0A and C2 9B gives \xC2\x9B, while C2
        // A0 stays as it is.
        const char* shown;      // what escaped gives
    };

    // Some literals are split, as in "\x80" "a", because a hex escape takes in every hex digit
    // that follows it. The row with a zero byte passes its length, 3, since a string built from
    // the bare literal would end at the zero.
    const Case cases[] =
    {
        { "empty",                       "",                           true,  "",                                 "" },
        { "ASCII",                       "Vox 1",                      true,  "Vox 1",                            "Vox 1" },
        { "two, three and four bytes",   "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b", true, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b" },
        { "the last character",          "\xf4\x8f\xbf\xbf",           true,  "\xf4\x8f\xbf\xbf",                 "\xf4\x8f\xbf\xbf" },
        { "lone lead byte at the end",   "Vox\xe0",                    false, "Vox\xef\xbf\xbd",                  "Vox\\xE0" },
        { "lone lead byte, more after",  "V\xe0ox",                    false, "V\xef\xbf\xbdox",                  "V\\xE0ox" },
        { "lone two-byte lead",          "Vox\xc3",                    false, "Vox\xef\xbf\xbd",                  "Vox\\xC3" },
        { "cut three-byte sequence",     "Vox\xe2\x82",                false, "Vox\xef\xbf\xbd\xef\xbf\xbd",      "Vox\\xE2\\x82" },
        { "cut four-byte sequence",      "\xf0\x9f\x8e",               false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\\xF0\\x9F\\x8E" },
        { "0xFF",                        "Vox\xff",                    false, "Vox\xef\xbf\xbd",                  "Vox\\xFF" },
        { "0xFF alone",                  "\xff",                       false, "\xef\xbf\xbd",                     "\\xFF" },
        { "stray continuation byte",     "\x80" "a",                   false, "\xef\xbf\xbd" "a",                 "\\x80a" },
        { "overlong slash",              "\xc0\xaf",                   false, "\xef\xbf\xbd\xef\xbf\xbd",         "\\xC0\\xAF" },
        { "overlong three bytes",        "\xe0\x80\xaf",               false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\\xE0\\x80\\xAF" },
        { "surrogate",                   "\xed\xa0\x80",               false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\\xED\\xA0\\x80" },
        { "past U+10FFFF",               "\xf4\x90\x80\x80",           false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "\\xF4\\x90\\x80\\x80" },
        { "zero byte inside",            std::string ("a\0b", 3),      false, "a\xef\xbf\xbd" "b",                "a\\x00b" },
        { "control characters",          "a\nb\x1b[2J\x7f",            true,  "a\nb\x1b[2J\x7f",                  "a\\x0Ab\\x1B[2J\\x7F" },
        { "C1 control character",        "a\xc2\x9b" "b\xc2\xa0",      true,  "a\xc2\x9b" "b\xc2\xa0",            "a\\xC2\\x9Bb\xc2\xa0" },
    };

    // Lets the tests compare UTF-8 byte for byte with the literals in the table.
    std::string bytesOf (const juce::String& s)
    {
        return s.toStdString();
    }
}

TEST (Utf8Text, ChecksConvertsAndShowsBytes)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ExactBytes b (c.bytes);

        EXPECT_EQ (utf8text::isValid (b.data.get(), b.size), c.valid);

        const auto text = utf8text::toString (b.data.get(), b.size);
        // Has to stop the test on a mismatch, because the text is dereferenced below whenever the
        // row is valid.
        ASSERT_EQ (text.has_value(), c.valid);

        if (c.valid)
        {
            EXPECT_EQ (bytesOf (*text), c.bytes);
            EXPECT_TRUE (utf8text::holdsValidText (*text));
        }

        // Runs for valid rows as well, which shows that replacing leaves good text alone.
        const auto replaced = utf8text::toStringReplacing (b.data.get(), b.size);
        EXPECT_EQ (bytesOf (replaced), c.replaced);
        EXPECT_TRUE (utf8text::holdsValidText (replaced));

        const auto shown = utf8text::escaped (b.data.get(), b.size);
        EXPECT_EQ (bytesOf (shown), c.shown);
        EXPECT_TRUE (utf8text::holdsValidText (shown));
        // Holds for the row with a newline in it too, so an escaped text stays on one line.
        EXPECT_FALSE (shown.containsAnyOf ("\n\r"));
    }
}

TEST (Utf8Text, ZeroEndedTextFromTheSystem)
{
    // A null pointer gives no value, whereas an empty string gives a value that is empty. The
    // fallback "x" on the next check keeps the two apart: a missing value would turn into "x" and
    // fail.
    EXPECT_FALSE (utf8text::fromCString (nullptr).has_value());
    EXPECT_EQ (utf8text::fromCString ("").value_or ("x"), "");
    EXPECT_EQ (bytesOf (utf8text::fromCString ("\xc3\xa9t\xc3\xa9").value_or ("")), "\xc3\xa9t\xc3\xa9");

    for (const char* bad : { "Vox\xe0", "Vox\xe2\x82", "Vox\xff" })
    {
        // the zero at the end is the only byte past the text: nothing beyond it is read
        const std::string s (bad);
        // "Vox\xe0" gets five bytes here, four and the zero. E0 announces two more bytes, so a
        // decoder that trusted it would take the zero as the first and read the second past the
        // array.
        std::unique_ptr<char[]> exact (new char[s.size() + 1]);
        std::copy (s.c_str(), s.c_str() + s.size() + 1, exact.get());

        EXPECT_FALSE (utf8text::fromCString (exact.get()).has_value()) << utf8text::escaped (s);
    }
}

// A String JUCE made of such bytes unchecked is told by its bytes alone.
TEST (Utf8Text, AStringMadeOfBadBytesIsToldAndShownSafely)
{
    for (const char* bad : { "Vox\xe0", "Vox\xe2\x82", "Vox\xff" })
    {
        const std::string s (bad);
        // Built from a pair of pointers, which takes the bytes over without checking them, so the
        // String really holds the broken sequence.
        const juce::String unchecked (juce::CharPointer_UTF8 (s.data()), juce::CharPointer_UTF8 (s.data() + s.size()));

        EXPECT_FALSE (utf8text::holdsValidText (unchecked));
        // The String and the std::string forms must agree, so a text is shown the same whichever
        // way it arrives.
        EXPECT_EQ (utf8text::escaped (unchecked), utf8text::escaped (s));
        EXPECT_TRUE (utf8text::escaped (unchecked).startsWith ("Vox\\x"));
    }
}

TEST (Utf8Text, WideTextKeepsCharactersAndReplacesWhatIsNone)
{
    // Unlike fromCString, a null pointer gives empty text here, not a missing value.
    EXPECT_EQ (utf8text::fromWide (nullptr), "");
    EXPECT_EQ (bytesOf (utf8text::fromWide (L"Vesk \u00e9\u20ac\U0001F39B")), "Vesk \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b");

    // A lone surrogate, the first value past U+10FFFF and -1 each become one U+FFFD, and the
    // letters around them stay. This needs a 32-bit wchar_t: in 16 bits 0x110000 would become 0
    // and end the text early.
    const wchar_t notCharacters[] = { L'A', (wchar_t) 0xd800, (wchar_t) 0x110000, (wchar_t) -1, L'B', 0 };
    EXPECT_EQ (bytesOf (utf8text::fromWide (notCharacters)), "A\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "B");

    // bounded: a text with no end in sight is cut at maxChars
    const std::wstring longText (5000, L'x');
    // With no limit passed, 5000 characters are cut to 1024.
    EXPECT_EQ (utf8text::fromWide (longText.c_str()).length(), 1024);
    EXPECT_EQ (utf8text::fromWide (longText.c_str(), 8), "xxxxxxxx");
}

TEST (Utf8Text, EnvironmentValuesAreTakenOnlyAsText)
{
    struct Env { const char* value; bool valid; };

    for (const auto& e : { Env { "/home/\xc3\xa9mile", true }, Env { "/home/bad\xe0", false },
                           Env { "/home/cut\xe2\x82", false }, Env { "/home/\xff", false } })
    {
        // The last argument makes setenv overwrite. With 0, the second turn would still read the
        // first turn's valid path.
        ASSERT_EQ (::setenv ("VESK_TEXT_TEST", e.value, 1), 0);
        const auto value = utf8text::environmentValue ("VESK_TEXT_TEST");
        // Bytes that are not UTF-8 give no value at all, neither a replaced nor a shortened path.
        ASSERT_EQ (value.has_value(), e.valid) << utf8text::escaped (std::string (e.value));

        if (e.valid)
        {
            EXPECT_EQ (bytesOf (*value), e.value);
        }
    }

    ::unsetenv ("VESK_TEXT_TEST");
    // An unset variable gives the same answer as one with bad bytes, so a caller cannot tell the
    // two apart from the result.
    EXPECT_FALSE (utf8text::environmentValue ("VESK_TEXT_TEST").has_value());
}

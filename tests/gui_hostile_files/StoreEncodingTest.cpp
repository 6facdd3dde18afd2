// Old text stores whose bytes are not UTF-8: written in a Windows code page,
// or damaged. JUCE trusts a string's UTF-8, so such bytes used to send the
// record splitter past the end of the line.
#include "app/RecallStoreFile.h"
#include "units/Outboard.h"

#include <gtest/gtest.h>

namespace
{
    // Builds one text line for a 6430: head as the first field, then 256 fields of 12800, each
    // closed by a comma. The tail therefore lands after the last comma, as the final bytes of the
    // record, and an empty tail leaves the line ending in a comma. No line end is added, so a
    // caller can also let the record stop at the end of the file.
    std::string record6430 (const std::string& head, const std::string& tail = {})
    {
        std::string r = head + ",";

        for (int i = 1; i < 257; ++i)
            r += "12800,";

        return r + tail;
    }

    std::vector<std::unique_ptr<Outboard>> readText (const std::string& content)
    {
        // The false makes the stream read the caller's bytes in place instead of copying them, so
        // content has to outlive it. The explicit size lets the data end on any byte, with no line
        // end needed.
        juce::MemoryInputStream in (content.data(), content.size(), false);
        std::vector<std::unique_ptr<Outboard>> models;
        RecallStoreFile::readTextStore (in, models);
        return models;
    }
}

TEST (HostileStoreFiles, TextRecordsInACodePageReadAsLatin1)
{
    struct Case
    {
        const char* what;
        std::string content;
        // With 0 here, name is not compared.
        size_t models;
        std::string name;    // UTF-8 name of the first model
    };

    // In Latin-1 a byte is its own code point: 0xE9 is U+00E9, which is C3 A9 in UTF-8. F0
    // announces four bytes and E2 three, so trusting either at the end of a line or file would
    // carry a reader beyond it.
    const Case cases[] =
    {
        { "code-page letter in the name",   "Vesk Recall Data\r\n" + record6430 ("6430Eq\xe9") + "\r\n",        1, "Eq\xc3\xa9" },
        { "lead byte cut at the line end",  "Vesk Recall Data\n" + record6430 ("6430Eq", "\xf0") + "\n",        1, "Eq" },
        { "lead byte cut at the file end",  "Vesk Recall Data\n" + record6430 ("6430Eq", "9\xe2"),              1, "Eq" },
        { "broken header",                  "Vesk Recall Data\xf0\n" + record6430 ("6430Eq"),                   0, "" },
        { "valid UTF-8 kept as it is",      "Vesk Recall Data\n" + record6430 ("6430Eq\xc3\xa9") + "\n",        1, "Eq\xc3\xa9" },
    };

    for (auto& c : cases)
    {
        const auto models = readText (c.content);
        // ASSERT rather than EXPECT, as the first model is indexed below.
        ASSERT_EQ (models.size(), c.models) << c.what;

        if (! models.empty())
        {
            EXPECT_EQ (models[0]->unitName, c.name) << c.what;
            // The first field joins type and name: 6430Eq gives the model 6430 and the name Eq.
            EXPECT_EQ (models[0]->modelText, "6430") << c.what;
        }
    }
}

// What is not UTF-8 by RFC 3629 is read byte by byte as Latin-1, however
// close it comes to a real sequence; the edges of every real length are
// kept as they are.
TEST (HostileStoreFiles, OnlyStrictUtf8IsReadAsUtf8)
{
    struct Case
    {
        const char* what;
        std::string nameBytes;
        std::string name;    // UTF-8 of what the program reads
    };

    // In the first group each byte becomes a character of its own: 80 to BF turn into C2 and the
    // same byte, C0 to FF into C3 and the byte less 0x40. So E0 80 80 is expected as C3 A0 C2 80
    // C2 80. In the second group both columns are equal.
    const Case cases[] =
    {
        { "overlong NUL",                   "\xc0\x80",             "\xc3\x80\xc2\x80" },
        { "overlong two-byte lead C1",      "\xc1\xbf",             "\xc3\x81\xc2\xbf" },
        { "overlong three-byte form",       "\xe0\x80\x80",         "\xc3\xa0\xc2\x80\xc2\x80" },
        { "overlong four-byte form",        "\xf0\x8f\xbf\xbf",     "\xc3\xb0\xc2\x8f\xc2\xbf\xc2\xbf" },
        { "surrogate U+D800",               "\xed\xa0\x80",         "\xc3\xad\xc2\xa0\xc2\x80" },
        { "past U+10FFFF",                  "\xf4\x90\x80\x80",     "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80" },
        { "lead F5, U+140000",              "\xf5\x80\x80\x80",     "\xc3\xb5\xc2\x80\xc2\x80\xc2\x80" },
        { "lead F6, U+180000",              "\xf6\x80\x80\x80",     "\xc3\xb6\xc2\x80\xc2\x80\xc2\x80" },
        { "lead F7, U+1FFFFF",              "\xf7\xbf\xbf\xbf",     "\xc3\xb7\xc2\xbf\xc2\xbf\xc2\xbf" },
        { "five-byte lead",                 "\xf8\x88\x80\x80\x80", "\xc3\xb8\xc2\x88\xc2\x80\xc2\x80\xc2\x80" },
        { "stray continuation byte",        "\x80",                 "\xc2\x80" },
        { "lead byte cut by the comma",     "\xe2\x82",             "\xc3\xa2\xc2\x82" },
        { "lone three-byte lead",           "\xe0",                 "\xc3\xa0" },
        { "0xFF",                           "\xff",                 "\xc3\xbf" },

        { "smallest two-byte form U+0080",  "\xc2\x80",             "\xc2\x80" },
        { "largest two-byte form U+07FF",   "\xdf\xbf",             "\xdf\xbf" },
        { "smallest three-byte form U+0800","\xe0\xa0\x80",         "\xe0\xa0\x80" },
        { "last before surrogates U+D7FF",  "\xed\x9f\xbf",         "\xed\x9f\xbf" },
        { "first after surrogates U+E000",  "\xee\x80\x80",         "\xee\x80\x80" },
        { "euro sign U+20AC",               "\xe2\x82\xac",         "\xe2\x82\xac" },
        { "smallest four-byte form U+10000","\xf0\x90\x80\x80",     "\xf0\x90\x80\x80" },
        { "largest code point U+10FFFF",    "\xf4\x8f\xbf\xbf",     "\xf4\x8f\xbf\xbf" },
    };

    for (auto& c : cases)
    {
        // The letters on both sides show that no neighbour is swallowed: after E2 82 the b must
        // still be read as itself. It is joined on at run time because b is a hex digit, which an
        // escape such as \x80 would absorb within one literal.
        const auto models = readText ("Vesk Recall Data\r\n" + record6430 ("6430A" + c.nameBytes + "b") + "\r\n");
        ASSERT_EQ (models.size(), 1u) << c.what;
        EXPECT_EQ (models[0]->unitName, "A" + c.name + "b") << c.what;
    }
}

// Old text stores whose bytes are not UTF-8: written in a Windows code page,
// or damaged. JUCE trusts a string's UTF-8, so such bytes used to send the
// record splitter past the end of the line.
#include "app/RecallStoreFile.h"
#include "units/Outboard.h"

#include <gtest/gtest.h>

namespace
{
    std::string record6430 (const std::string& head, const std::string& tail = {})
    {
        std::string r = head + ",";

        for (int i = 1; i < 257; ++i)
            r += "12800,";

        return r + tail;
    }

    std::vector<std::unique_ptr<Outboard>> readText (const std::string& content)
    {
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
        size_t models;
        std::string name;    // UTF-8 name of the first model
    };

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
        ASSERT_EQ (models.size(), c.models) << c.what;

        if (! models.empty())
        {
            EXPECT_EQ (models[0]->unitName, c.name) << c.what;
            EXPECT_EQ (models[0]->modelText, "6430") << c.what;
        }
    }
}

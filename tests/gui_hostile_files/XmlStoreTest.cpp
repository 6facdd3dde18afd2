// XML stores with processing instructions inside the document (JUCE's own
// parser looped forever on one followed by text inside an element). A store
// holds nothing in them, so they are read as if they were absent.
#include "app/RecallStoreFile.h"
#include "units/Outboard.h"

#include <gtest/gtest.h>

TEST (HostileStoreFiles, ProcessingInstructionsInsideAStoreAreIgnored)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool isStore;
        std::vector<const char*> names;
    };

    const Case cases[] =
    {
        { "instruction then text inside the root",
          "<VeskRecallData><?x y?>text<VeskSnapshot><Vesk6420 Name=\"A\"/></VeskSnapshot></VeskRecallData>",
          true, { "A" } },
        { "comment, instruction, then text inside a snapshot",
          "<VeskRecallData><VeskSnapshot><!-- c --><?x?> t <Vesk3190 Name=\"B\"/></VeskSnapshot></VeskRecallData>",
          true, { "B" } },
        { "declaration, stylesheet line and one inside an element",
          "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"s.xsl\"?>\n"
          "<VeskRecallData><VeskSnapshot><Vesk6430 Name=\"C\"><?p?>x</Vesk6430></VeskSnapshot></VeskRecallData>",
          true, { "C" } },
        { "instructions that would join into another once cut out",
          "<VeskRecallData><VeskSnapshot><<?a?>?b?>text<Vesk6420 Name=\"A\"/></VeskSnapshot></VeskRecallData>",
          false, {} },
        { "unclosed instruction",
          "<VeskRecallData><VeskSnapshot><?never closed <Vesk6420 Name=\"D\"/></VeskSnapshot></VeskRecallData>",
          false, {} },
        // a damaged file the fuzzer found: bad UTF-8, a NUL, an unclosed tag
        // holding a second declaration
        { "damaged store",
          std::string (
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "\r\n"
                       "<VeskRData>\r\n"
                       "  <eaps6440\xc2\xff\xff\xffnnel=\"1\" =\"0\" <?xml v06440 Channel=\"\"11\" g=\"UTF-8\"?>\r\n"
                       "\r\x1d" "8\x1f\x00\xf0" "a\x00\x00" "callData> Level\"\"11\" ",
                       154),
          false, {} },
    };

    for (auto& c : cases)
    {
        juce::MemoryInputStream in (c.text.data(), c.text.size(), false);
        std::vector<std::unique_ptr<Outboard>> models;

        EXPECT_EQ (RecallStoreFile::readXmlStore (in.readEntireStreamAsString(), models), c.isStore) << c.what;
        ASSERT_EQ (models.size(), c.names.size()) << c.what;

        for (size_t i = 0; i < models.size(); ++i)
            EXPECT_EQ (models[i]->unitName, c.names[i]) << c.what;
    }
}

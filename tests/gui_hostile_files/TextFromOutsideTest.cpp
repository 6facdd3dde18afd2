// Bytes that are not UTF-8 where a unit or a store hands the program text: a
// lone lead byte, a sequence cut short and 0xFF, each at the very end of a
// buffer of exactly its size, so that a read past it shows under
// AddressSanitizer.
#include "app/RecallStoreFile.h"
#include "app/UnitTypeTable.h"
#include "units/Outboard.h"
#include "units/UnitProtocol.h"
#include "units/Utf8Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    const std::vector<std::string> notUtf8 { "\xe0", "\xe2\x82", "\xff" };

    /** The bytes alone on the heap, nothing after them. */
    std::unique_ptr<char[]> exactly (const std::string& s)
    {
        std::unique_ptr<char[]> copy (new char[s.size()]);
        std::copy (s.begin(), s.end(), copy.get());
        return copy;
    }
}

// The name in a unit's identity report is its letters, digits and spaces up
// to the first byte that is none: a byte that is not UTF-8 ends it there.
TEST (TextFromOutside, ANameInAnIdentityReportEndsAtAByteThatIsNotUtf8)
{
    for (const auto productId : { unitprotocol::type6420, unitprotocol::type3190, unitprotocol::type6430 })
    {
        const auto* type = UnitTypeInfo::find (productId);
        ASSERT_NE (type, nullptr);
        const auto offset = type->facts.identityNameOffset;

        for (const auto& bad : notUtf8)
        {
            SCOPED_TRACE (juce::String (productId) + " " + utf8text::escaped (bad));

            // the bad bytes last in the report, and the report no longer than they
            std::vector<juce::uint8> bytes ((size_t) offset, 0);
            for (auto c : "Vox" + bad)
                bytes.push_back ((juce::uint8) c);

            const auto report = std::make_unique<juce::uint8[]> (bytes.size());
            std::copy (bytes.begin(), bytes.end(), report.get());

            EXPECT_EQ (unittypes::readIdentityName (*type, report.get(), (int) bytes.size()), "Vox");
        }
    }
}

// A store is UTF-8 (or UTF-16 with its mark): bytes that are not, in a
// value, a text or a name, refuse the whole store before anything is read.
TEST (TextFromOutside, AStoreHoldingBytesThatAreNotUtf8IsRefused)
{
    struct Place { const char* what; std::string before, after; };

    const Place places[] =
    {
        { "a unit's name",   "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"Vox", "\"/></VeskSnapshot></VeskRecallData>" },
        { "a text",          "<VeskRecallData><VeskSnapshot>Vox", "<Vesk6420 Name=\"U\"/></VeskSnapshot></VeskRecallData>" },
        { "an element name", "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"U\"/><Vox", "/></VeskSnapshot></VeskRecallData>" },
        { "the very end",    "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"U\"/></VeskSnapshot></VeskRecallData>", "" },
    };

    for (const auto& p : places)
    {
        for (const auto& bad : notUtf8)
        {
            SCOPED_TRACE (juce::String (p.what) + " " + utf8text::escaped (bad));
            const auto text = p.before + bad + p.after;
            const auto bytes = exactly (text);
            std::vector<std::unique_ptr<Outboard>> models;

            EXPECT_FALSE (RecallStoreFile::readXmlStore (bytes.get(), text.size(), models));
            EXPECT_TRUE (models.empty());
        }
    }

    // UTF-8 beyond ASCII is a name like any other
    const std::string good = "<VeskRecallData><VeskSnapshot><Vesk6420 Name=\"Caf\xc3\xa9\"/></VeskSnapshot></VeskRecallData>";
    const auto bytes = exactly (good);
    std::vector<std::unique_ptr<Outboard>> models;
    ASSERT_TRUE (RecallStoreFile::readXmlStore (bytes.get(), good.size(), models));
    ASSERT_EQ (models.size(), 1u);
    EXPECT_EQ (models[0]->unitName, "Caf\xc3\xa9");
}

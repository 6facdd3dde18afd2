// The list of units the --simulate option takes: the rack it builds, and
// what it refuses.

#include "app/rack/RackList.h"
#include "units/UnitProtocol.h"

#include <gtest/gtest.h>

TEST (SimulatedRackOption, BuildsTheDefaultRack)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    ASSERT_NE (rack, nullptr) << error;

    juce::StringArray units;

    for (int i = 0; i < rack->getNumUnits(); ++i)
    {
        auto* u = rack->getUnit (i);
        units.add (juce::String (u->getProductId()) + (u->isPrimary() ? "P" : "S") + ":" + u->getName());
    }

    EXPECT_EQ (units.joinIntoString (","), "1P:MixA,1S:MixB,3P:FaderA,3S:FaderB,5P:EQ1,4P:Strip1,2P:Comp1");
}

TEST (SimulatedRackOption, ReadsRolesNamesAndFirmware)
{
    juce::String error;
    auto rack = RackList::buildRack (" 6440S , 3190:Kit 2@9 ", error);
    ASSERT_NE (rack, nullptr) << error;
    ASSERT_EQ (rack->getNumUnits(), 2);
    EXPECT_FALSE (rack->getUnit (0)->isPrimary());
    EXPECT_EQ (rack->getUnit (1)->getName(), "Kit 2");
    EXPECT_EQ (rack->getUnit (1)->getFirmwareVersion(), 9);

    // a name of 8 characters, the most a unit keeps, is taken whole
    rack = RackList::buildRack ("6430:Eight Ch", error);
    ASSERT_NE (rack, nullptr) << error;
    EXPECT_EQ (rack->getUnit (0)->getName(), "Eight Ch");
}

// A list it cannot read builds no rack, and the error names what was typed.
TEST (SimulatedRackOption, RefusesWhatItCannotRead)
{
    struct Case { const char* list; const char* error; };

    const Case cases[] =
    {
        { "",                "no units given" },
        { "7000",            "unknown unit type \"7000\" (use 6460, 6440, 6430, 6420 or 3190)" },
        { "bogus",           "unknown unit type \"bogus\" (use 6460, 6440, 6430, 6420 or 3190)" },
        { "6460X",           "unknown unit type \"6460X\" (use 6460, 6440, 6430, 6420 or 3190)" },
        { "6460PS",          "unknown unit type \"6460PS\" (use 6460, 6440, 6430, 6420 or 3190)" },
        { "3190:TooLongName", "bad unit name \"TooLongName\" (at most 8 letters, digits or spaces)" },
        { "3190:NineChars",  "bad unit name \"NineChars\" (at most 8 letters, digits or spaces)" },
        { "3190:Bad-Name",   "bad unit name \"Bad-Name\" (at most 8 letters, digits or spaces)" },
        { "3190@x",          "bad firmware version in \"3190@x\"" },
        { "3190@300",        "bad firmware version in \"3190@300\"" },
        { "6430P",           "role \"P\" given to a 6430 (only a 6460 or 6440 is primary or secondary)" },
        { "6420S:Strip",     "role \"S\" given to a 6420 (only a 6460 or 6440 is primary or secondary)" },
        { "3190p@4",         "role \"p\" given to a 3190 (only a 6460 or 6440 is primary or secondary)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        juce::String error;
        EXPECT_EQ (RackList::buildRack (c.list, error), nullptr);
        EXPECT_EQ (error, juce::String (c.error));
    }
}

// A list whose bytes are not UTF-8 (the framework makes such Strings of
// arguments and environment values unchecked) is refused by its bytes, and
// nothing walks it past its end.
TEST (SimulatedRackOption, RefusesAListThatIsNotUtf8)
{
    struct Case { std::string list; const char* error; };

    const Case cases[] =
    {
        { "6420:Vox\xe0",       "the list is not valid UTF-8: \"6420:Vox\\xE0\"" },
        { "6420:Vox\xe2\x82",   "the list is not valid UTF-8: \"6420:Vox\\xE2\\x82\"" },
        { "3190,6420:Vox\xff",  "the list is not valid UTF-8: \"3190,6420:Vox\\xFF\"" },
        { "6420\xe0",           "the list is not valid UTF-8: \"6420\\xE0\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        const juce::String unchecked (juce::CharPointer_UTF8 (c.list.data()), juce::CharPointer_UTF8 (c.list.data() + c.list.size()));
        juce::String error;
        EXPECT_EQ (RackList::buildRack (unchecked, error), nullptr);
        EXPECT_EQ (error, juce::String (c.error));
    }
}

// What a name may hold is told by its bytes, whatever a String holds: a
// lone lead byte would otherwise be walked past the end, and read as the
// end of the name by the framework's comparison.
TEST (SimulatedRackOption, NameRulesLookAtEveryByte)
{
    struct Case { std::string name; bool valid; const char* kept; };

    const Case cases[] =
    {
        { "Vox 1",             true,  "Vox 1" },
        { "Vox\xe0",           false, "Vox" },
        { "Vox\xe2\x82",       false, "Vox" },
        { "Vox\xff",           false, "Vox" },
        { "\xe0" "AB",         false, "AB" },
        { "Caf\xc3\xa9",       false, "Caf" },
        { "12345678",          true,  "12345678" },
        { "123456789",         false, "123456789" },
    };

    for (const auto& c : cases)
    {
        const juce::String name (juce::CharPointer_UTF8 (c.name.data()), juce::CharPointer_UTF8 (c.name.data() + c.name.size()));
        EXPECT_EQ (unitprotocol::isValidName (name), c.valid) << c.kept;
        EXPECT_EQ (unitprotocol::keepNameCharacters (name), juce::String (c.kept));
    }
}

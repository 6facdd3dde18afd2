// The list of units the --simulate option takes: the rack it builds, and
// what it refuses.

#include "sim/RackList.h"

#include <gtest/gtest.h>

// Each unit is flattened to id, role letter and name, so one string comparison checks the count,
// the order and all three properties. The letter only mirrors isPrimary(): ids 5, 4 and 2 print P
// although just a 6460 or 6440 can be given a role.
TEST (SimulatedRackOption, BuildsTheDefaultRack)
{
    juce::String error;
    auto rack = RackList::buildRack (RackList::defaultUnits, error);
    // ASSERT rather than EXPECT, since the rack is dereferenced below; the streamed error tells
    // why the list was refused.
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
    // Blanks around an entry are dropped but the one inside a name stays: " 3190:Kit 2@9 " gives
    // the name "Kit 2" and firmware version 9.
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

    // Each message quotes the part at fault as it was typed, so the lower-case role in "3190p@4"
    // comes back as "p". A version can fail by its size as well as its spelling: 9 is taken above,
    // 300 is not.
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
        // Both checks sit on the same lines for every case, so the trace is what tells which list
        // failed.
        SCOPED_TRACE (c.list);
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        juce::String error;
        EXPECT_EQ (RackList::buildRack (c.list, error), nullptr);
        EXPECT_EQ (error, juce::String (c.error));
    }
}

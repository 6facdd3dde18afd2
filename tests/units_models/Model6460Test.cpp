/*
 * Checks the C6460 model from four sides: decoding a raw receive area, building the switch packet,
 * reading a comma-separated text record, and saving to and loading from XML. Most tests start from
 * a known area, record or filled model, run one conversion, and compare channels and switch names
 * through the shared helpers and member-pointer tables at the top. The last group runs the same
 * model against a simulated unit: a reader thread queues requests, collects the reports, and hands
 * the area back for decoding. Those tests share the global HID backend, so their fixture installs
 * it before each test and removes it afterwards.
 */
#include "sim/Sim6460.h"
#include "sim/SimulatedRack.h"
#include "units/C6440.h"
#include "units/C6460.h"
#include "units/HidDevice.h"
#include "units/Readers.h"

#include <gtest/gtest.h>
#include "WaitUntil.h"

#include <map>

namespace
{
    using Area = std::array<juce::uint8, Outboard::replyDataSize>;
    using Flag = juce::uint8 C6460Channel::*;
    using Field = juce::uint8 C6460::*;

    /** A receive area whose channel pots all sit inside the window. */
    Area goodArea()
    {
        // Everything but the pots starts at zero: no channel switch is set, the tag in byte 1 is
        // 0, and byte 13 selects the main mix. Tests then change only the byte they care about.
        Area area {};

        for (int n = 0; n < 16; ++n)
        {
            // Pot values sit in the odd bytes: levels at 17 to 47 and pans at 49 to 79, two bytes
            // apart per channel. 25 is the lowest value decodeReply accepts there without
            // reporting a bad pot.
            area[(size_t) (17 + 2 * n)] = 25;
            area[(size_t) (49 + 2 * n)] = 25;
        }

        return area;
    }

    // Builds a record of numFields fields, counting first as field 0, with a comma after each one.
    // Fields absent from values become "0", so textRecord ("6460", 3) gives "6460,0,0,". Keys of
    // numFields or above are silently dropped, because the loop never reaches them.
    juce::String textRecord (const juce::String& first, int numFields, const std::map<int, juce::String>& values = {})
    {
        juce::String record = first + ",";

        for (int i = 1; i < numFields; ++i)
        {
            const auto it = values.find (i);
            record << (it != values.end() ? it->second : juce::String ("0")) << ",";
        }

        return record;
    }

    // Returns one-based channel numbers in ascending order, so index 0 appears as 1. Any non-zero
    // flag counts as set.
    std::vector<int> channelsWith (const C6460& model, Flag flag)
    {
        std::vector<int> set;

        for (size_t i = 0; i < model.channels.size(); ++i)
            if (model.channels[i].*flag != 0)
                set.push_back ((int) i + 1);

        return set;
    }

    // Pairs a C6460 byte member with its name, so a loop can read or write the member and a failed
    // check can still say which one it was.
    struct Named { const char* name; Field field; };

    // The order matters: setSwitches reports names in this order, and the expected lists in the
    // tests are compared element by element.
    const Named switches[] =
    {
        { "SwAltSpk_On", &C6460::SwAltSpk_On },     { "Sw2TRtoCUE_On", &C6460::Sw2TRtoCUE_On },
        { "SwCutSolo_On", &C6460::SwCutSolo_On },   { "SwHPMon_On", &C6460::SwHPMon_On },
        { "Sw2TRMix_On", &C6460::Sw2TRMix_On },     { "SwINSMix_On", &C6460::SwINSMix_On },
        { "SwINS_On", &C6460::SwINS_On },           { "SwW_On", &C6460::SwW_On },
        { "Summing_On", &C6460::Summing_On },       { "Ins_Sum_n_Diff_On", &C6460::Ins_Sum_n_Diff_On }
    };

    // Kept apart from the switches because these flags name one choice of source. They are
    // reported after the switches, so a monitor name comes last in an expected list.
    const Named monitors[] =
    {
        { "Monitor_2TR_On", &C6460::Monitor_2TR_On }, { "Monitor_12_On", &C6460::Monitor_12_On },
        { "Monitor_iMon_On", &C6460::Monitor_iMon_On }, { "Monitor_Main_Mix_On", &C6460::Monitor_Main_Mix_On }
    };

    // The order is a contract with the tests: entry i is checked against potAt (32 + i), area byte
    // 81 + 2 * i, and the i-th master pot of the simulated panel. PotMix is entry 4, so it has
    // index 36 and byte 89.
    const Named masterPots[] =
    {
        { "PotCue1_14", &C6460::PotCue1_14 }, { "PotHP", &C6460::PotHP }, { "Pot2TR", &C6460::Pot2TR },
        { "PotIMR", &C6460::PotIMR }, { "PotMix", &C6460::PotMix }, { "PotWidth", &C6460::PotWidth },
        { "PotMon", &C6460::PotMon }
    };

    /** The names of the switches and monitor flags that are set. */
    std::vector<std::string> setSwitches (const C6460& model)
    {
        std::vector<std::string> set;

        for (auto& s : switches)
            if (model.*s.field != 0)
                set.push_back (s.name);

        for (auto& m : monitors)
            if (model.*m.field != 0)
                set.push_back (m.name);

        return set;
    }

    // Gives neighbouring fields different values so that a swapped or shifted field shows up in a
    // comparison. It leaves echoByte alone and sets only one monitor flag, since a report can give
    // back only one source.
    void fillDistinct (C6460& model)
    {
        model.unitName = "Mixer B";
        model.modelText = "6460";
        model.role = Outboard::rolePrimary;

        for (int i = 0; i < 16; ++i)
        {
            auto& channel = model.channels[(size_t) i];
            channel.Channel = (juce::uint8) (i + 1);
            channel.Cue   = (juce::uint8) (i % 2);
            channel.Cut   = (juce::uint8) (i % 3 == 0);
            channel.Solo  = (juce::uint8) (i >= 10);
            // Levels run from 30 to 195 and pans from 200 down to 95, so they all stay inside the
            // 25 to 238 window that decoding applies to channel pots.
            channel.Level = (juce::uint8) (30 + i * 11);
            channel.Pan   = (juce::uint8) (200 - i * 7);
        }

        int value = 40;

        for (auto& p : masterPots)
            model.*p.field = (juce::uint8) (value += 23);

        model.SwAltSpk_On = 1;
        model.SwCutSolo_On = 1;
        model.SwINSMix_On = 1;
        model.SwW_On = 1;
        model.Ins_Sum_n_Diff_On = 1;
        model.Monitor_12_On = 1;
    }

    // Compares the settings only. unitName, echoByte and the Channel numbers are left out; the
    // Channel numbers in particular do not survive an XML load.
    void expectSameSettings (const C6460& a, const C6460& b)
    {
        EXPECT_EQ (a.modelText, b.modelText);
        EXPECT_EQ (a.role, b.role);
        EXPECT_EQ (setSwitches (a), setSwitches (b));

        for (auto& p : masterPots)
            EXPECT_EQ (a.*p.field, b.*p.field) << p.name;

        for (size_t i = 0; i < 16; ++i)
        {
            // Adds the channel to every failure message below it, as the individual checks do not
            // name it.
            SCOPED_TRACE ("channel record " + std::to_string (i + 1));
            const auto& x = a.channels[i];
            const auto& y = b.channels[i];
            EXPECT_EQ (x.Cue, y.Cue);
            EXPECT_EQ (x.Cut, y.Cut);
            EXPECT_EQ (x.Solo, y.Solo);
            EXPECT_EQ (x.Level, y.Level);
            EXPECT_EQ (x.Pan, y.Pan);
        }
    }

    // Builds the tree that loadFromXml takes: the unit element as child 0 and the channel list as
    // child 1. The returned root owns all the elements below it, so pointers into the tree last
    // only as long as the snapshot.
    std::unique_ptr<juce::XmlElement> snapshotOf (const C6460& model)
    {
        auto snapshot = std::make_unique<juce::XmlElement> ("VeskSnapshot");
        model.saveToXml (*snapshot->createNewChildElement ("Vesk6460"));
        auto* wrapper = snapshot->createNewChildElement ("Channels");

        for (auto& channel : model.channels)
            wrapper->addChildElement (C6460::makeChannelXml (channel));

        return snapshot;
    }

    // Keeps the attributes in document order, so comparing the result checks the order as well as
    // the names.
    juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));

        return names;
    }
}

//==============================================================================
TEST (C6460Decode, ChannelSwitchBytesPutTheFirstChannelInBit7)
{
    // One area byte, the bits put into it, the flag they belong to and the one-based channels that
    // should come out. Bytes 6 and 7 carry Cue, 8 and 9 Solo, 10 and 11 Cut, with channels 1 to 8
    // in the first byte of each pair. In byte 11, 0x02 is bit 1, which is the seventh channel of
    // the upper half: 15.
    struct Case { int byte; juce::uint8 bits; Flag flag; std::vector<int> channels; };

    const Case cases[] =
    {
        { 6, 0x81, &C6460Channel::Cue, { 1, 8 } },   { 7, 0x80, &C6460Channel::Cue, { 9 } },
        { 8, 0x01, &C6460Channel::Solo, { 8 } },     { 9, 0x01, &C6460Channel::Solo, { 16 } },
        { 10, 0x40, &C6460Channel::Cut, { 2 } },     { 11, 0x02, &C6460Channel::Cut, { 15 } },
    };

    const Flag allFlags[] = { &C6460Channel::Cue, &C6460Channel::Cut, &C6460Channel::Solo };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("byte " + std::to_string (c.byte));
        C6460 model;

        for (auto& channel : model.channels)
            channel.Cue = channel.Cut = channel.Solo = 1;   // every bit clear must clear its flag

        auto area = goodArea();
        area[(size_t) c.byte] = c.bits;
        model.decodeReply (area.data());

        // The two flags not under test must come out empty, which proves both that their zero
        // bytes cleared the preset ones and that the bits did not reach the wrong flag.
        for (auto flag : allFlags)
            EXPECT_EQ (channelsWith (model, flag), flag == c.flag ? c.channels : std::vector<int> {});
    }
}

// Each bit of byte 12 belongs to one switch. The main mix name appears in each result because byte
// 13 stays 0, and that value selects a source too.
TEST (C6460Decode, SwitchByteBits)
{
    const std::pair<juce::uint8, const char*> cases[] =
    {
        { 0x80, "SwAltSpk_On" }, { 0x40, "Sw2TRMix_On" }, { 0x20, "SwCutSolo_On" }, { 0x10, "SwHPMon_On" },
        { 0x08, "SwINSMix_On" }, { 0x04, "SwW_On" }, { 0x02, "Sw2TRtoCUE_On" }, { 0x01, "Summing_On" },
    };

    for (auto [bit, name] : cases)
    {
        C6460 model;
        auto area = goodArea();
        area[12] = bit;
        model.decodeReply (area.data());
        EXPECT_EQ (setSwitches (model), (std::vector<std::string> { name, "Monitor_Main_Mix_On" }));
    }
}

// The top two bits of byte 13 choose the source, while bits 4 and 5 are independent switches. For
// example 0xB0 is 0x80 + 0x20 + 0x10: two-track source, sum and difference on, insert on.
TEST (C6460Decode, MonitorByteGivesExactlyOneSource)
{
    const std::pair<juce::uint8, std::vector<std::string>> cases[] =
    {
        { 0xC0, { "Monitor_iMon_On" } },
        { 0x80, { "Monitor_2TR_On" } },
        { 0x40, { "Monitor_12_On" } },
        { 0x00, { "Monitor_Main_Mix_On" } },
        { 0x0F, { "Monitor_Main_Mix_On" } },                                // bits 0 to 3 not read
        { 0x10, { "SwINS_On", "Monitor_Main_Mix_On" } },
        { 0x20, { "Ins_Sum_n_Diff_On", "Monitor_Main_Mix_On" } },
        { 0xB0, { "SwINS_On", "Ins_Sum_n_Diff_On", "Monitor_2TR_On" } },
    };

    for (auto& [byte, expected] : cases)
    {
        C6460 model;
        // Starting with all four flags set shows that decoding clears the sources that are not
        // chosen, rather than only setting the chosen one.
        model.Monitor_2TR_On = model.Monitor_12_On = model.Monitor_iMon_On = model.Monitor_Main_Mix_On = 1;
        auto area = goodArea();
        area[13] = byte;
        model.decodeReply (area.data());
        EXPECT_EQ (setSwitches (model), expected) << "byte 13 = " << (int) byte;
    }
}

// The upper four bits of byte 1 are the report's tag. Only tag 1 lets byte 2 decide the role,
// where 0 means primary and anything else secondary. Thus 0x1F counts as tag 1, while 0x20 changes
// nothing but replyTag.
TEST (C6460Decode, RoleAndModelFollowOnlyReportsTaggedOne)
{
    struct Case { juce::uint8 byte1, byte2; int role; const char* model; };
    const Case cases[] = { { 0x20, 0, 7, "before" }, { 0x00, 0, 7, "before" }, { 0x1F, 0, 1, "6460" },
                           { 0x10, 0, 1, "6460" }, { 0x10, 1, 0, "6460" }, { 0x10, 2, 0, "6460" } };

    for (auto& c : cases)
    {
        C6460 model;
        // Role 7 and the text "before" are markers that no case decodes to, so an untouched field
        // can be told from one that was rewritten.
        model.role = 7;
        model.modelText = "before";
        auto area = goodArea();
        area[1] = c.byte1;
        area[2] = c.byte2;
        model.decodeReply (area.data());
        EXPECT_EQ (model.role, c.role) << (int) c.byte1 << "/" << (int) c.byte2;
        EXPECT_EQ (model.modelText, c.model);
        EXPECT_EQ (model.replyTag, c.byte1 >> 4);
    }
}

// Channel pots outside 25 to 238 are stored at the nearest limit and make decodeReply return
// false: raw 24 is stored as 25, raw 239 as 238. Master pots take the whole range from 0 to 255.
TEST (C6460Decode, ChannelPotWindowAndUnwindowedMasterPots)
{
    struct Case { int byte; juce::uint8 raw; juce::uint8 stored; bool good; };
    const Case cases[] =
    {
        { 17, 24, 25, false }, { 17, 25, 25, true }, { 47, 238, 238, true }, { 47, 239, 238, false },
        { 49, 0, 25, false },  { 79, 255, 238, false }, { 63, 130, 130, true },
        { 81, 0, 0, true },    { 93, 255, 255, true },
    };

    // Maps an area byte back to the field it should fill. The ranges must be tested from the
    // highest start down, since byte 93 would also pass the 49 test. Byte 63 gives (63 - 49) / 2 =
    // 7, the pan of channel 8.
    auto fieldAt = [] (C6460& m, int byte) -> juce::uint8
    {
        if (byte >= 81)  return m.potAt (32 + (byte - 81) / 2);
        if (byte >= 49)  return m.channels[(size_t) (byte - 49) / 2].Pan;
        return m.channels[(size_t) (byte - 17) / 2].Level;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("raw " + std::to_string (c.raw) + " at byte " + std::to_string (c.byte));
        C6460 model;
        auto area = goodArea();
        area[(size_t) c.byte] = c.raw;
        EXPECT_EQ (model.decodeReply (area.data()), c.good);
        EXPECT_EQ (fieldAt (model, c.byte), c.stored);
    }
}

TEST (C6460Decode, PotsComeFromBothHalvesOfTheArea)
{
    C6460 model;
    Area area {};
    // The filler makes a read from a wrong byte visible: 0xEE is 238, which none of the expected
    // pots equals, yet it lies inside the window and so would not make the decode fail.
    area.fill (0xEE);

    for (int n = 0; n < 16; ++n)
    {
        area[(size_t) (17 + 2 * n)] = (juce::uint8) (100 + n);
        area[(size_t) (49 + 2 * n)] = (juce::uint8) (200 - n);
    }

    for (int i = 0; i < 7; ++i)
        area[(size_t) (81 + 2 * i)] = (juce::uint8) (i * 3);

    area[0] = 0x5A;
    area[1] = 0x10;
    area[2] = 0;
    EXPECT_TRUE (model.decodeReply (area.data()));

    EXPECT_EQ (model.echoByte, 0x5A);

    for (int n = 0; n < 16; ++n)
    {
        EXPECT_EQ (model.channels[(size_t) n].Level, 100 + n) << "channel " << n + 1;
        EXPECT_EQ (model.channels[(size_t) n].Pan, 200 - n) << "channel " << n + 1;
        // The decoder numbers the channels itself, from 1; the area filled above holds no such
        // numbers.
        EXPECT_EQ (model.channels[(size_t) n].Channel, n + 1);
    }

    int i = 0;

    for (auto& p : masterPots)
        EXPECT_EQ (model.*p.field, (i++) * 3) << p.name;
}

// Channel pots approach a new reading in steps, while master pots jump to it at once. Both
// expected pans fit one part old to five parts new: (100 + 5 * 160) / 6 = 150, then (150 + 5 *
// 160) / 6 = 158, rounded down.
TEST (C6460Decode, SmoothingMovesChannelPotsButNotMasterPots)
{
    C6460 model;
    model.channels[3].Pan = 100;
    model.PotMix = 100;
    model.enableSmoothing();

    auto area = goodArea();
    // Byte 49 + 6 is the pan of channels[3], and byte 89 is PotMix.
    area[49 + 6] = 160;
    area[89] = 160;

    model.decodeReply (area.data());
    EXPECT_EQ (model.channels[3].Pan, 150);
    EXPECT_EQ (model.PotMix, 160);

    model.decodeReply (area.data());
    EXPECT_EQ (model.channels[3].Pan, 158);
}

// Power is judged from the raw area passed in, not from anything decoded earlier, so a fresh const
// model is enough. It counts 0xFF bytes wherever they lie among the first 96: 13 marks from byte
// 83 end at 95 and all count, while 13 from byte 84 lose their last one.
TEST (C6460Decode, PoweredUnlessThirteenOfTheFirst96BytesAreFF)
{
    const C6460 model;

    auto withMarks = [] (int marks, int from)
    {
        Area area {};

        for (int i = 0; i < marks; ++i)
            area[(size_t) (from + i)] = 0xFF;

        return area;
    };

    EXPECT_TRUE (model.isPowered (withMarks (12, 0).data()));
    EXPECT_FALSE (model.isPowered (withMarks (13, 0).data()));
    EXPECT_FALSE (model.isPowered (withMarks (13, 83).data()));
    EXPECT_TRUE (model.isPowered (withMarks (13, 84).data()));     // only 12 below byte 96
    EXPECT_TRUE (model.isPowered (withMarks (24, 96).data()));
}

//==============================================================================
TEST (C6460Controls, PotAndSwitchIndexes)
{
    C6460 model;
    fillDistinct (model);

    // Pans come before levels in the index range, the reverse of their order in the receive area.
    EXPECT_EQ (model.potAt (0), model.channels[0].Pan);
    EXPECT_EQ (model.potAt (15), model.channels[15].Pan);
    EXPECT_EQ (model.potAt (16), model.channels[0].Level);
    EXPECT_EQ (model.potAt (31), model.channels[15].Level);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (model.potAt (32 + i), model.*masterPots[i].field) << masterPots[i].name;

    // 141 is the answer for an index without a pot. None of the pots filled above holds 141, so a
    // real value cannot pass for it.
    for (int index : { -1, 39, 40, 1000 })
        EXPECT_EQ (model.potAt (index), 141) << index;

    // Indexes 32 to 39 follow an order of their own, matching neither the bits of area byte 12 nor
    // the table of switch names. SwAltSpk_On, for example, is last here but first in both of
    // those.
    const std::pair<int, Field> switchIndexes[] =
    {
        { 32, &C6460::Sw2TRtoCUE_On }, { 33, &C6460::SwCutSolo_On }, { 34, &C6460::SwHPMon_On },
        { 35, &C6460::Sw2TRMix_On }, { 36, &C6460::SwINSMix_On }, { 37, &C6460::SwINS_On },
        { 38, &C6460::SwW_On }, { 39, &C6460::SwAltSpk_On },
    };

    for (auto [index, field] : switchIndexes)
    {
        C6460 one;
        one.*field = 1;

        // Asking for all eight indexes with one switch set proves that each index reads its own
        // switch and no other.
        for (int i = 32; i < 40; ++i)
            EXPECT_EQ (one.switchAt (i), i == index ? 1 : 0) << "set " << index << ", asked " << i;
    }

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (model.switchAt (i), model.channels[(size_t) i].Cue);

    // 42 marks an index without a switch, and cannot be confused with the 0 or 1 of the switches
    // checked here.
    for (int index : { -1, 40, 41, 1000 })
        EXPECT_EQ (model.switchAt (index), 42) << index;
}

// Indexes 16 to 31 answer with Solo while SwCutSolo_On is set and with Cut while it is clear. With
// Solo on the first channel and Cut on the last, both answers must flip when the mode changes.
TEST (C6460Controls, ChannelSwitchIndexFollowsTheCutSoloMode)
{
    C6460 model;
    model.channels[0].Solo = 1;
    model.channels[15].Cut = 1;

    model.SwCutSolo_On = 1;
    EXPECT_EQ (model.switchAt (16), 1);
    EXPECT_EQ (model.switchAt (31), 0);

    model.SwCutSolo_On = 0;
    EXPECT_EQ (model.switchAt (16), 0);
    EXPECT_EQ (model.switchAt (31), 1);
}

//==============================================================================
TEST (C6460Packets, SettingsPacketLayout)
{
    C6460 model;
    model.echoByte = 0x5A;
    model.channels[0].Cue = 1;
    model.channels[15].Solo = 1;
    model.channels[8].Cut = 1;
    model.SwCutSolo_On = 1;
    model.Summing_On = 1;
    model.Monitor_2TR_On = 1;

    std::array<juce::uint8, 32> packet;
    // The filler shows which bytes the encoder leaves alone: byte 0 and those from 17 on keep
    // 0xEE.
    packet.fill (0xEE);
    // Byte 2 is a running count kept in the caller's buffer: the encoder adds one to what it
    // finds, so 9 becomes 10. Callers therefore need a buffer whose byte 2 has already been set.
    packet[2] = 9;
    model.encodeSwitchPacket (packet.data());

    // Bytes 9 to 16 repeat the layout of area bytes 6 to 13: Cue, Solo and Cut pairs, then the
    // switches and the monitor byte. Solo on channel 16 gives 0x01 in byte 12, Cut on channel 9
    // gives 0x80 in byte 14, and cut/solo with summing gives 0x20 + 0x01 in byte 15.
    const std::vector<juce::uint8> expected { 0xEE, 0x01, 10, 0x5A, 0x10, 0x01, 0x08, 0x00, 0x30, 0x80, 0x00,
                                              0x00, 0x01, 0x00, 0x80, 0x21, 0x80, 0xEE, 0xEE };
    EXPECT_EQ (std::vector<juce::uint8> (packet.begin(), packet.begin() + 19), expected);
}

TEST (C6460Packets, MonitorAndInsertBits)
{
    struct Case { Field monitor; juce::uint8 expected; };
    const Case cases[] = { { &C6460::Monitor_iMon_On, 0xC0 }, { &C6460::Monitor_2TR_On, 0x80 },
                           { &C6460::Monitor_12_On, 0x40 }, { &C6460::Monitor_Main_Mix_On, 0x00 } };

    for (auto& c : cases)
    {
        C6460 model;
        model.*c.monitor = 1;
        std::array<juce::uint8, 32> packet {};
        model.encodeSwitchPacket (packet.data());
        EXPECT_EQ (packet[16], c.expected);
    }

    // a store may hold several flags: iMon goes first, then 2TR, then 1-2
    C6460 model;
    model.Monitor_2TR_On = model.Monitor_12_On = 1;
    model.SwINS_On = 1;
    model.Ins_Sum_n_Diff_On = 1;
    std::array<juce::uint8, 32> packet {};
    model.encodeSwitchPacket (packet.data());
    // Two-track wins over 1-2, so only 0x80 is added to the insert bit 0x10 and the sum and
    // difference bit 0x20.
    EXPECT_EQ (packet[16], 0xB0);
    EXPECT_EQ (packet[3], 0);   // nothing decoded: no echo
}

TEST (C6460Packets, PackHelpersAgreeWithTheFaderUnits)
{
    // The cut/solo link compares these bytes across the two models.
    for (int channel = 0; channel < 16; ++channel)
    {
        C6460 mixer;
        C6440 faders;
        mixer.channels[(size_t) channel].Cut = 1;
        faders.channels[(size_t) channel].Cut = 1;
        // Solo runs through the channels in the opposite direction to Cut, so a helper that packs
        // the wrong flag or the wrong half gives a different byte. On the first pass Cut is bit 7
        // of the low byte and Solo bit 0 of the high byte.
        mixer.channels[(size_t) (15 - channel)].Solo = 1;
        faders.channels[(size_t) (15 - channel)].Solo = 1;

        SCOPED_TRACE ("channel " + std::to_string (channel + 1));
        EXPECT_EQ (mixer.packCutLow(), faders.packCutLow());
        EXPECT_EQ (mixer.packCutHigh(), faders.packCutHigh());
        EXPECT_EQ (mixer.packSoloLow(), faders.packSoloLow());
        EXPECT_EQ (mixer.packSoloHigh(), faders.packSoloHigh());
        EXPECT_EQ (mixer.packCueLow() | mixer.packCueHigh(), 0);
    }

    C6460 mixer;
    // Packing must turn the value into a single bit; shifting the 3 itself into place would
    // disturb more than bit 7.
    mixer.channels[0].Cue = 3;      // non-zero counts as set
    mixer.channels[9].Cue = 1;
    EXPECT_EQ (mixer.packCueLow(), 0x80);
    EXPECT_EQ (mixer.packCueHigh(), 0x40);
}

//==============================================================================
TEST (C6460Text, RecordNeedsAll257Fields)
{
    C6460 refused;
    EXPECT_FALSE (refused.parseTextLine (textRecord ("6460M", 256, { { 49, "1" } })));
    EXPECT_EQ (refused.modelText, "");
    EXPECT_EQ (refused.channels[0].Cue, 0);
    EXPECT_EQ (refused.PotMon, 25);

    C6460 accepted;
    EXPECT_TRUE (accepted.parseTextLine (textRecord ("6460M", 257, { { 49, "1" } })));
    EXPECT_EQ (accepted.modelText, "6460");
    EXPECT_EQ (accepted.role, Outboard::rolePrimary);
    EXPECT_EQ (accepted.channels[0].Cue, 1);
}

// The record is accepted when field 0 starts with 6460, and an M directly after the digits makes
// the unit primary. "6460 M" is therefore secondary, and "6440M" shows that a refused record can
// still set the role.
TEST (C6460Text, FieldZeroGivesModelAndRole)
{
    struct Case { const char* first; bool accepted; int role; };
    const Case cases[] = { { "6460M", true, 1 }, { "6460", true, 0 }, { "6460 M", true, 0 },
                           { "6440M", false, 1 }, { "646", false, 0 } };

    for (auto& c : cases)
    {
        C6460 model;
        EXPECT_EQ (model.parseTextLine (textRecord (c.first, 257)), c.accepted) << c.first;
        EXPECT_EQ (model.role, c.role) << c.first;
    }
}

// Fields 105 and 106 together choose the source, again exactly one. Only the exact text "1" counts
// as on, so "true" and "01" both fall through to the main mix.
TEST (C6460Text, MonitorFields)
{
    struct Case { const char* f105; const char* f106; const char* expected; };
    const Case cases[] = { { "1", "1", "Monitor_iMon_On" }, { "1", "0", "Monitor_2TR_On" },
                           { "0", "1", "Monitor_12_On" }, { "0", "0", "Monitor_Main_Mix_On" },
                           { "true", "01", "Monitor_Main_Mix_On" } };

    for (auto& c : cases)
    {
        C6460 model;
        ASSERT_TRUE (model.parseTextLine (textRecord ("6460", 257, { { 105, c.f105 }, { 106, c.f106 } })));
        EXPECT_EQ (setSwitches (model), std::vector<std::string> { c.expected }) << c.f105 << "/" << c.f106;
    }
}

TEST (C6460Text, FieldMap)
{
    // Cue starts at field 49, Solo at 65, Cut at 81, levels at 129, pans at 145 and master pots at
    // 161. Pot fields are divided by 256 and kept in one byte: 25600 gives 100, 65535 gives 255,
    // and 70000 gives 273, which wraps to 17.
    std::map<int, juce::String> values { { 50, "1" },       // Cue 2
                                         { 80, "1" },       // Solo 16
                                         { 81, "1" },       // Cut 1
                                         { 129, "25600" },  // Level 1: 100
                                         { 144, "65535" },  // Level 16: 255
                                         { 145, "256" },    // Pan 1: 1
                                         { 160, "70000" },  // Pan 16: 17
                                         { 161, "2560" },   // PotCue1_14: 10
                                         { 167, "512" } };  // PotMon: 2

    // 97 to 108 in record order, each alone would name one switch
    const char* switchFields[] = { "SwAltSpk_On", "Sw2TRMix_On", "SwCutSolo_On", "SwHPMon_On", "SwINSMix_On",
                                   "SwW_On", "Sw2TRtoCUE_On", "Ins_Sum_n_Diff_On", nullptr, nullptr,
                                   "Summing_On", "SwINS_On" };

    for (int i = 1; i <= 48; ++i)
        values[i] = "1";            // not read

    for (int i = 109; i <= 128; ++i)
        values[i] = "1";            // not read

    C6460 model;
    ASSERT_TRUE (model.parseTextLine (textRecord ("6460M", 257, values)));
    EXPECT_EQ (channelsWith (model, &C6460Channel::Cue), std::vector<int> { 2 });
    EXPECT_EQ (channelsWith (model, &C6460Channel::Solo), std::vector<int> { 16 });
    EXPECT_EQ (channelsWith (model, &C6460Channel::Cut), std::vector<int> { 1 });
    // Fields 97 to 108 are left at "0" in this record, so only the default source shows, even
    // though all the unread fields around them hold "1".
    EXPECT_EQ (setSwitches (model), std::vector<std::string> { "Monitor_Main_Mix_On" });
    EXPECT_EQ (model.channels[0].Level, 100);
    EXPECT_EQ (model.channels[15].Level, 255);
    EXPECT_EQ (model.channels[1].Level, 0);
    EXPECT_EQ (model.channels[0].Pan, 1);
    EXPECT_EQ (model.channels[15].Pan, 17);
    EXPECT_EQ (model.PotCue1_14, 10);
    EXPECT_EQ (model.PotHP, 0);
    EXPECT_EQ (model.PotMon, 2);
    EXPECT_EQ (model.channels[0].Channel, 0);   // not in the record

    for (int i = 0; i < 12; ++i)
    {
        if (switchFields[i] == nullptr)
            continue;

        // A new model for each field keeps switches from earlier passes out of the result.
        C6460 one;
        ASSERT_TRUE (one.parseTextLine (textRecord ("6460", 257, { { 97 + i, "1" } })));
        EXPECT_EQ (setSwitches (one), (std::vector<std::string> { switchFields[i], "Monitor_Main_Mix_On" }))
            << "field " << 97 + i;
    }
}

//==============================================================================
TEST (C6460Xml, SaveThenLoadGivesAnEqualModel)
{
    C6460 saved;
    fillDistinct (saved);

    // Going through text and the parser, rather than handing the tree over directly, also proves
    // that the saved values survive being written out and read back.
    const auto parsed = juce::parseXML (snapshotOf (saved)->toString());
    ASSERT_NE (parsed, nullptr);

    C6460 loaded;
    EXPECT_TRUE (loaded.loadFromXml (*parsed));
    expectSameSettings (saved, loaded);
    EXPECT_EQ (loaded.unitName, "Mixer B");
    EXPECT_EQ (loaded.channels[3].Channel, 0);      // the number is written, but records fill in order
}

// Pins the saved format itself, which a save and load test cannot do: renaming an attribute on
// both sides would still pass there.
TEST (C6460Xml, AttributeNamesAndOrder)
{
    C6460 model;
    fillDistinct (model);
    const auto snapshot = snapshotOf (model);

    auto* unit = snapshot->getChildElement (0);
    EXPECT_EQ (attributeNames (*unit), juce::StringArray ({
        "Name", "Model", "Master",
        "SwAltSpk_On", "Sw2TRtoCUE_On", "SwCutSolo_On", "SwHPMon_On", "Sw2TRMix_On", "SwINSMix_On", "SwINS_On",
        "SwW_On", "Summing_On", "Ins_Sum_n_Diff_On",
        "Monitor_2TR_On", "Monitor_12_On", "Monitor_iMon_On", "Monitor_Main_Mix_On",
        "PotCue1_14", "PotHP", "Pot2TR", "PotIMR", "PotMix", "PotWidth", "PotMon" }));
    EXPECT_EQ (unit->getStringAttribute ("SwCutSolo_On"), "1");
    // 63 is the first master pot value from fillDistinct, 40 + 23.
    EXPECT_EQ (unit->getStringAttribute ("PotCue1_14"), "63");

    auto* wrapper = snapshot->getChildElement (1);
    ASSERT_EQ (wrapper->getNumChildElements(), 16);
    auto* channel = wrapper->getChildElement (2);
    EXPECT_EQ (channel->getTagName(), "Channel");
    EXPECT_EQ (attributeNames (*channel), juce::StringArray ({ "Channel", "Cue", "Cut", "Solo", "Level", "Pan" }));
    EXPECT_EQ (channel->getStringAttribute ("Channel"), "3");
    // This is the third channel, so its pan is 200 - 2 * 7 = 186.
    EXPECT_EQ (channel->getStringAttribute ("Pan"), "186");
}

TEST (C6460Xml, ChannelElementsFillInOrderAndExtrasAreIgnored)
{
    auto snapshot = std::make_unique<juce::XmlElement> ("VeskSnapshot");
    // Written in capitals, with the lower-case list name further down, to show that element names
    // are matched without regard to case.
    auto* unit = snapshot->createNewChildElement ("VESK6460");
    unit->setAttribute ("Name", "Left");
    // "01" does not make the unit primary, even though its numeric value is 1.
    unit->setAttribute ("Master", "01");
    // The number is cut down to one byte, so -1 is loaded as 255.
    unit->setAttribute ("PotHP", "-1");
    unit->setAttribute ("Summing_On", " yes");
    auto* wrapper = snapshot->createNewChildElement ("channels");
    // An element with another name must not use up a channel place. If it did, the first Channel
    // element would land in channels[1] and the level checks below would fail.
    wrapper->createNewChildElement ("Note")->setAttribute ("Level", 1);

    for (int i = 0; i < 30; ++i)
    {
        auto* element = wrapper->createNewChildElement (i == 1 ? "CHANNEL" : "Channel");
        // The numbers run backwards on purpose: the first element claims channel 16 but must still
        // fill channels[0]. Position alone decides, and elements after the sixteenth are dropped,
        // so the last level is 115.
        element->setAttribute ("Channel", 16 - i);
        element->setAttribute ("Level", 100 + i);
        element->setAttribute ("Cut", i == 0 ? "T" : "0");
    }

    C6460 model;
    EXPECT_TRUE (model.loadFromXml (*snapshot));
    EXPECT_EQ (model.unitName, "Left");
    EXPECT_EQ (model.role, Outboard::roleSecondary);
    EXPECT_EQ (model.PotHP, 255);
    EXPECT_EQ (model.PotMix, 0);        // missing
    EXPECT_EQ (model.Summing_On, 1);
    EXPECT_EQ (model.channels[0].Level, 100);
    EXPECT_EQ (model.channels[1].Level, 101);
    EXPECT_EQ (model.channels[15].Level, 115);
    EXPECT_EQ (channelsWith (model, &C6460Channel::Cut), std::vector<int> { 1 });
}

//==============================================================================
namespace
{
    /** A simulated summing mixer on the primary 6460 slot, read by a Reader6460. */
    class C6460Rack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rack = std::make_shared<SimulatedRack>();
            // The rack owns the unit; this pointer is only a typed view of it, valid while the
            // rack lives.
            unit = dynamic_cast<Sim6460*> (&rack->addUnit (std::make_unique<Sim6460>()));
            // The simulated backend has to be in place before initHidApi, and the rack must
            // already hold the unit for enumerate to list it.
            hid::setBackend (rack->createBackend());
            ASSERT_TRUE (hid::initHidApi().wasOk());

            reader = std::make_unique<Reader6460> (unit->getPath(), rack->enumerate(), "Reader6460");
            // Stops the test here if the reader could not open the unit. Otherwise the thread
            // would start without a device and each request would end in a timeout.
            ASSERT_TRUE (hid::isDeviceSlotOpen (hid::primary6460Slot));
            reader->startThread();
        }

        void TearDown() override
        {
            // The reader goes first, so that its thread is gone before the slots it uses are
            // closed and the backend is taken away. This also works when SetUp failed early, since
            // resetting an empty pointer does nothing.
            reader.reset();
            hid::closeAllDeviceSlots();
            hid::exitHidApi();
            hid::setBackend (nullptr);
        }

        /** Asks for both state reports and decodes them once the second arrived. */
        bool requestAndDecode (C6460& model)
        {
            // Read before anything is queued, since the reader thread may answer at once and a
            // later reading could miss the change.
            const int before = reader->getReplyCounter();
            reader->queuePrepareRequest();
            reader->queueStateRequest();
            reader->queueCommand (UnitCommand::requestStatePart2);

            if (! waitUntil ([&] { return reader->getReplyCounter() != before; }, "a state report of the unit"))
                return false;

            const auto area = reader->getReplyData();
            model.decodeReply (area.data());
            return true;
        }

        std::shared_ptr<SimulatedRack> rack;
        Sim6460* unit = nullptr;
        std::unique_ptr<Reader6460> reader;
    };
}

TEST_F (C6460Rack, ReportedPanelDecodesFromBothReports)
{
    auto panel = unit->getPanel();
    // 25 and 238 are the limits of the channel window and must pass unchanged. The master pots
    // below include 0, 250 and 255, which only an unwindowed pot can report.
    panel.channels[0].level = 25;
    panel.channels[15].level = 238;
    panel.channels[5].pan = 60;         // last pan of the first report
    panel.channels[6].pan = 61;         // first pan of the second
    panel.channels[15].pan = 200;
    panel.channels[2].cue = true;
    panel.channels[12].solo = true;
    panel.channels[9].cut = true;
    panel.masterPots = { 0, 10, 20, 30, 40, 250, 255 };
    panel.cutSolo = true;
    panel.twoTrackToCue = true;
    panel.insert = true;
    panel.monitor = Sim6460::MonitorSource::oneTwo;
    panel.echo = 0x33;
    unit->setPanel (panel);
    unit->setPrimary (false);

    C6460 model;
    ASSERT_TRUE (requestAndDecode (model));

    EXPECT_EQ (model.modelText, "6460");
    EXPECT_EQ (model.role, Outboard::roleSecondary);
    EXPECT_EQ (model.echoByte, 0x33);
    EXPECT_EQ (model.channels[0].Level, 25);
    EXPECT_EQ (model.channels[15].Level, 238);
    EXPECT_EQ (model.channels[5].Pan, 60);
    EXPECT_EQ (model.channels[6].Pan, 61);
    EXPECT_EQ (model.channels[15].Pan, 200);
    EXPECT_EQ (channelsWith (model, &C6460Channel::Cue), std::vector<int> { 3 });
    EXPECT_EQ (channelsWith (model, &C6460Channel::Solo), std::vector<int> { 13 });
    EXPECT_EQ (channelsWith (model, &C6460Channel::Cut), std::vector<int> { 10 });
    // The order is that of the name tables, not the order in which the panel was set up. The main
    // mix is missing because the panel selects 1-2.
    EXPECT_EQ (setSwitches (model), (std::vector<std::string> { "Sw2TRtoCUE_On", "SwCutSolo_On", "SwINS_On", "Monitor_12_On" }));

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (model.potAt (32 + i), panel.masterPots[(size_t) i]);

    EXPECT_TRUE (model.isPowered (reader->getReplyData().data()));
}

TEST_F (C6460Rack, SentSettingsComeBackInTheNextReport)
{
    auto panel = unit->getPanel();
    panel.echo = 0x77;
    unit->setPanel (panel);

    C6460 live;
    // This first decode gives the live model the unit's echo value 0x77, which the packet must
    // carry back. The stored model never decoded a report, so it could not supply it.
    ASSERT_TRUE (requestAndDecode (live));

    C6460 stored;
    fillDistinct (stored);

    // the live model echoes the unit's last state, as the cut/solo link sends it
    for (size_t i = 0; i < 16; ++i)
    {
        live.channels[i].Cue = stored.channels[i].Cue;
        live.channels[i].Cut = stored.channels[i].Cut;
        live.channels[i].Solo = stored.channels[i].Solo;
    }

    for (auto& s : switches)
        live.*s.field = stored.*s.field;

    for (auto& m : monitors)
        live.*m.field = stored.*m.field;

    // Encoding into the reader's own buffer continues the count kept in byte 2 from one packet to
    // the next.
    live.encodeSwitchPacket (reader->commandBuffer);
    // Queued before the next state request, so the report decoded into the second model can show
    // the new settings.
    reader->queuePacket (unitprotocol::commandPacketLength, reader->commandBuffer);

    C6460 after;
    ASSERT_TRUE (requestAndDecode (after));

    EXPECT_EQ (unit->getLastEchoReceived(), 0x77);
    EXPECT_EQ (setSwitches (after), setSwitches (stored));

    const Flag flags[] = { &C6460Channel::Cue, &C6460Channel::Cut, &C6460Channel::Solo };

    for (auto flag : flags)
        EXPECT_EQ (channelsWith (after, flag), channelsWith (stored, flag));

    // pots are the unit's own: the packet leaves them alone
    EXPECT_EQ (after.channels[4].Pan, 128);
    EXPECT_EQ (after.PotMon, 25);
}

TEST_F (C6460Rack, PacketCutShortChangesNothing)
{
    C6460 stored;
    fillDistinct (stored);
    std::array<juce::uint8, 32> packet {};
    stored.encodeSwitchPacket (packet.data());

    // a 6440-length write (15 bytes) misses the master switch bytes
    auto connection = hid::getBackend().open (unit->getPath());
    ASSERT_NE (connection, nullptr);
    auto state = hid::WriteState::notSent;
    // The write itself reports success. Bytes 0 to 14 include all the channel switches, yet the
    // unit must apply none of them when bytes 15 and 16 are missing.
    EXPECT_GT (connection->write (packet.data(), 15, 100, state), 0);
    connection.reset();

    C6460 live;
    ASSERT_TRUE (requestAndDecode (live));
    EXPECT_TRUE (channelsWith (live, &C6460Channel::Cue).empty());
    EXPECT_TRUE (channelsWith (live, &C6460Channel::Cut).empty());
    EXPECT_EQ (setSwitches (live), std::vector<std::string> { "Monitor_Main_Mix_On" });
    // -1 means the unit has not accepted any echo, so the packet was dropped as a whole and not
    // just in part.
    EXPECT_EQ (unit->getLastEchoReceived(), -1);
}

TEST_F (C6460Rack, UnpoweredUnitIsToldApart)
{
    unit->setPowered (false);

    C6460 model;
    // An unpowered unit still answers, so the request succeeds and only the content of the area
    // tells the two states apart. The check therefore needs the reader's raw area and not the
    // decoded model.
    ASSERT_TRUE (requestAndDecode (model));
    EXPECT_FALSE (model.isPowered (reader->getReplyData().data()));

    unit->setPowered (true);
    ASSERT_TRUE (requestAndDecode (model));
    EXPECT_TRUE (model.isPowered (reader->getReplyData().data()));
}

/*
 * Exercises C6440, a mixer model with sixteen channel records, a main mix and a CutSoloIn switch,
 * on its routes in and out: reply bytes, two settings packets, the old text record and the XML
 * snapshot. Most tests change a few bytes or fields of a valid input from a helper and check which
 * settings follow. Bit order and fader offset differ between the routes, so each has its own
 * expected values. The C6440Rack tests at the end put a simulated unit behind a running reader
 * thread: packets and requests are queued, and the report is decoded once the reply counter
 * changes.
 */
#include "sim/Sim6440.h"
#include "sim/SimulatedRack.h"
#include "units/C6440.h"
#include "units/HidDevice.h"
#include "units/Readers.h"

#include <gtest/gtest.h>
#include "WaitUntil.h"

#include <map>

namespace
{
    using Area = std::array<juce::uint8, Outboard::replyDataSize>;
    using Flag = juce::uint8 C6440Channel::*;

    /** A receive area whose faders all sit inside the window. */
    Area goodArea()
    {
        // The zeroed bytes mean no switch set and a primary unit. The faders cannot stay 0,
        // because that lies below the window and would make decodeReply() return false.
        Area area {};

        // Channel faders take the odd bytes 13 to 43, and 45 and 47 are the left and right main
        // mix. The raw value 22 is the bottom of the window and decodes to level 0.
        for (int n = 0; n < 16; ++n)
            area[(size_t) (13 + 2 * n)] = 22;

        area[45] = 22;
        area[47] = 22;
        return area;
    }

    /** An old text record: field 0, then numFields - 1 fields of "0" unless
        given, each followed by a comma. */
    juce::String textRecord (const juce::String& first, int numFields, const std::map<int, juce::String>& values = {})
    {
        // The comma closes a field, so the last field needs one too in order to count. numFields
        // includes field 0; 257 gives indices 0 to 256.
        juce::String record = first + ",";

        for (int i = 1; i < numFields; ++i)
        {
            const auto it = values.find (i);
            record << (it != values.end() ? it->second : juce::String ("0")) << ",";
        }

        return record;
    }

    // Lists the Channel numbers of the records where the flag is non-zero, in array order. These
    // are the stored numbers, not the indices, so a decode that disturbs them also fails the tests
    // that use this.
    std::vector<int> channelsWith (const C6440& model, Flag flag)
    {
        std::vector<int> set;

        for (auto& channel : model.channels)
            if (channel.*flag != 0)
                set.push_back (channel.Channel);

        return set;
    }

    /** A model with distinct settings on every kind of field. */
    void fillDistinct (C6440& model)
    {
        model.modelText = "6440";
        model.role = Outboard::rolePrimary;
        model.CutSoloIn = 1;
        model.MainMixL = 201;
        model.MainMixR = 3;

        // Each flag gets its own pattern, so swapped flags show up: Cut on the even channels, Solo
        // on 1, 4, 7 and so on, Pfl on 2, 7 and 12, DO on 13 to 16. Levels run from 1 to 15 * 13 +
        // 1 = 196.
        for (int i = 0; i < 16; ++i)
        {
            auto& channel = model.channels[(size_t) i];
            channel.Cut   = (juce::uint8) (i % 2);
            channel.Solo  = (juce::uint8) (i % 3 == 0);
            channel.Pfl   = (juce::uint8) (i % 5 == 1);
            channel.DO    = (juce::uint8) (i >= 12);
            channel.Level = (juce::uint8) (i * 13 + 1);
        }
    }

    // Leaves out unitName, which the snapshot does not carry, as well as the reply tag and echo
    // byte.
    void expectSameSettings (const C6440& a, const C6440& b)
    {
        EXPECT_EQ (a.modelText, b.modelText);
        EXPECT_EQ (a.role, b.role);
        EXPECT_EQ (a.CutSoloIn, b.CutSoloIn);
        EXPECT_EQ (a.MainMixL, b.MainMixL);
        EXPECT_EQ (a.MainMixR, b.MainMixR);

        for (size_t i = 0; i < 16; ++i)
        {
            SCOPED_TRACE ("channel record " + std::to_string (i + 1));
            const auto& x = a.channels[i];
            const auto& y = b.channels[i];
            EXPECT_EQ (x.Channel, y.Channel);
            EXPECT_EQ (x.Cut, y.Cut);
            EXPECT_EQ (x.Solo, y.Solo);
            EXPECT_EQ (x.Pfl, y.Pfl);
            EXPECT_EQ (x.DO, y.DO);
            EXPECT_EQ (x.Level, y.Level);
        }
    }

    /** A snapshot as the store writer builds it. */
    std::unique_ptr<juce::XmlElement> snapshotOf (const C6440& model)
    {
        auto snapshot = std::make_unique<juce::XmlElement> ("VeskSnapshot");
        // The model's own fields and its channels go into two sibling elements. The wrapper has
        // the same tag as the channel elements inside it, so a reader has to tell them apart by
        // depth.
        model.saveToXml (*snapshot->createNewChildElement ("Vesk6440"));
        auto* wrapper = snapshot->createNewChildElement ("Channel6440");

        // The wrapper takes ownership of each element added to it.
        for (auto& channel : model.channels)
            wrapper->addChildElement (C6440::makeChannelXml (channel));

        return snapshot;
    }

    // Keeps the order in which the attributes are stored, so comparing the result checks the order
    // too.
    juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));

        return names;
    }
}

//==============================================================================
TEST (C6440Decode, RoleFromPayloadByte2)
{
    // Only the value 1 means secondary. The 2 shows that the byte is compared as a whole and not
    // just tested for non-zero.
    const std::pair<juce::uint8, int> cases[] = { { 1, Outboard::roleSecondary },
                                                  { 0, Outboard::rolePrimary },
                                                  { 2, Outboard::rolePrimary } };

    for (auto [byte, role] : cases)
    {
        C6440 model;
        auto area = goodArea();
        area[2] = byte;
        model.decodeReply (area.data());
        EXPECT_EQ (model.role, role) << "byte 2 = " << (int) byte;
        EXPECT_EQ (model.modelText, "6440");
    }
}

TEST (C6440Decode, EachSwitchByteAndBitReachesItsOwnChannel)
{
    // One bit pattern in one reply byte, with the flag and the channel number it has to reach.
    struct Case { int byte; juce::uint8 bits; Flag flag; int channel; };

    // Each flag has a byte for channels 1 to 8 and one for 9 to 16, with the lowest channel in bit
    // 0. Byte 11 with 0x20 is bit 5 of the second DO byte, so channel 8 + 5 + 1 = 14. Byte 7 is
    // absent because it holds CutSoloIn.
    const Case cases[] =
    {
        { 3, 0x01, &C6440Channel::Solo, 1 },  { 3, 0x80, &C6440Channel::Solo, 8 },
        { 4, 0x01, &C6440Channel::Solo, 9 },  { 4, 0x80, &C6440Channel::Solo, 16 },
        { 5, 0x02, &C6440Channel::Cut, 2 },   { 6, 0x01, &C6440Channel::Cut, 9 },
        { 6, 0x40, &C6440Channel::Cut, 15 },  { 8, 0x04, &C6440Channel::Pfl, 3 },
        { 9, 0x80, &C6440Channel::Pfl, 16 },  { 10, 0x08, &C6440Channel::DO, 4 },
        { 11, 0x20, &C6440Channel::DO, 14 },
    };

    const Flag allFlags[] = { &C6440Channel::Cut, &C6440Channel::Solo, &C6440Channel::Pfl, &C6440Channel::DO };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("byte " + std::to_string (c.byte) + " bits " + std::to_string (c.bits));
        C6440 model;
        auto area = goodArea();
        area[(size_t) c.byte] = c.bits;
        model.decodeReply (area.data());

        // The flags not named by the case must come out empty, which catches a byte read into two
        // flags.
        for (auto flag : allFlags)
            EXPECT_EQ (channelsWith (model, flag), flag == c.flag ? std::vector<int> { c.channel } : std::vector<int> {});

        EXPECT_EQ (model.CutSoloIn, 0);
    }
}

TEST (C6440Decode, SwitchBytesClearWhatTheyDoNotSet)
{
    C6440 model;

    // With Solo set everywhere beforehand, only the decoder can clear it. 0x81 keeps channels 1
    // and 8, and the zero in byte 4 clears 9 to 16.
    for (auto& channel : model.channels)
        channel.Solo = 1;

    auto area = goodArea();
    area[3] = 0x81;
    model.decodeReply (area.data());

    EXPECT_EQ (channelsWith (model, &C6440Channel::Solo), (std::vector<int> { 1, 8 }));
}

TEST (C6440Decode, CutSoloInIsBit0OfByte7Only)
{
    C6440 model;
    auto area = goodArea();

    // Sets every bit except bit 0, so a plain non-zero test would fail here.
    area[7] = 0xFE;
    model.decodeReply (area.data());
    EXPECT_EQ (model.CutSoloIn, 0);

    area[7] = 0x01;
    model.decodeReply (area.data());
    EXPECT_EQ (model.CutSoloIn, 1);
}

TEST (C6440Decode, FaderWindowKeepsTheValueLess22)
{
    struct Case { juce::uint8 raw; juce::uint8 level; bool good; };
    // The raw value is first clamped to 22 to 236, then reduced by 22: 237 is held at 236 and
    // gives 214. The result is false when clamping was needed, yet the level is stored either way.
    const Case cases[] = { { 22, 0, true }, { 236, 214, true }, { 122, 100, true },
                           { 21, 0, false }, { 0, 0, false }, { 237, 214, false }, { 255, 214, false } };

    // the same value on a channel fader and on each main-mix fader
    const int positions[] = { 13, 43, 45, 47 };

    for (auto& c : cases)
    {
        for (int position : positions)
        {
            SCOPED_TRACE ("raw " + std::to_string (c.raw) + " at byte " + std::to_string (position));
            C6440 model;
            auto area = goodArea();
            area[(size_t) position] = c.raw;
            EXPECT_EQ (model.decodeReply (area.data()), c.good);

            // Undoes the byte layout: position 43 is index (43 - 13) / 2 = 15, the last channel.
            const auto value = position == 45 ? model.MainMixL
                             : position == 47 ? model.MainMixR
                             : model.channels[(size_t) (position - 13) / 2].Level;
            EXPECT_EQ (value, c.level);
        }
    }
}

TEST (C6440Decode, FadersComeFromTheOddBytes)
{
    C6440 model;
    auto area = goodArea();

    for (int n = 0; n < 16; ++n)
    {
        // Raw 30 + n gives level 8 + n, a different one for each channel, so a shifted read shows.
        area[(size_t) (13 + 2 * n)] = (juce::uint8) (30 + n);
        area[(size_t) (14 + 2 * n)] = 0xFF;     // never read
    }

    // Together with the loop and byte 46 this puts 0xFF in the even bytes around the faders.
    // Reading one as a fader would exceed the window and turn the result false.
    area[12] = 0xFF;
    area[45] = 100;
    area[46] = 0xFF;
    area[47] = 200;

    EXPECT_TRUE (model.decodeReply (area.data()));

    for (int n = 0; n < 16; ++n)
        EXPECT_EQ (model.channels[(size_t) n].Level, 8 + n) << "channel " << n + 1;

    EXPECT_EQ (model.MainMixL, 78);
    EXPECT_EQ (model.MainMixR, 178);
}

TEST (C6440Decode, SmoothingWorksOnTheRawScale)
{
    C6440 model;
    // Level 100 stands for raw 122. The first reply gives (122 + 5 * 182) / 6 = 172, level 150;
    // the second gives (172 + 5 * 182) / 6 = 180 without the fraction, level 158.
    model.channels[0].Level = 100;
    model.MainMixR = 100;
    model.enableSmoothing();

    auto area = goodArea();
    area[13] = 182;
    area[47] = 182;

    model.decodeReply (area.data());
    EXPECT_EQ (model.channels[0].Level, 150);
    EXPECT_EQ (model.MainMixR, 150);

    model.decodeReply (area.data());
    EXPECT_EQ (model.channels[0].Level, 158);

    // Without smoothing the reading is taken at once: 182 - 22 = 160.
    model.disableSmoothing();
    model.decodeReply (area.data());
    EXPECT_EQ (model.channels[0].Level, 160);
}

TEST (C6440Decode, LeavesChannelNumbersAndEchoAlone)
{
    C6440 model;
    // A value found in neither byte 0 nor byte 1, so any write to echoByte by the decoder would
    // show. The tag is the upper half of byte 1, 3 for 0x3C.
    model.echoByte = 77;
    auto area = goodArea();
    area[0] = 5;
    area[1] = 0x3C;

    model.decodeReply (area.data());

    EXPECT_EQ (model.replyTag, 3);
    EXPECT_EQ (model.echoByte, 77);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (model.channels[(size_t) i].Channel, i + 1);

    EXPECT_TRUE (model.isPowered (area.data()));
}

//==============================================================================
TEST (C6440Packets, CutSoloPacketLayout)
{
    C6440 model;
    model.channels[0].Solo = 1;
    model.channels[15].Solo = 1;
    model.channels[8].Cut = 1;
    model.CutSoloIn = 1;

    std::array<juce::uint8, 32> packet;
    // The fill value shows which bytes the encoder writes: byte 0 and those from 14 on must still
    // hold it afterwards.
    packet.fill (0xEE);
    packet[2] = 41;
    model.encodeSwitchPacket (packet.data());

    // Byte 2 is the count raised from 41. Bytes 6 and 7 are Solo, 8 and 9 Cut, each with the
    // lowest channel in bit 0, so channel 16 is 0x80 in byte 7 and channel 9 is 0x01 in byte 9.
    // Byte 10 is CutSoloIn.
    const std::vector<juce::uint8> expected { 0xEE, 0x01, 42, 0x00, 0xCD, 0xCD, 0x01, 0x80, 0x00, 0x01, 0x01, 0xCD, 0xCD, 0xCD,
                                              0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
    EXPECT_EQ (std::vector<juce::uint8> (packet.begin(), packet.begin() + 19), expected);
}

TEST (C6440Packets, DirectOutputPacketLayout)
{
    C6440 model;
    model.channels[1].Pfl = 1;
    model.channels[15].DO = 1;

    std::array<juce::uint8, 32> packet;
    packet.fill (0xEE);
    packet[2] = 255;
    model.encodeDirectOutPacket (packet.data());

    // Differs from the switch packet in byte 1 and in the sub-code in byte 3. Pfl takes bytes 4
    // and 5, DO bytes 6 and 7. The count in byte 2 wraps from 255 to 0.
    const std::vector<juce::uint8> expected { 0xEE, 0x0F, 0x00, 0x03, 0x02, 0x00, 0x00, 0x80, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD,
                                              0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
    EXPECT_EQ (std::vector<juce::uint8> (packet.begin(), packet.begin() + 19), expected);
}

TEST (C6440Packets, NonZeroFlagsCountAsSetAndCutSoloInIsSentAsOne)
{
    C6440 model;
    model.channels[2].Cut = 7;
    model.CutSoloIn = 9;

    std::array<juce::uint8, 32> packet {};
    model.encodeSwitchPacket (packet.data());

    // Channel 3 is bit 2 in the packet but bit 5 from the pack helper, so the same Cut reads 0x04
    // here and 0x20 below. The 7 and the 9 each count as a single set bit.
    EXPECT_EQ (packet[8], 0x04);
    EXPECT_EQ (packet[10], 0x01);
    EXPECT_EQ (model.packCutLow(), 0x20);
}

TEST (C6440Packets, PackHelpersPutTheFirstChannelInBit7)
{
    // One flag on one channel, and the helper that has to return it.
    struct Case { Flag flag; int channel; juce::uint8 (C6440::* pack)() const noexcept; juce::uint8 expected; };
    const Case cases[] =
    {
        { &C6440Channel::Cut, 1, &C6440::packCutLow, 0x80 },     { &C6440Channel::Cut, 8, &C6440::packCutLow, 0x01 },
        { &C6440Channel::Cut, 9, &C6440::packCutHigh, 0x80 },    { &C6440Channel::Cut, 16, &C6440::packCutHigh, 0x01 },
        { &C6440Channel::Solo, 2, &C6440::packSoloLow, 0x40 },   { &C6440Channel::Solo, 15, &C6440::packSoloHigh, 0x02 },
    };

    for (auto& c : cases)
    {
        C6440 model;
        model.channels[(size_t) c.channel - 1].*c.flag = 1;
        SCOPED_TRACE ("channel " + std::to_string (c.channel));
        EXPECT_EQ ((model.*c.pack)(), c.expected);

        // the other three helpers see nothing
        const juce::uint8 all = (juce::uint8) (model.packCutLow() | model.packCutHigh() | model.packSoloLow() | model.packSoloHigh());
        EXPECT_EQ (all, c.expected);
    }

    // Shows both bit orders for the same setting. A helper's result cannot be put into a packet as
    // it is, because channel 1 would arrive as channel 8.
    C6440 model;
    model.channels[0].Cut = 1;
    std::array<juce::uint8, 32> packet {};
    model.encodeSwitchPacket (packet.data());
    EXPECT_EQ (model.packCutLow(), 0x80);
    EXPECT_EQ (packet[8], 0x01);
}

//==============================================================================
TEST (C6440Text, FaderNumbersAreTheHighByteLess23)
{
    // The number's high byte less 23, kept to eight bits: 5888 = 23 * 256 gives 0, while 5632 = 22
    // * 256 gives -1 and wraps to 255. Text without a number counts as 0 and so gives 256 - 23 =
    // 233. The live reply subtracts 22 instead and clamps rather than wraps.
    const std::pair<const char*, int> cases[] = { { "5888", 0 }, { "60672", 214 }, { "5632", 255 }, { "0", 233 },
                                                  { "", 233 }, { "abc", 233 }, { "6144", 1 } };
    C6440 model;

    for (auto [text, expected] : cases)
        EXPECT_EQ (model.textToByte (text), expected) << "'" << text << "'";
}

TEST (C6440Text, RecordNeedsAll257Fields)
{
    C6440 refused;
    // Field 1 is set so that a parser storing fields before it has checked their number would
    // leave a Solo behind.
    EXPECT_FALSE (refused.parseTextLine (textRecord ("6440M", 256, { { 1, "1" } })));
    EXPECT_EQ (refused.modelText, "");
    EXPECT_EQ (refused.role, 0);
    EXPECT_EQ (refused.channels[0].Solo, 0);

    // text after the last comma is no field
    C6440 stillRefused;
    // The same 256 closed fields with an open one behind them, which does not raise the count.
    EXPECT_FALSE (stillRefused.parseTextLine (textRecord ("6440M", 256) + "0"));

    C6440 accepted;
    EXPECT_TRUE (accepted.parseTextLine (textRecord ("6440M", 257, { { 1, "1" } })));
    EXPECT_EQ (accepted.modelText, "6440");
    EXPECT_EQ (accepted.channels[0].Solo, 1);
}

TEST (C6440Text, FieldZeroGivesModelAndRole)
{
    struct Case { const char* first; bool accepted; int role; };
    // The model number is the first four characters, and an upper-case M straight after it sets
    // the role; what follows the M is ignored. 6460M is refused but still leaves the role at 1, so
    // a caller must not use the role after a false result.
    const Case cases[] = { { "6440M", true, 1 }, { "6440", true, 0 }, { "6440S", true, 0 }, { "6440MX", true, 1 },
                           { "6440m", true, 0 }, { "6460M", false, 1 }, { "644", false, 0 }, { "", false, 0 } };

    for (auto& c : cases)
    {
        C6440 model;
        EXPECT_EQ (model.parseTextLine (textRecord (c.first, 257)), c.accepted) << c.first;
        EXPECT_EQ (model.role, c.role) << c.first;
        EXPECT_EQ (model.unitName, "");
    }

    C6440 none;
    // Without a comma no field is closed, so even a valid model number is refused.
    EXPECT_FALSE (none.parseTextLine ("6440M"));
}

TEST (C6440Text, FieldMap)
{
    // The runs of sixteen start at field 1 for Solo, 17 for Cut, 41 for Pfl, 57 for DO and 73 for
    // Level. So DO 9 is 57 + 8 = 65 and Level 16 is 73 + 15 = 88.
    std::map<int, juce::String> values { { 3, "1" },        // Solo 3
                                         { 32, "1" },       // Cut 16
                                         { 33, "1" },       // CutSoloIn
                                         { 41, "1" },       // Pfl 1
                                         { 65, "1" },       // DO 9
                                         { 73, "5888" },    // Level 1
                                         { 88, "60672" },   // Level 16
                                         { 89, "30720" },   // MainMixL (0x78 - 23)
                                         { 90, "6400" },    // MainMixR (0x19 - 23)
                                         { 2, "01" },       // not exactly "1"
                                         { 18, " 1" } };

    // Fields 34 to 40 lie between CutSoloIn and Pfl. Setting them shows that none of them leaks
    // into a flag.
    for (int unread = 34; unread <= 40; ++unread)
        values[unread] = "1";

    C6440 model;
    // 300 fields are accepted, so 257 is a minimum and not an exact count.
    ASSERT_TRUE (model.parseTextLine (textRecord ("6440M", 300, values)));

    EXPECT_EQ (channelsWith (model, &C6440Channel::Solo), std::vector<int> { 3 });
    EXPECT_EQ (channelsWith (model, &C6440Channel::Cut), std::vector<int> { 16 });
    EXPECT_EQ (channelsWith (model, &C6440Channel::Pfl), std::vector<int> { 1 });
    EXPECT_EQ (channelsWith (model, &C6440Channel::DO), std::vector<int> { 9 });
    EXPECT_EQ (model.CutSoloIn, 1);
    EXPECT_EQ (model.channels[0].Level, 0);
    EXPECT_EQ (model.channels[1].Level, 233);   // "0"
    EXPECT_EQ (model.channels[15].Level, 214);
    EXPECT_EQ (model.MainMixL, 97);
    EXPECT_EQ (model.MainMixR, 2);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (model.channels[(size_t) i].Channel, i + 1);
}

//==============================================================================
TEST (C6440Xml, SaveThenLoadGivesAnEqualModel)
{
    C6440 saved;
    fillDistinct (saved);
    // The name is set only to show that it is not saved: the loaded model has to come back with an
    // empty one.
    saved.unitName = "Desk A";

    // through the file's text, as a store is written and read back
    const auto text = snapshotOf (saved)->toString();
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);

    C6440 loaded;
    EXPECT_TRUE (loaded.loadFromXml (*parsed));
    expectSameSettings (saved, loaded);
    EXPECT_EQ (loaded.unitName, "");

    // A second round with the other role, so that a loader with a fixed role would fail.
    C6440 secondary;
    fillDistinct (secondary);
    secondary.role = Outboard::roleSecondary;
    C6440 loadedSecondary;
    loadedSecondary.loadFromXml (*snapshotOf (secondary));
    EXPECT_EQ (loadedSecondary.role, Outboard::roleSecondary);
}

TEST (C6440Xml, AttributeNamesAndOrder)
{
    C6440 model;
    fillDistinct (model);
    const auto snapshot = snapshotOf (model);

    // snapshotOf() puts the unit element first and the channel wrapper second, which the two index
    // lookups rely on.
    auto* unit = snapshot->getChildElement (0);
    EXPECT_EQ (attributeNames (*unit), juce::StringArray ({ "Model", "Master", "CutSoloIn", "MainMixL", "MainMixR" }));
    EXPECT_EQ (unit->getStringAttribute ("Master"), "1");
    EXPECT_EQ (unit->getStringAttribute ("MainMixL"), "201");

    auto* wrapper = snapshot->getChildElement (1);
    ASSERT_EQ (wrapper->getNumChildElements(), 16);
    auto* channel = wrapper->getChildElement (15);
    EXPECT_EQ (channel->getTagName(), "Channel6440");
    EXPECT_EQ (attributeNames (*channel), juce::StringArray ({ "Channel", "Cut", "Solo", "Pfl", "DO", "Level" }));
    EXPECT_EQ (channel->getStringAttribute ("Channel"), "16");
    EXPECT_EQ (channel->getStringAttribute ("Level"), juce::String (15 * 13 + 1));
}

TEST (C6440Xml, ChannelsFillInDocumentOrder)
{
    // written channel 16 first, with a stray element between them
    auto snapshot = juce::parseXML (R"(<VeskSnapshot>
        <channel6440>
          <Channel6440 Channel="16" Cut="1" Level="50"/>
          <Comment Cut="1"/>
          <Channel6440 Channel="15" Solo="yes" Level="300"/>
        </channel6440>
        <vesk6440 Model="6440" Master="1" CutSoloIn="true"/>
      </VeskSnapshot>)");
    ASSERT_NE (snapshot, nullptr);

    C6440 model;
    EXPECT_TRUE (model.loadFromXml (*snapshot));

    // Records are filled by position, not by the Channel attribute: the first channel element goes
    // to index 0 and brings its number 16 along. The Comment element is skipped without using up a
    // record, so the next channel lands at index 1.
    EXPECT_EQ (model.channels[0].Channel, 16);
    EXPECT_EQ (model.channels[0].Cut, 1);
    EXPECT_EQ (model.channels[0].Level, 50);
    EXPECT_EQ (model.channels[1].Channel, 15);
    EXPECT_EQ (model.channels[1].Solo, 1);
    EXPECT_EQ (model.channels[1].Level, 44);    // 300, low eight bits
    EXPECT_EQ (model.channels[2].Channel, 3);   // untouched
    // The unit element is found although it comes after the wrapper and its tag is in lower case.
    EXPECT_EQ (model.role, Outboard::rolePrimary);
    EXPECT_EQ (model.CutSoloIn, 1);
}

TEST (C6440Xml, MoreThanSixteenChannelElementsAreIgnored)
{
    auto snapshot = std::make_unique<juce::XmlElement> ("VeskSnapshot");
    auto* wrapper = snapshot->createNewChildElement ("Channel6440");

    // The 24 elements past the sixteenth have no record to go to and must not be written beyond
    // the array.
    for (int i = 1; i <= 40; ++i)
    {
        auto* element = wrapper->createNewChildElement ("Channel6440");
        element->setAttribute ("Channel", i);
        element->setAttribute ("Level", i);
    }

    C6440 model;
    EXPECT_TRUE (model.loadFromXml (*snapshot));
    // Still the level of the sixteenth element, so later ones neither replaced the last record nor
    // started again at the first.
    EXPECT_EQ (model.channels[15].Level, 16);
    EXPECT_EQ (model.channels[0].Level, 1);
}

TEST (C6440Xml, SecondWrapperStartsAgainAtChannelOneAndMissingAttributesClear)
{
    auto snapshot = juce::parseXML (R"(<VeskSnapshot>
        <Vesk6440 Model="6440" Master="1" CutSoloIn="1" MainMixL="10" MainMixR="20"/>
        <Channel6440><Channel6440 Channel="1" Level="10" Cut="1"/><Channel6440 Channel="2" Level="20"/></Channel6440>
        <Channel6440><Channel6440 Level="99"/></Channel6440>
        <Vesk6440 Model="6440"/>
      </VeskSnapshot>)");
    ASSERT_NE (snapshot, nullptr);

    C6440 model;
    EXPECT_TRUE (model.loadFromXml (*snapshot));

    // The second wrapper has one element, which replaces record 0 completely. Record 1 is not
    // reached and keeps the 20 from the first wrapper.
    EXPECT_EQ (model.channels[0].Level, 99);
    EXPECT_EQ (model.channels[0].Channel, 0);   // missing gives 0
    EXPECT_EQ (model.channels[0].Cut, 0);
    EXPECT_EQ (model.channels[1].Level, 20);
    // The last unit element has only Model, so the values of the first one do not survive: a
    // missing Master reads as secondary and the other settings as 0.
    EXPECT_EQ (model.role, Outboard::roleSecondary);
    EXPECT_EQ (model.CutSoloIn, 0);
    EXPECT_EQ (model.MainMixL, 0);

    // A snapshot without any 6440 element still counts as loaded, and the channels keep the
    // numbers they were constructed with.
    C6440 empty;
    EXPECT_TRUE (empty.loadFromXml (juce::XmlElement ("VeskSnapshot")));
    EXPECT_EQ (empty.channels[4].Channel, 5);
}

//==============================================================================
namespace
{
    /** A simulated fader unit on the primary 6440 slot, read by a Reader6440. */
    class C6440Rack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rack = std::make_shared<SimulatedRack>();
            // The rack owns the unit, and this pointer only borrows it for the tests to reach the
            // panel. It is valid as long as the rack lives.
            unit = dynamic_cast<Sim6440*> (&rack->addUnit (std::make_unique<Sim6440>()));
            // The simulated backend has to be in place before the HID layer is initialised and
            // before the reader opens its device.
            hid::setBackend (rack->createBackend());
            ASSERT_TRUE (hid::initHidApi().wasOk());

            reader = std::make_unique<Reader6440> (unit->getPath(), rack->enumerate(), "Reader6440");
            // Constructing the reader opens the slot. Checking that before the thread starts gives
            // a clear failure instead of a later timeout.
            ASSERT_TRUE (hid::isDeviceSlotOpen (hid::primary6440Slot));
            reader->startThread();
        }

        void TearDown() override
        {
            // The reader goes first, while the slots and the backend it uses still exist. The
            // backend is taken away last, after the HID layer has shut down.
            reader.reset();
            hid::closeAllDeviceSlots();
            hid::exitHidApi();
            hid::setBackend (nullptr);
        }

        /** Asks for a state and decodes it into model once it arrived. */
        bool requestAndDecode (C6440& model)
        {
            // The counter has to be read before the requests are queued. Read afterwards, it could
            // already include the reply, and the wait would then see no change.
            const int before = reader->getReplyCounter();
            reader->queuePrepareRequest();
            reader->queueStateRequest();

            // On a timeout the model is left untouched and false is returned, so callers check the
            // result before they look at the model.
            if (! waitUntil ([&] { return reader->getReplyCounter() != before; }, "a state report of the unit"))
                return false;

            const auto area = reader->getReplyData();
            // The window result is dropped on purpose of the return value: true means that a
            // report arrived, even if a fader in it had to be clamped.
            model.decodeReply (area.data());
            return true;
        }

        std::shared_ptr<SimulatedRack> rack;
        Sim6440* unit = nullptr;
        std::unique_ptr<Reader6440> reader;
    };
}

TEST_F (C6440Rack, ReportedPanelDecodes)
{
    // The panel is changed as a copy and handed back as a whole, so settings not named here keep
    // the unit's defaults.
    auto panel = unit->getPanel();
    panel.channels[0].fader = 22;
    panel.channels[6].fader = 122;
    panel.channels[15].fader = 250;     // past the window
    panel.channels[4].solo = true;
    panel.channels[11].postCut = true;
    panel.mainMixL = 236;
    panel.mainMixR = 100;
    unit->setPanel (panel);
    unit->setPrimary (false);

    C6440 model;
    ASSERT_TRUE (requestAndDecode (model));

    EXPECT_EQ (model.modelText, "6440");
    EXPECT_EQ (model.role, Outboard::roleSecondary);
    // Raw 22, 122 and 250 give 0, 100 and, clamped to 236 first, 214. Panel index 4 is channel 5,
    // and postCut on index 11 is reported as DO of channel 12.
    EXPECT_EQ (model.channels[0].Level, 0);
    EXPECT_EQ (model.channels[6].Level, 100);
    EXPECT_EQ (model.channels[15].Level, 214);
    EXPECT_EQ (model.MainMixL, 214);
    EXPECT_EQ (model.MainMixR, 78);
    EXPECT_EQ (channelsWith (model, &C6440Channel::Solo), std::vector<int> { 5 });
    EXPECT_EQ (channelsWith (model, &C6440Channel::DO), std::vector<int> { 12 });
}

TEST_F (C6440Rack, SentSettingsComeBackInTheNextReport)
{
    C6440 before;
    // A report from before the packets shows that no Cut was on, so the ones found later come from
    // what was sent.
    ASSERT_TRUE (requestAndDecode (before));
    EXPECT_EQ (before.role, Outboard::rolePrimary);
    EXPECT_TRUE (channelsWith (before, &C6440Channel::Cut).empty());

    C6440 stored;
    fillDistinct (stored);

    stored.encodeSwitchPacket (reader->commandBuffer);
    reader->queuePacket (unitprotocol::settingsPacketLength, reader->commandBuffer);
    // The second packet is built in the same buffer, which relies on the first one's bytes having
    // been taken by then. The count in byte 2 carries on from the first packet.
    stored.encodeDirectOutPacket (reader->commandBuffer);
    reader->queuePacket (unitprotocol::settingsPacketLength, reader->commandBuffer);

    C6440 live;
    // The state is requested after both packets have been queued, so that its report can show
    // their effect.
    ASSERT_TRUE (requestAndDecode (live));

    const Flag flags[] = { &C6440Channel::Cut, &C6440Channel::Solo, &C6440Channel::Pfl, &C6440Channel::DO };

    for (auto flag : flags)
        EXPECT_EQ (channelsWith (live, flag), channelsWith (stored, flag));

    EXPECT_EQ (live.CutSoloIn, 1);

    // faders are the unit's own: the packets leave them alone
    for (auto& channel : live.channels)
        EXPECT_EQ (channel.Level, 0);
}

TEST_F (C6440Rack, PacketsCutShortOrOfAnotherKindChangeNothing)
{
    C6440 stored;
    fillDistinct (stored);
    std::array<juce::uint8, 32> packet {};
    stored.encodeSwitchPacket (packet.data());

    // straight to the unit, past the HID layer's padding
    auto connection = hid::getBackend().open (unit->getPath());
    ASSERT_NE (connection, nullptr);
    auto state = hid::WriteState::notSent;
    // Ten bytes hold the Solo and Cut bytes in full but end before CutSoloIn in byte 10. A unit
    // that applied what it received would show some of them. The positive result only says that
    // the write went through, not that the unit accepted it.
    EXPECT_GT (connection->write (packet.data(), 10, 100, state), 0);

    std::array<juce::uint8, 32> routing {};
    stored.encodeDirectOutPacket (routing.data());
    routing[3] = 9;     // no sub-code the unit knows
    EXPECT_GT (connection->write (routing.data(), 19, 100, state), 0);

    // Encoding again puts the proper sub-code back in byte 3, so only the length is wrong in the
    // next write. Seven bytes include Pfl but end before the second DO byte.
    stored.encodeDirectOutPacket (routing.data());
    EXPECT_GT (connection->write (routing.data(), 7, 100, state), 0);
    // The direct connection is closed before the reader asks for the state.
    connection.reset();

    C6440 live;
    ASSERT_TRUE (requestAndDecode (live));
    EXPECT_TRUE (channelsWith (live, &C6440Channel::Cut).empty());
    EXPECT_TRUE (channelsWith (live, &C6440Channel::Solo).empty());
    EXPECT_TRUE (channelsWith (live, &C6440Channel::Pfl).empty());
    EXPECT_TRUE (channelsWith (live, &C6440Channel::DO).empty());
    EXPECT_EQ (live.CutSoloIn, 0);
}

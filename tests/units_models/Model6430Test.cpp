/*
 * Exercises C6430 on the routes by which settings enter and leave it: a unit's reply bytes, the
 * switch packet, the XML snapshot and the old text record. Helpers in the unnamed namespace build
 * a model with recognisable values, build an old record, and compare two models by index. The
 * plain tests feed hand-made bytes or text straight to the model. The Sim6430Loop tests at the end
 * run against a simulated unit behind a reader, so what the model encodes and decodes is checked
 * against the unit's own state.
 */
#include "ModelTestSupport.h"
#include "sim/Sim6430.h"
#include "units/C6430.h"
#include "units/Readers.h"

namespace
{
    // Compares name, model text, switches and pots. The role, reply tag and echo byte are left
    // out, so a difference there goes unreported.
    void expectSameSettings (const C6430& a, const C6430& b)
    {
        EXPECT_EQ (a.unitName, b.unitName);
        EXPECT_EQ (a.modelText, b.modelText);

        for (int i = 0; i < C6430::numSwitches; ++i)
            EXPECT_EQ (a.switchAt (i), b.switchAt (i)) << "switch " << i;

        for (int k = 0; k < C6430::numPots; ++k)
            EXPECT_EQ (a.potAt (k), b.potAt (k)) << "pot " << k;
    }

    /** Gives every pot a distinct value and sets every third switch. */
    void makeBusy (C6430& m, const std::string& name)
    {
        m.unitName = name;
        m.modelText = "6430";

        // The order must be that of potAt(), because the loop below gives entry k the value the
        // tests expect from potAt (k). The switch list follows switchAt() in the same way.
        juce::uint8* pots[] =
        {
            &m.CH1_InputTrim, &m.CH1_Hi_Pass, &m.CH1_LoPass, &m.CH1_LF_Hz, &m.CH1_LF_Gain, &m.CH1_LMF_Hz,
            &m.CH1_LMF_Gain, &m.CH1_LMF_Q, &m.CH1_HMF_kHz_Q, &m.CH1_HMF_kHz, &m.CH1_HMF_kHz_Gain, &m.CH1_HF_KHZ,
            &m.CH1_HF_Gain, &m.CH2_InputTrim, &m.CH2_Hi_Pass, &m.CH2_LoPass, &m.CH2_LF_Hz, &m.CH2_LF_Gain,
            &m.CH2_LMF_Hz, &m.CH2_LMF_Gain, &m.CH2_LMF_Q, &m.CH2_HMF_kHz_Q, &m.CH2_HMF_kHz, &m.CH2_HMF_kHz_Gain,
            &m.CH2_HF_KHZ, &m.CH2_HF_Gain
        };
        juce::uint8* switches[] =
        {
            &m.CH1_EQ_On, &m.CH1_Hi_Pass_On, &m.CH1_Lo_Pass_On, &m.CH1_Lf_Q_On, &m.CH1_LF_Shelf_On, &m.CH1_Hf_Q_On,
            &m.CH1_Hf_Shelf_On, &m.CH2_EQ_On, &m.CH2_Hi_Pass_On, &m.CH2_Lo_Pass_On, &m.CH2_Lf_Q_On,
            &m.CH2_LF_Shelf_On, &m.CH2_Hf_Q_On, &m.CH2_Hf_Shelf_On
        };

        // The values run from 30 to 30 + 7 * 25 = 205, so they stay distinct, fit a byte and lie
        // inside the 22 to 236 window of a live reply.
        for (int k = 0; k < C6430::numPots; ++k)
            *pots[k] = (juce::uint8) (30 + 7 * k);

        // Sets indices 0, 3, 6, 9 and 12. That is switches 0, 3 and 6 of channel 1 but 2 and 5 of
        // channel 2, so the channels differ and a copy between them shows.
        for (int i = 0; i < C6430::numSwitches; i += 3)
            *switches[i] = 1;
    }

    // Builds a record of n fields, counting field 0, which holds the model number with the unit
    // name directly behind it. With n = 257 the last index is 256.
    juce::StringArray oldRecordFields (int n, const juce::String& field0 = "6430Vocal EQ")
    {
        juce::StringArray fields;
        fields.add (field0);

        while (fields.size() < n)
            fields.add ("0");

        return fields;
    }
}

//==============================================================================
TEST (Model6430, ChannelSwitchBytesDecodeBitByBit)
{
    // channel byte -> EQ_On, Hi_Pass_On, Lo_Pass_On, Lf_Q_On, LF_Shelf_On, Hf_Q_On, Hf_Shelf_On
    const struct { int bits; std::array<int, 7> switches; } cases[] =
    {
        { 0x41, { 1, 1, 0, 0, 0, 0, 0 } },
        { 0x80, { 0, 0, 0, 0, 0, 0, 0 } },      // bit 7 is not read
        { 0x01, { 0, 1, 0, 0, 0, 0, 0 } }, { 0x02, { 0, 0, 1, 0, 0, 0, 0 } },
        { 0x04, { 0, 0, 0, 1, 0, 0, 0 } }, { 0x08, { 0, 0, 0, 0, 1, 0, 0 } },
        { 0x10, { 0, 0, 0, 0, 0, 1, 0 } }, { 0x20, { 0, 0, 0, 0, 0, 0, 1 } },
        { 0x7f, { 1, 1, 1, 1, 1, 1, 1 } },
    };

    for (auto& c : cases)
        for (int channel = 0; channel < 2; ++channel)
        {
            // A new model for each case keeps switches of an earlier case from hiding a missed
            // bit. Reply byte 3 belongs to channel 1 and byte 4 to channel 2; 4 - channel picks
            // the other one.
            C6430 m;
            m.decodeReply (ReplyBytes().set (3 + channel, c.bits).set (4 - channel, 0).data());

            for (int i = 0; i < 7; ++i)
            {
                // EQ_On comes first in the index but sits in bit 6, while switch i from 1 to 6
                // sits in bit i - 1. So 0x41 sets switches 0 and 1.
                EXPECT_EQ (m.switchAt (channel * 7 + i), c.switches[(size_t) i]) << "bits " << c.bits << " channel " << channel;
                EXPECT_EQ (m.switchAt ((1 - channel) * 7 + i), 0) << "other channel";
            }

            // the same layout goes back to the unit
            FilledBuffer packet (0);
            // In the packet the channel bytes are 6 and 7. The mask is needed because bit 7 was
            // dropped in decoding, so 0x80 goes back as 0.
            m.encodeSwitchPacket (packet.data());
            EXPECT_EQ (packet[6 + channel], c.bits & 0x7f);
            EXPECT_EQ (packet[7 - channel], 0);
        }
}

TEST (Model6430, DecodeTakesTheFirstByteOfEachPotPairThroughTheWindow)
{
    ReplyBytes reply;
    // The tag is the upper half of byte 1, so 0xa7 gives 0x0a. The lower half must not turn up in
    // echoByte.
    reply.set (1, 0xa7);
    for (int k = 0; k < C6430::numPots; ++k)
        reply.set (6 + 2 * k, 40 + 7 * k).set (7 + 2 * k, 0xff);

    C6430 m;
    EXPECT_TRUE (m.decodeReply (reply.data()));
    EXPECT_EQ (m.modelText, "6430");
    EXPECT_EQ (m.role, Outboard::roleSingle);
    EXPECT_EQ (m.replyTag, 0x0a);
    EXPECT_EQ (m.echoByte, 0);

    for (int k = 0; k < C6430::numPots; ++k)
        EXPECT_EQ (m.potAt (k), 40 + 7 * k) << k;

    // a pair 0x80, 0x10 is 128; a pair 0x10, 0x80 is 16, clamped to 22
    reply.set (6, 0x80).set (7, 0x10).set (8, 0x10).set (9, 0x80);
    // False reports that a pot had to be clamped, not that the reply was refused: both pots below
    // still take their new values.
    EXPECT_FALSE (m.decodeReply (reply.data()));
    EXPECT_EQ (m.CH1_InputTrim, 128);
    EXPECT_EQ (m.CH1_Hi_Pass, 22);
}

TEST (Model6430, SmoothingMovesFiveSixthsOfTheWayToTheReading)
{
    C6430 m;
    m.CH2_HF_Gain = 100;
    m.enableSmoothing();

    ReplyBytes reply;
    for (int k = 0; k < C6430::numPots; ++k)
        reply.set (6 + 2 * k, 100);
    // Index 25 is CH2_HF_Gain, the last pot.
    reply.set (6 + 2 * 25, 160);

    m.decodeReply (reply.data());
    // (100 + 5 * 160) / 6 = 150, and the next reply gives (150 + 5 * 160) / 6 = 158 with the
    // fraction dropped. The second step starts from the stored result of the first.
    EXPECT_EQ (m.CH2_HF_Gain, 150);
    m.decodeReply (reply.data());
    EXPECT_EQ (m.CH2_HF_Gain, 158);

    m.disableSmoothing();
    m.decodeReply (reply.data());
    EXPECT_EQ (m.CH2_HF_Gain, 160);
}

TEST (Model6430, SettingsPacketLayout)
{
    C6430 m;
    m.CH1_EQ_On = m.CH1_Hf_Shelf_On = 1;
    m.CH2_Lo_Pass_On = 1;

    FilledBuffer packet (0xaa);
    // Byte 2 is a running count that the encoder raises in the caller's buffer, so 0x0f becomes
    // 0x10. The buffer has to keep its content between packets for the count to go on.
    packet.bytes[2] = 0x0f;
    m.encodeSwitchPacket (packet.data());

    // Byte 0 stays as the caller left it. Byte 6 is 0x60, EQ in bit 6 plus the HF shelf in bit 5,
    // and byte 7 is 0x02 for the channel 2 low-pass.
    const int expected[] = { 0xaa, 0x01, 0x10, 0, 0, 0, 0x60, 0x02, 0, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (packet[i], expected[i]) << i;

    for (int i = 14; i < PacketReader::commandBufferSize; ++i)
        EXPECT_EQ (packet[i], 0xaa) << i;

    // The count is one byte wide and wraps from 255 to 0.
    packet.bytes[2] = 255;
    m.encodeSwitchPacket (packet.data());
    EXPECT_EQ (packet[2], 0);
}

TEST (Model6430, IndexHelpersAndChannelCopies)
{
    C6430 m;
    makeBusy (m, "EQ");

    // Channel 2 starts at pot 13 and switch 7, so pot 14 is its second pot.
    EXPECT_EQ (m.potAt (14), m.CH2_Hi_Pass);
    EXPECT_EQ (m.potAt (15), m.CH2_LoPass);
    EXPECT_EQ (m.potAt (8), m.CH1_HMF_kHz_Q);
    EXPECT_EQ (m.switchAt (6), m.CH1_Hf_Shelf_On);
    EXPECT_EQ (m.switchAt (7), m.CH2_EQ_On);

    // An index outside the range reads as 0. No pot of this model is below 30, so a 0 cannot come
    // from a real pot.
    for (int i : { -1, 26, 1000 })
        EXPECT_EQ (m.potAt (i), 0) << i;
    for (int i : { -1, 14, 1000 })
        EXPECT_EQ (m.switchAt (i), 0) << i;

    m.copyCh1SettingsToCh2();
    for (int k = 0; k < 13; ++k) EXPECT_EQ (m.potAt (k + 13), m.potAt (k)) << k;
    for (int k = 0; k < 7; ++k)  EXPECT_EQ (m.switchAt (k + 7), m.switchAt (k)) << k;
    EXPECT_EQ (m.potAt (0), 30);    // the source is left alone

    // The opposite copy needs a fresh model, since channel 2 of the first one has been
    // overwritten. Pot 0 then takes the value of pot 13, 30 + 7 * 13 = 121.
    C6430 other;
    makeBusy (other, "EQ");
    other.copyCh2SettingsToCh1();
    for (int k = 0; k < 13; ++k) EXPECT_EQ (other.potAt (k), 30 + 7 * (k + 13)) << k;
    for (int k = 0; k < 7; ++k)  EXPECT_EQ (other.switchAt (k), other.switchAt (k + 7)) << k;
}

//==============================================================================
TEST (Model6430, SavedElementReloadsAsAnEqualModel)
{
    C6430 saved;
    makeBusy (saved, "Mix Bus");
    auto element = std::make_unique<juce::XmlElement> ("Vesk6430");
    saved.saveToXml (*element);

    // The comparison is sensitive to order. LoPass is written before Hi_Pass, the reverse of their
    // pot indices, so this list cannot be derived from potAt().
    juce::StringArray expected { "Model", "Name" };
    for (auto* prefix : { "CH1_", "CH2_" })
        for (auto* name : { "EQ_On", "Hi_Pass_On", "Lo_Pass_On", "Lf_Q_On", "LF_Shelf_On", "Hf_Q_On", "Hf_Shelf_On",
                            "InputTrim", "LoPass", "Hi_Pass", "LF_Hz", "LF_Gain", "LMF_Hz", "LMF_Gain", "LMF_Q",
                            "HMF_kHz_Q", "HMF_kHz", "HMF_kHz_Gain", "HF_KHZ", "HF_Gain" })
            expected.add (juce::String (prefix) + name);

    EXPECT_EQ (attributeNamesOf (*element), expected);
    EXPECT_EQ (element->getStringAttribute ("CH1_Hi_Pass"), juce::String (saved.CH1_Hi_Pass));
    EXPECT_FALSE (element->hasAttribute ("Master"));

    // The element is moved into the snapshot here, so the checks on it have to come first.
    auto reparsed = juce::parseXML (snapshotWith (std::move (element))->toString());
    ASSERT_NE (reparsed, nullptr);

    C6430 loaded;
    EXPECT_TRUE (loaded.loadFromXml (*reparsed));
    expectSameSettings (loaded, saved);
}

TEST (Model6430, LoadingNeverFailsAndTheLastOwnElementWins)
{
    C6430 m;
    makeBusy (m, "kept");
    // A snapshot without an element of this model still loads with true and leaves the settings as
    // they were.
    EXPECT_TRUE (m.loadFromXml (juce::XmlElement ("VeskSnapshot")));
    EXPECT_EQ (m.unitName, "kept");

    juce::XmlElement two ("VeskSnapshot");
    // The two tags differ in case and both match. The second element replaces the whole state, so
    // the 99 set here is gone afterwards.
    two.createNewChildElement ("Vesk6430")->setAttribute ("CH2_HF_Gain", 99);
    auto* second = two.createNewChildElement ("vesk6430");
    second->setAttribute ("CH1_EQ_On", "true");
    // Numbers keep their low eight bits, so -1 is stored as 255.
    second->setAttribute ("CH1_LoPass", "-1");

    EXPECT_TRUE (m.loadFromXml (two));
    EXPECT_EQ (m.CH2_HF_Gain, 0);       // missing in the element read last
    EXPECT_EQ (m.CH1_EQ_On, 1);
    EXPECT_EQ (m.CH1_LoPass, 255);
    EXPECT_EQ (m.unitName, "");
}

//==============================================================================
TEST (Model6430, OldRecordIsReadAtItsMinimumFieldCountAndRefusedOneShort)
{
    C6430 m;
    EXPECT_FALSE (m.parseTextLine (textRecord (oldRecordFields (256))));
    // A refused record must leave the model as it was constructed.
    expectSameSettings (m, C6430());

    EXPECT_TRUE (m.parseTextLine (textRecord (oldRecordFields (257))));
    EXPECT_EQ (m.modelText, "6430");
    EXPECT_EQ (m.unitName, "Vocal EQ");
}

TEST (Model6430, OldRecordOfAnotherModelOrWithoutModelNumberIsRefused)
{
    // The records have 260 fields, more than the minimum, so only field 0 can be the cause of the
    // refusal.
    for (auto* field0 : { "643", "", "6420Vocal", "6460M" })
    {
        C6430 m;
        EXPECT_FALSE (m.parseTextLine (textRecord (oldRecordFields (260, field0)))) << field0;
        expectSameSettings (m, C6430());
    }

    C6430 named;
    named.unitName = "keeps";
    EXPECT_TRUE (named.parseTextLine (textRecord (oldRecordFields (257, "6430"))));
    EXPECT_EQ (named.unitName, "keeps");     // a bare model number carries no name
}

TEST (Model6430, OldRecordFieldMap)
{
    auto fields = oldRecordFields (257);

    // fields 2 to 8 and 10 to 16: EQ, HF shelf, HF Q, LF shelf, LF Q, low-pass, high-pass
    const int switchIndexOfField[] = { 0, 6, 5, 4, 3, 2, 1 };
    fields.set (1, "1");
    fields.set (9, "1");        // not read
    fields.set (2, "1");        // CH1 EQ
    fields.set (7, "1");        // CH1 low-pass
    fields.set (11, "1");       // CH2 HF shelf
    fields.set (16, "1");       // CH2 high-pass
    fields.set (13, " 1");      // not exactly "1"
    fields.set (17, "32768");   // pot 0: 128
    fields.set (42, "61183");   // pot 25: 238, not windowed
    fields.set (43, "25600");   // not read

    C6430 m;
    ASSERT_TRUE (m.parseTextLine (textRecord (fields)));

    // Channel 2 repeats the layout eight fields later. Field 11 is i = 1 there, which maps to
    // switch 6 and so to index 7 + 6 = 13, the HF shelf.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 7; ++i)
        {
            const int field = (channel == 0 ? 2 : 10) + i;
            const bool on = fields[field] == "1";
            EXPECT_EQ (m.switchAt (channel * 7 + switchIndexOfField[i]), on ? 1 : 0) << "field " << field;
        }

    // A pot is the high byte of its number: 32768 / 256 = 128, and 61183 = 238 * 256 + 255 gives
    // 238. The text route applies no window, so "0" stays 0 and is not raised to 22.
    EXPECT_EQ (m.potAt (0), 128);
    EXPECT_EQ (m.potAt (25), 238);
    EXPECT_EQ (m.potAt (1), 0);
}

//==============================================================================
using Sim6430Loop = SimRackTest;

TEST_F (Sim6430Loop, SwitchesSentToTheUnitComeBackInItsNextReport)
{
    auto& unit = addUnitWithReader<Reader6430> (std::make_unique<Sim6430>());

    // The three passes send different patterns to the same unit. After the first, channel 1 has
    // switches 0, 3 and 6 on; the second pass needs them off and 2 and 5 on, so clearing is tested
    // as well as setting.
    for (int first = 0; first < 3; ++first)
    {
        C6430 stored;
        makeBusy (stored, "");
        if (first == 1) stored.copyCh2SettingsToCh1();
        if (first == 2) stored.copyCh1SettingsToCh2();

        stored.encodeSwitchPacket (reader->commandBuffer);
        const auto reply = sendThenReadState (unitprotocol::commandPacketLength);

        C6430 live;
        live.decodeReply (reply.data());

        for (int i = 0; i < C6430::numSwitches; ++i)
        {
            // Looking into the unit as well as at its report tells a fault in the packet from a
            // fault in the decoding.
            EXPECT_EQ (unit.getSwitch (i), stored.switchAt (i) != 0) << "unit switch " << i;
            EXPECT_EQ (live.switchAt (i), stored.switchAt (i)) << "reported switch " << i;
        }
    }
}

TEST_F (Sim6430Loop, PotsSetOnTheUnitDecodeInReportOrder)
{
    auto& unit = addUnitWithReader<Reader6430> (std::make_unique<Sim6430>());

    for (int k = 0; k < C6430::numPots; ++k)
        unit.setPot (k, (juce::uint8) (22 + 8 * k));
    // Replaces the 222 the loop gave the last pot. The clamp to 236 makes decodeReply() return
    // false, while the other 25 pots decode as set.
    unit.setPot (25, 250);      // beyond the window

    C6430 live;
    EXPECT_FALSE (live.decodeReply (readState().data()));

    for (int k = 0; k < 25; ++k)
        EXPECT_EQ (live.potAt (k), 22 + 8 * k) << k;
    EXPECT_EQ (live.potAt (25), 236);
}

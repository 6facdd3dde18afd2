/*
 * Checks C6420 on the four ways its settings travel: out of the unit's report, into a settings
 * packet, through XML, and in from an old text record. Two tables drive many of the loops: one
 * ties switches to a byte and bit, the other lists the pots in packet order, which is how potAt
 * counts them and not how the fields are ordered. After a refused load the model is compared with
 * a new one, to show that nothing was half loaded. The last tests go through a simulated unit,
 * which covers encoder, unit and decoder together.
 */
#include "ModelTestSupport.h"
#include "sim/Sim6420.h"
#include "units/C6420.h"
#include "units/Readers.h"

namespace
{
    using Field = juce::uint8 C6420::*;

    // The unit's switch layout: state payload bytes 3, 4, 5 = packet bytes 6, 7, 8.
    struct SwitchBit { int byte; int bit; Field field; };

    // The byte counts from 0 within the group of three. HP_Filter_ON is { 0, 5 }, so it is mask
    // 0x20 in payload byte 3 and in packet byte 6. Bit 2 of the first and third bytes is missing
    // because it carries no switch.
    const SwitchBit switchLayout[] =
    {
        { 0, 0, &C6420::Pad_20dB_ON },      { 0, 1, &C6420::v48_Volts_ON },       { 0, 3, &C6420::Phase_ON },
        { 0, 4, &C6420::FilterToSideChain_ON }, { 0, 5, &C6420::HP_Filter_ON },   { 0, 6, &C6420::LP_Filter_ON },
        { 0, 7, &C6420::Expander_ON },
        { 1, 0, &C6420::HardKnee_ON },      { 1, 1, &C6420::Threshold_Key_ON },   { 1, 2, &C6420::Threshold_Link_ON },
        { 1, 3, &C6420::Fast_Range_ON },    { 1, 4, &C6420::Fast_Ratio_ON },      { 1, 5, &C6420::Inv_Release_ON },
        { 1, 6, &C6420::Auto_Release_ON },  { 1, 7, &C6420::Dynamics_ON },
        { 2, 0, &C6420::EQ_ON },            { 2, 1, &C6420::EQ_To_SideChain_ON }, { 2, 3, &C6420::LF_HIQ_ON },
        { 2, 4, &C6420::LF_GainShelf_ON },  { 2, 5, &C6420::HF_HIQ_ON },          { 2, 6, &C6420::HF_GainShelf_ON },
        { 2, 7, &C6420::Insert_ON },
    };

    // Pots by packet order.
    const Field potsInPacketOrder[] =
    {
        &C6420::IpGain, &C6420::HPF, &C6420::LPF, &C6420::GainMakeUp, &C6420::GateThreshold, &C6420::Ratio,
        &C6420::GateRelease, &C6420::Hyst, &C6420::CompThreshold, &C6420::Range, &C6420::CompRelease,
        &C6420::LFHz, &C6420::LFGain, &C6420::LMFHz, &C6420::LMGain, &C6420::LMQ, &C6420::HMFHz,
        &C6420::HMFGain, &C6420::HMQ, &C6420::HFHz, &C6420::HFGain, &C6420::Level
    };

    // Puts the selector in one fixed order, so that a single comparison catches both a missing
    // input and a second one left on.
    std::array<int, 4> inputBytes (const C6420& m)
    {
        return { m.IP_Line, m.IP_Mic, m.IP_DI, m.digitalInput };
    }

    void expectSameSettings (const C6420& a, const C6420& b)
    {
        EXPECT_EQ (a.unitName, b.unitName);
        EXPECT_EQ (a.modelText, b.modelText);
        EXPECT_EQ (inputBytes (a), inputBytes (b));
        EXPECT_EQ (a.Input_to_Meter_ON, b.Input_to_Meter_ON);
        EXPECT_EQ (a.Proc_Ord_1, b.Proc_Ord_1);
        EXPECT_EQ (a.Proc_Ord_2, b.Proc_Ord_2);
        EXPECT_EQ (a.Proc_Ord_3, b.Proc_Ord_3);

        for (auto& s : switchLayout)
            EXPECT_EQ (a.*s.field, b.*s.field) << "switch byte " << s.byte << " bit " << s.bit;

        for (int k = 0; k < C6420::numPots; ++k)
            EXPECT_EQ (a.potAt (k), b.potAt (k)) << "pot " << k;
    }

    /** Gives every setting a value distinct from a new model's. */
    void makeBusy (C6420& m)
    {
        m.unitName = "Kick In";
        m.modelText = "6420";
        m.setInputDI();
        m.Input_to_Meter_ON = 1;
        m.Proc_Ord_1 = 5; m.Proc_Ord_2 = 3; m.Proc_Ord_3 = 4;

        // Turns on every second entry of the table, so a mix-up of two neighbours shows.
        for (size_t i = 0; i < std::size (switchLayout); i += 2)
            m.*switchLayout[i].field = 1;

        for (int k = 0; k < C6420::numPots; ++k)
            m.*potsInPacketOrder[k] = (juce::uint8) (200 - 3 * k);
    }

    /** An old text record of n fields: the model number and name, then "0". */
    juce::StringArray oldRecordFields (int n, const juce::String& field0 = "6420Snare")
    {
        juce::StringArray fields;
        fields.add (field0);

        while (fields.size() < n)
            fields.add ("0");

        return fields;
    }
}

//==============================================================================
TEST (Model6420, NewModelHasDistinctPotsAndNoInput)
{
    const C6420 m;
    EXPECT_EQ (m.IpGain, 22);
    EXPECT_EQ (m.CompThreshold, 26);
    EXPECT_EQ (m.GateThreshold, 30);
    EXPECT_EQ (m.Level, 43);
    EXPECT_EQ (m.potAt (4), 30);       // packet order differs from field order
    EXPECT_EQ (m.potAt (8), 26);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ (inputBytes (m), (std::array<int, 4> { 0, 0, 0, 0 }));
}

TEST (Model6420, EachReportedSwitchBitReachesItsOwnSwitch)
{
    for (auto& s : switchLayout)
    {
        C6420 m;
        m.decodeReply (ReplyBytes().set (3 + s.byte, 1 << s.bit).data());

        // Entries are told apart by address. With one bit set in the reply, one switch has to be 1
        // and the other 21 have to be 0.
        for (auto& other : switchLayout)
            EXPECT_EQ (m.*other.field, &other == &s ? 1 : 0)
                << "byte " << s.byte << " bit " << s.bit << " -> byte " << other.byte << " bit " << other.bit;
    }

    // the bits that carry no switch are ignored
    C6420 m;
    m.decodeReply (ReplyBytes().set (3, 0x04).set (5, 0x04).data());
    for (auto& s : switchLayout)
        EXPECT_EQ (m.*s.field, 0);
}

TEST (Model6420, ReportGivesInputMeterOrderAndPots)
{
    const struct { int inputByte; std::array<int, 4> input; } inputs[] =
    {
        { 0x00, { 1, 0, 0, 0 } }, { 0x01, { 0, 1, 0, 0 } }, { 0x02, { 0, 0, 1, 0 } },
        { 0x03, { 0, 0, 0, 1 } }, { 0x07, { 0, 0, 0, 1 } }, { 0xfd, { 0, 1, 0, 0 } },
    };

    // The low two bits of byte 12 choose the input: 0x07 & 3 is 3, digital, and 0xfd & 3 is 1,
    // mic. A decoded model therefore has exactly one input selected, unlike a new one.
    for (auto& c : inputs)
    {
        C6420 m;
        m.decodeReply (ReplyBytes().set (12, c.inputByte).data());
        EXPECT_EQ (inputBytes (m), c.input) << "input byte " << c.inputByte;
    }

    ReplyBytes reply;
    reply.set (6, 0x03).set (13, 4).set (14, 5).set (15, 3);

    // Pot k is the second byte of its pair, 17 + 2 * k, so the last pot, 21, is in byte 59. The
    // 0xff would show up if the wrong half were read.
    for (int k = 0; k < C6420::numPots; ++k)
        reply.set (16 + 2 * k, 0xff).set (17 + 2 * k, 30 + k);     // the first byte of each pair is not read

    C6420 m;
    EXPECT_TRUE (m.decodeReply (reply.data()));
    EXPECT_EQ (m.Input_to_Meter_ON, 1);
    EXPECT_EQ (m.Proc_Ord_1, 4);
    EXPECT_EQ (m.Proc_Ord_2, 5);
    EXPECT_EQ (m.Proc_Ord_3, 3);

    for (int k = 0; k < C6420::numPots; ++k)
        EXPECT_EQ (m.potAt (k), 30 + k) << k;

    // This is byte 59, the Level pot. A reading above the window is cut to 236 and makes the
    // result false, but the model is still updated.
    reply.set (17 + 2 * 21, 240);
    EXPECT_FALSE (m.decodeReply (reply.data()));
    EXPECT_EQ (m.Level, 236);
    EXPECT_EQ (m.potAt (20), 50);      // the other pots are still taken
}

TEST (Model6420, PoweredUntilNineOfThePotReadingsAreFF)
{
    const struct { int readingsAtFF; bool powered; } cases[] = { { 0, true }, { 8, true }, { 9, false }, { 33, false } };

    for (auto& c : cases)
    {
        ReplyBytes reply;
        // Fills from byte 81 downwards. Nine readings reach 81 - 2 * 8 = 65, still above the last
        // decoded pot in byte 59, so the count takes in readings that potAt does not show. All 33
        // reach down to byte 17.
        for (int i = 0; i < c.readingsAtFF; ++i)
            reply.set (81 - 2 * i, 0xff);

        for (int i = 16; i <= 82; i += 2)
            reply.set (i, 0xff);       // even bytes are no pot readings

        EXPECT_EQ (C6420().isPowered (reply.data()), c.powered) << c.readingsAtFF;
    }
}

TEST (Model6420, IndexHelpers)
{
    C6420 m;
    m.Pad_20dB_ON = m.Phase_ON = m.Insert_ON = m.EQ_To_SideChain_ON = 1;
    m.LP_Filter_ON = 1;     // no index shows it

    const bool expected[] = { true, false, true, false, false, true, false, false, true, false };

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (m.switchAt (i), expected[i]) << i;

    m.Dynamics_ON = m.EQ_ON = 1;
    EXPECT_TRUE (m.switchAt (4));
    EXPECT_TRUE (m.switchAt (7));

    for (int i : { -1, 9, 99 })
        EXPECT_FALSE (m.switchAt (i)) << i;

    // Out of range gives 255 here, whereas the C3190 helper gives 0.
    for (int k : { -1, 22, 255 })
        EXPECT_EQ (m.potAt (k), 255) << k;
}

//==============================================================================
TEST (Model6420, SettingsPacketLayout)
{
    C6420 m;
    m.Pad_20dB_ON = m.Expander_ON = 1;                 // A = 0x81
    m.Threshold_Link_ON = m.Dynamics_ON = 1;           // B = 0x84
    m.EQ_ON = m.HF_GainShelf_ON = 1;                   // C = 0x41
    m.Input_to_Meter_ON = 1;
    m.Proc_Ord_1 = 3; m.Proc_Ord_2 = 5; m.Proc_Ord_3 = 4;
    m.setInputMic();

    FilledBuffer packet (0x55);
    // The encoder has to replace this with 1. Unlike the C3190 encoder it does not count on from
    // the buffer's number, and it also writes a 0 into byte 0.
    packet.bytes[2] = 0x30;     // a running sequence number in the reader's buffer
    m.encodeSwitchPacket (packet.data());

    // After the three switch bytes in 6 to 8 come the meter flag, the input code (1 for mic), the
    // order 3, 5, 4 and five zeros up to byte 18. Bits add up within a switch byte: A is
    // Pad_20dB_ON, 0x01, plus Expander_ON, 0x80.
    const int expected[] = { 0, 1, 1, 0xcd, 0xcd, 0xcd, 0x81, 0x84, 0x41, 1, 1, 3, 5, 4, 0, 0, 0, 0, 0 };

    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (packet[i], expected[i]) << i;

    for (int i = 19; i < PacketReader::commandBufferSize; ++i)
        EXPECT_EQ (packet[i], 0x55) << i;
}

TEST (Model6420, SettingsPacketInputCode)
{
    // Digital has no code of its own in the packet and goes out as 0, the same as line. The report
    // does tell them apart, with 3 for digital.
    const struct { void (C6420::*select)(); int code; } cases[] =
    {
        { &C6420::setInputLine, 0 }, { &C6420::setInputMic, 1 }, { &C6420::setInputDI, 2 }, { &C6420::setInputDig, 0 },
    };

    for (auto& c : cases)
    {
        C6420 m;
        (m.*c.select)();
        FilledBuffer packet (0);
        m.encodeSwitchPacket (packet.data());
        EXPECT_EQ (packet[10], c.code);
    }
}

//==============================================================================
TEST (Model6420, SavedElementReloadsAsAnEqualModel)
{
    C6420 saved;
    makeBusy (saved);
    auto element = std::make_unique<juce::XmlElement> ("Vesk6420");
    saved.saveToXml (*element);

    // The attributes follow neither the switch bits nor the packet order of the pots. Pad-20dB_ON
    // has a hyphen that the field name lacks, and digital input has no attribute.
    EXPECT_EQ (attributeNamesOf (*element).joinIntoString (" "),
               "Model Name Pad-20dB_ON v48_Volts_ON Phase_ON FilterToSideChain_ON LP_Filter_ON HP_Filter_ON "
               "IP_Line IP_Mic IP_DI HardKnee_ON Expander_ON Threshold_Key_ON Threshold_Link_ON Fast_Range_ON "
               "Fast_Ratio_ON LF_GainShelf_ON HF_GainShelf_ON Inv_Release_ON Auto_Release_ON LF_HIQ_ON HF_HIQ_ON "
               "EQ_To_SideChain_ON Input_to_Meter_ON Dynamics_ON EQ_ON Insert_ON IpGain HPF LPF GainMakeUp "
               "CompThreshold Ratio CompRelease Hyst GateThreshold Range GateRelease LFHz LFGain LMFHz LMGain LMQ "
               "HMFHz HMFGain HMQ HFHz HFGain Level Proc_Ord_1 Proc_Ord_2 Proc_Ord_3");

    auto reparsed = juce::parseXML (snapshotWith (std::move (element))->toString());
    ASSERT_NE (reparsed, nullptr);

    C6420 loaded;
    EXPECT_TRUE (loaded.loadFromXml (*reparsed));
    expectSameSettings (loaded, saved);
}

TEST (Model6420, DigitalInputIsStoredAsNoInputAndLoadsBack)
{
    C6420 saved;
    saved.setInputDig();
    auto element = std::make_unique<juce::XmlElement> ("Vesk6420");
    saved.saveToXml (*element);

    for (auto* name : { "IP_Line", "IP_Mic", "IP_DI" })
        EXPECT_EQ (element->getStringAttribute (name), "0") << name;

    C6420 loaded;
    // Starts from another input, so the digital result has to come from the load, which must also
    // clear mic.
    loaded.setInputMic();
    ASSERT_TRUE (loaded.loadFromXml (*snapshotWith (std::move (element))));
    EXPECT_EQ (inputBytes (loaded), (std::array<int, 4> { 0, 0, 0, 1 }));
}

TEST (Model6420, StoredInputIsTheFirstThatReadsTrue)
{
    auto element = std::make_unique<juce::XmlElement> ("vesk6420");      // tag case does not matter
    // Inputs are tried in the order line, mic, DI. The first reads false and the second true, so
    // mic wins and DI is not taken as well.
    element->setAttribute ("IP_Line", "no");
    element->setAttribute ("IP_Mic", "Yes");
    element->setAttribute ("IP_DI", "1");
    element->setAttribute ("IpGain", "300");

    C6420 m;
    ASSERT_TRUE (m.loadFromXml (*snapshotWith (std::move (element))));
    EXPECT_EQ (inputBytes (m), (std::array<int, 4> { 0, 1, 0, 0 }));
    // The low 8 bits are kept, 300 - 256 = 44. The window of a report would have given 236.
    EXPECT_EQ (m.IpGain, 44);      // not windowed
    EXPECT_EQ (m.HPF, 0);          // missing
}

TEST (Model6420, SnapshotWithoutOwnElementIsRefusedAndTheLastOwnElementWins)
{
    juce::XmlElement other ("VeskSnapshot");
    other.createNewChildElement ("Vesk6430");

    C6420 m;
    // Unlike C3190, a snapshot with no element of this unit counts as a failure.
    EXPECT_FALSE (m.loadFromXml (other));
    expectSameSettings (m, C6420());

    juce::XmlElement two ("VeskSnapshot");
    two.createNewChildElement ("Vesk6420")->setAttribute ("Level", 100);
    two.createNewChildElement ("VESK6420")->setAttribute ("Level", 120);
    EXPECT_TRUE (m.loadFromXml (two));
    EXPECT_EQ (m.Level, 120);
}

//==============================================================================
TEST (Model6420, OldRecordIsReadAtItsMinimumFieldCountAndRefusedOneShort)
{
    C6420 m;
    // The highest field read is 71, so 72 fields are the least that hold it. The count has to be
    // tested before anything is stored, or the comparison below would fail.
    EXPECT_FALSE (m.parseTextLine (textRecord (oldRecordFields (71))));
    expectSameSettings (m, C6420());

    // Field 0 holds two things: the model number in its first four characters and the unit name in
    // the rest, so 6420Snare gives 6420 and Snare.
    EXPECT_TRUE (m.parseTextLine (textRecord (oldRecordFields (72))));
    EXPECT_EQ (m.modelText, "6420");
    EXPECT_EQ (m.unitName, "Snare");
    EXPECT_EQ (m.Level, 0);
}

TEST (Model6420, OldRecordOfAnotherModelOrWithoutModelNumberIsRefused)
{
    // With 80 fields the count is high enough, so these refusals come from field 0 alone.
    for (auto* field0 : { "642", "", "6430Snare", "6440M" })
    {
        C6420 m;
        EXPECT_FALSE (m.parseTextLine (textRecord (oldRecordFields (80, field0)))) << field0;
        expectSameSettings (m, C6420());
    }
}

TEST (Model6420, OldRecordFieldMap)
{
    auto fields = oldRecordFields (72, "6420");

    // switch fields: nonzero is on
    const struct { int field; Field switchField; } switches[] =
    {
        { 1, &C6420::Pad_20dB_ON }, { 2, &C6420::v48_Volts_ON }, { 4, &C6420::Phase_ON },
        { 5, &C6420::FilterToSideChain_ON }, { 6, &C6420::HP_Filter_ON }, { 7, &C6420::LP_Filter_ON },
        { 8, &C6420::Expander_ON }, { 9, &C6420::HardKnee_ON }, { 16, &C6420::Dynamics_ON },
        { 17, &C6420::EQ_ON }, { 18, &C6420::EQ_To_SideChain_ON }, { 20, &C6420::LF_HIQ_ON },
        { 23, &C6420::HF_GainShelf_ON }, { 24, &C6420::Insert_ON }, { 25, &C6420::Input_to_Meter_ON },
    };

    // Even fields get -3 and odd ones 1. The check below wants exactly 1, so the number has to be
    // reduced to a flag and not copied.
    for (auto& s : switches)
        fields.set (s.field, s.field % 2 == 0 ? "-3" : "1");

    fields.set (3, "1");            // unused field
    // Pot k is in field 33 + k, stored times 256: 25600 / 256 = 100, and 60928 / 256 = 238, which
    // a report would have cut to 236.
    fields.set (33, "25600");       // pot 0: 100
    fields.set (34, "200");         // pot 1: below 256 gives 0
    fields.set (54, "60928");       // pot 21: 238, not windowed
    fields.set (55, "258");         // low 8 bits 2: DI
    // Fields 63 and 71 give the first two positions. The blocks are 3, 4 and 5, so 5 and 4 leave 3
    // for the last.
    fields.set (63, "5");
    fields.set (71, "4");

    C6420 m;
    ASSERT_TRUE (m.parseTextLine (textRecord (fields)));

    for (auto& s : switches)
        EXPECT_EQ (m.*s.switchField, 1) << "field " << s.field;

    EXPECT_EQ (m.Threshold_Key_ON, 0);
    EXPECT_EQ (m.potAt (0), 100);
    EXPECT_EQ (m.potAt (1), 0);
    EXPECT_EQ (m.potAt (21), 238);
    EXPECT_EQ (inputBytes (m), (std::array<int, 4> { 0, 0, 1, 0 }));
    EXPECT_EQ (m.Proc_Ord_1, 5);
    EXPECT_EQ (m.Proc_Ord_2, 4);
    EXPECT_EQ (m.Proc_Ord_3, 3);    // the block the first two leave over
    EXPECT_TRUE (m.unitName.empty());
}

TEST (Model6420, OldRecordInputOutsideTheFourLeavesTheSelectorAlone)
{
    auto fields = oldRecordFields (72);
    // No mask of two bits applies here: 7 matches none of the codes 0 to 3, whereas a report byte
    // of 7 is read as digital. The record is still accepted and the earlier input stays.
    fields.set (55, "7");

    C6420 m;
    m.setInputMic();
    ASSERT_TRUE (m.parseTextLine (textRecord (fields)));
    EXPECT_EQ (inputBytes (m), (std::array<int, 4> { 0, 1, 0, 0 }));
}

TEST (Model6420, OldRecordOrderThatNamesABlockTwiceLeavesTheThirdPositionAlone)
{
    auto fields = oldRecordFields (72);
    fields.set (63, "4");
    fields.set (71, "4");

    C6420 m;
    // Seeded to show that it survives. With 4 named twice, both 3 and 5 are left over, so there is
    // no single block to fill in; the doubled 4 is stored as it is.
    m.Proc_Ord_3 = 5;
    ASSERT_TRUE (m.parseTextLine (textRecord (fields)));
    EXPECT_EQ (m.Proc_Ord_1, 4);
    EXPECT_EQ (m.Proc_Ord_2, 4);
    EXPECT_EQ (m.Proc_Ord_3, 5);
}

//==============================================================================
using Sim6420Loop = SimRackTest;

TEST_F (Sim6420Loop, SettingsSentToTheUnitComeBackInItsNextReport)
{
    addUnitWithReader<Reader6420> (std::make_unique<Sim6420>());

    C6420 stored, allOn;
    makeBusy (stored);
    makeBusy (allOn);
    allOn.setInputMic();
    allOn.Proc_Ord_1 = 3; allOn.Proc_Ord_2 = 4; allOn.Proc_Ord_3 = 5;
    for (auto& s : switchLayout)
        allOn.*s.field = 1;

    C6420 allOff;
    allOff.setInputLine();
    allOff.Proc_Ord_1 = 4; allOff.Proc_Ord_2 = 5; allOff.Proc_Ord_3 = 3;

    // The unit holds its state between packets, so allOff after allOn shows that bits are cleared.
    // Digital is not among the inputs because it is sent as 0 and could not be told from line.
    // Pots are not compared, as the packet carries none.
    for (auto* sent : { &stored, &allOn, &allOff })
    {
        sent->encodeSwitchPacket (reader->commandBuffer);
        const auto reply = sendThenReadState (unitprotocol::settingsPacketLength);

        C6420 live;
        live.decodeReply (reply.data());

        EXPECT_EQ (inputBytes (live), inputBytes (*sent));
        EXPECT_EQ (live.Input_to_Meter_ON, sent->Input_to_Meter_ON);
        EXPECT_EQ (live.Proc_Ord_1, sent->Proc_Ord_1);
        EXPECT_EQ (live.Proc_Ord_2, sent->Proc_Ord_2);
        EXPECT_EQ (live.Proc_Ord_3, sent->Proc_Ord_3);

        for (auto& s : switchLayout)
            EXPECT_EQ (live.*s.field, sent->*s.field) << "switch byte " << s.byte << " bit " << s.bit;
    }
}

TEST_F (Sim6420Loop, PotsAndInputSetOnTheUnitDecode)
{
    auto& unit = addUnitWithReader<Reader6420> (std::make_unique<Sim6420>());

    // The values run from 25 to 214, distinct and inside the window, so decodeReply has to answer
    // true and no pot is cut.
    for (int k = 0; k < C6420::numPots; ++k)
        unit.setPot (k, (juce::uint8) (25 + 9 * k));
    // Code 3 is digital, which a unit can report although the packet cannot ask for it, so it is
    // set on the unit directly.
    unit.setInput (3);

    C6420 live;
    EXPECT_TRUE (live.decodeReply (readState().data()));
    EXPECT_TRUE (live.isPowered (reader->getReplyData().data()));
    EXPECT_EQ (inputBytes (live), (std::array<int, 4> { 0, 0, 0, 1 }));

    for (int k = 0; k < C6420::numPots; ++k)
        EXPECT_EQ (live.potAt (k), 25 + 9 * k) << k;
}

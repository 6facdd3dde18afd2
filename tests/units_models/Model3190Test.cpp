/*
 * Checks how C3190 turns the bytes of a unit's report into knob steps and switches, writes
 * switches into a settings packet, and saves to and loads from XML. The tables at the top tie an
 * index to its payload byte and its field, so a loop can write a field directly and read it back
 * through potAt or switchAt. The first tests feed hand-made replies to decodeReply; the last ones
 * go through a simulated unit. Knob decoding depends on the step the model already holds, so tests
 * either seed that step or start from a new model.
 */
#include "ModelTestSupport.h"
#include "sim/Sim3190.h"
#include "units/C3190.h"
#include "units/Readers.h"

namespace
{
    // The values double as the knob index of potAt, topStepOf and restingReading and as the index
    // into the two knob tables below, so all of them have to keep this order.
    enum Knob { limitLevel, limitRecovery, fastAttack, compRatio, compThreshold, gainMakeup, compRecovery, meter };

    // Readings sit two bytes apart, so knob k is at 6 + 2 * k: compRatio is 3 and its reading is
    // in byte 12.
    constexpr int knobPayloadByte[] = { 6, 8, 10, 12, 14, 16, 18, 20 };
    constexpr int unchanged = -1;
    constexpr juce::uint8 sentinel = 99;    // no step of any knob

    juce::uint8 C3190::* const knobField[] =
    {
        &C3190::Limit_Level, &C3190::Limit_Recovery, &C3190::Fast_Attack, &C3190::Comp_Ratio,
        &C3190::Comp_Threshold, &C3190::Gain_Makeup, &C3190::Comp_Recovery, &C3190::Meter
    };

    juce::uint8 C3190::* const switchField[] =
    {
        &C3190::Lim_Fast_Attack_In, &C3190::Limitor_In, &C3190::Compressor_In, &C3190::Meter_In_In, &C3190::Meter_Link_In
    };

    // Compares what the XML holds: both texts, the knobs and the switches. smoothingOn is left
    // out, as it has no attribute.
    void expectSameSettings (const C3190& a, const C3190& b)
    {
        EXPECT_EQ (a.unitName, b.unitName);
        EXPECT_EQ (a.modelText, b.modelText);

        for (int i = 0; i < C3190::numPots; ++i)
            EXPECT_EQ (a.potAt (i), b.potAt (i)) << "knob " << i;

        for (int i = 0; i < C3190::numSwitches; ++i)
            EXPECT_EQ (a.switchAt (i), b.switchAt (i)) << "switch " << i;
    }
}

//==============================================================================
TEST (Model3190, ReadingsSelectStepsByTheirCentresAndEndThresholds)
{
    // Neighbouring readings pin the edges between taking a step and holding the old one.
    // Limit_Level step 1 is taken at 202 and 206, while 201 and 227 fall in gaps and change
    // nothing. The end steps run to the end of the range: 228 and 255 give step 0, 32 and 0 give
    // step 16.
    const struct { Knob knob; int reading; int expected; } cases[] =
    {
        { limitLevel, 228, 0 },   { limitLevel, 255, 0 },   { limitLevel, 227, unchanged },
        { limitLevel, 206, 1 },   { limitLevel, 202, 1 },   { limitLevel, 201, unchanged },
        { limitLevel, 33, unchanged }, { limitLevel, 34, 15 }, { limitLevel, 32, 16 }, { limitLevel, 0, 16 },

        { limitRecovery, 4, 0 },  { limitRecovery, 5, unchanged }, { limitRecovery, 83, 1 },
        { limitRecovery, 172, 2 }, { limitRecovery, 250, unchanged }, { limitRecovery, 251, 3 },

        { compRatio, 20, 0 },     { compRatio, 21, unchanged }, { compRatio, 118, 1 }, { compRatio, 124, 1 },
        { compRatio, 125, unchanged }, { compRatio, 229, 3 }, { compRatio, 243, unchanged }, { compRatio, 244, 4 },

        { compThreshold, 19, 0 }, { compThreshold, 20, 1 }, { compThreshold, 23, 1 }, { compThreshold, 25, 2 },
        { compThreshold, 234, 14 }, { compThreshold, 247, unchanged }, { compThreshold, 248, 15 },

        { gainMakeup, 1, 0 },     { gainMakeup, 2, unchanged }, { gainMakeup, 3, 1 },
        { gainMakeup, 193, unchanged }, { gainMakeup, 194, 10 },

        { compRecovery, 7, 0 },   { compRecovery, 8, unchanged }, { compRecovery, 87, 1 }, { compRecovery, 248, 3 },

        { meter, 16, 0 },         { meter, 17, unchanged }, { meter, 119, unchanged }, { meter, 120, 1 },
        { meter, 136, 1 },        { meter, 137, unchanged }, { meter, 239, unchanged }, { meter, 240, 2 },
    };

    for (auto& c : cases)
    {
        C3190 model;
        // A reading in a gap writes nothing, so the old value must be one that no step produces; a
        // field left at 0 would look like step 0.
        model.*knobField[c.knob] = sentinel;

        EXPECT_TRUE (model.decodeReply (ReplyBytes().set (knobPayloadByte[c.knob], c.reading).data()));
        EXPECT_EQ (model.potAt (c.knob), c.expected == unchanged ? sentinel : c.expected)
            << "knob " << c.knob << " reading " << c.reading;
    }
}

TEST (Model3190, AKnobBetweenTwoStepsKeepsTheStepItLastHad)
{
    // One model serves the whole list because the held step is part of the result: reading 195
    // gives 1 after 206 but 2 after 181. The order of the rows therefore matters.
    C3190 model;
    const struct { int reading; int expected; } turns[] =
    {
        { 206, 1 }, { 195, 1 },     // moving down from step 1 toward step 2
        { 181, 2 }, { 195, 2 },     // and back up: still step 2 until step 1's centre is reached
        { 203, 1 },
    };

    for (auto& t : turns)
    {
        model.decodeReply (ReplyBytes().set (knobPayloadByte[limitLevel], t.reading).data());
        EXPECT_EQ (model.Limit_Level, t.expected) << t.reading;
    }
}

// A knob left at a step's resting reading decodes to that step whichever
// step it came from, with a reading the next step's tolerance does not reach.
TEST (Model3190, EveryRestingReadingDecodesToItsStep)
{
    for (int knob = 0; knob < C3190::numPots; ++knob)
    {
        // Fast_Attack is taken as a raw value and has no steps to rest on; restingReading gives -1
        // for it, as checked below.
        if (knob == fastAttack)
            continue;

        const int top = C3190::topStepOf (knob);

        for (int step = 0; step <= top; ++step)
        {
            const int reading = C3190::restingReading (knob, step);
            // Stops the test before a -1, meaning no such step, could go into the reply as a byte.
            ASSERT_TRUE (juce::isPositiveAndBelow (reading, 256)) << "knob " << knob << " step " << step;

            for (int from = 0; from <= top; ++from)
            {
                C3190 model;
                // If a resting reading fell in a gap, the model would keep this step, and the
                // check would fail for starts other than the step itself.
                model.*knobField[knob] = (juce::uint8) from;
                model.decodeReply (ReplyBytes().set (knobPayloadByte[knob], reading).data());
                EXPECT_EQ (model.potAt (knob), step) << "knob " << knob << " from step " << from << " reading " << reading;
            }
        }

        EXPECT_EQ (C3190::restingReading (knob, -1), -1);
        EXPECT_EQ (C3190::restingReading (knob, top + 1), -1);
    }

    // the nominal ends, as the step tables give them
    EXPECT_EQ (C3190::restingReading (limitLevel, 0), 230);
    EXPECT_EQ (C3190::restingReading (limitLevel, 16), 31);
    EXPECT_EQ (C3190::restingReading (compThreshold, 8), 103);
    EXPECT_EQ (C3190::restingReading (meter, 1), 128);
    EXPECT_EQ (C3190::restingReading (fastAttack, 0), -1);
    EXPECT_EQ (C3190::restingReading (8, 0), -1);
}

TEST (Model3190, OnlyTheFastAttackPotIsSmoothed)
{
    C3190 model;
    model.Fast_Attack = 100;
    model.smoothingOn = true;

    model.decodeReply (ReplyBytes().set (knobPayloadByte[fastAttack], 200).set (knobPayloadByte[compRatio], 248).data());
    EXPECT_EQ (model.Fast_Attack, 160);     // floor ((2 * 100 + 3 * 200) / 5)
    EXPECT_EQ (model.Comp_Ratio, 4);        // step taken at once

    model.smoothingOn = false;
    // The field now holds 160, so a smoothed decode would give (2 * 160 + 3 * 200) / 5 = 184.
    // Getting 200 shows that the old value no longer counts.
    model.decodeReply (ReplyBytes().set (knobPayloadByte[fastAttack], 200).data());
    EXPECT_EQ (model.Fast_Attack, 200);
}

// Bits 0 to 2 keep their places, while bits 3 and 7 trade places. The packet also has bits 4 to 6
// set whatever the switches are: report 0x06 turns on Limitor_In and Compressor_In, and the packet
// byte is 0x70 | 0x06 = 0x76.
TEST (Model3190, SwitchesSwapMeterInAndMeterLinkBetweenReportAndPacket)
{
    // report switch byte -> Lim_Fast_Attack_In, Limitor_In, Compressor_In, Meter_In_In, Meter_Link_In -> packet byte 7
    const struct { int report; std::array<bool, 5> switches; int packet; } cases[] =
    {
        { 0x89, { true,  false, false, true,  true  }, 0xf9 },
        { 0x00, { false, false, false, false, false }, 0x70 },
        { 0x70, { false, false, false, false, false }, 0x70 },     // bits 4 to 6 carry nothing
        { 0xff, { true,  true,  true,  true,  true  }, 0xff },
        { 0x08, { false, false, false, true,  false }, 0xf0 },     // meter in: report bit 3, packet bit 7
        { 0x80, { false, false, false, false, true  }, 0x78 },     // meter link: report bit 7, packet bit 3
        { 0x06, { false, true,  true,  false, false }, 0x76 },
    };

    for (auto& c : cases)
    {
        C3190 model;
        model.decodeReply (ReplyBytes().set (4, c.report).data());

        for (int i = 0; i < C3190::numSwitches; ++i)
            EXPECT_EQ (model.switchAt (i), c.switches[(size_t) i]) << "report " << c.report << " switch " << i;

        FilledBuffer packet (0);
        model.encodeSwitchPacket (packet.data());
        EXPECT_EQ (packet[7], c.packet) << "report " << c.report;
    }
}

// The encoder leaves byte 0 as found, puts 1 in byte 1, adds one to byte 2 and writes bytes 3 to
// 13. The 0xaa fill shows what it left alone, and the start value 255 shows that byte 2 wraps to
// 0.
TEST (Model3190, SettingsPacketWritesOnlyItsOwnBytes)
{
    C3190 model;
    model.Compressor_In = 1;

    for (int sequence : { 0x41, 255 })
    {
        FilledBuffer packet (0xaa);
        // Has to be in place before encoding, as the encoder counts on from what it finds here.
        packet.bytes[2] = (juce::uint8) sequence;
        model.encodeSwitchPacket (packet.data());

        EXPECT_EQ (packet[0], 0xaa);
        EXPECT_EQ (packet[1], 1);
        EXPECT_EQ (packet[2], (sequence + 1) & 0xff);

        for (int i : { 3, 4, 5, 6, 8, 9, 10, 11, 12, 13 })
            EXPECT_EQ (packet[i], 0) << i;

        EXPECT_EQ (packet[7], 0x74);

        for (int i = 14; i < PacketReader::commandBufferSize; ++i)
            EXPECT_EQ (packet[i], 0xaa) << i;
    }
}

TEST (Model3190, IndexHelpersGiveNothingOutsideTheirRange)
{
    C3190 model;
    // With all knobs and switches nonzero, a 0 or false below comes from the range check and not
    // from an empty field.
    for (auto field : knobField)   model.*field = 7;
    for (auto field : switchField) model.*field = 1;

    for (int index : { -1, 8, 1000 })
        EXPECT_EQ (model.potAt (index), 0) << index;

    for (int index : { -1, 5, 1000 })
        EXPECT_FALSE (model.switchAt (index)) << index;

    const int topSteps[] = { 16, 3, 255, 4, 15, 10, 3, 2 };
    for (int i = 0; i < C3190::numPots; ++i)
        EXPECT_EQ (C3190::topStepOf (i), topSteps[i]) << i;

    EXPECT_EQ (C3190::topStepOf (-1), -1);
    EXPECT_EQ (C3190::topStepOf (8), -1);
}

//==============================================================================
TEST (Model3190, SavedElementReloadsAsAnEqualModel)
{
    C3190 saved;
    saved.unitName = "Vox Comp";
    saved.modelText = "3190/R";
    // Distinct values make swapped attributes show. Comp_Recovery gets 7 and Meter 8, beyond their
    // last steps 3 and 2, so the round trip must not limit them.
    for (int i = 0; i < C3190::numPots; ++i)
        saved.*knobField[i] = (juce::uint8) (i + 1);
    saved.Fast_Attack = 201;
    saved.Limitor_In = saved.Meter_Link_In = 1;

    auto element = std::make_unique<juce::XmlElement> ("Vesk3190");
    saved.saveToXml (*element);

    EXPECT_EQ (attributeNamesOf (*element).joinIntoString (" "),
               "Name Model Compressor_In Limitor_In Lim_Fast_Attack_In Meter_In_In Meter_Link_In Limit_Level "
               "Limit_Recovery Fast_Attack Comp_Ratio Comp_Threshold Gain_Makeup Comp_Recovery Meter");
    EXPECT_EQ (element->getStringAttribute ("Fast_Attack"), "201");
    EXPECT_EQ (element->getStringAttribute ("Limitor_In"), "1");

    // through the text of a file, as the store keeps it
    auto reparsed = juce::parseXML (snapshotWith (std::move (element))->toString());
    ASSERT_NE (reparsed, nullptr);

    C3190 loaded;
    EXPECT_TRUE (loaded.loadFromXml (*reparsed));
    expectSameSettings (loaded, saved);
}

TEST (Model3190, StoredStepsAreKeptAsStoredEvenBeyondTheKnobsLastStep)
{
    auto element = std::make_unique<juce::XmlElement> ("vesk3190");   // tag case does not matter
    element->setAttribute ("Limit_Level", "40");
    element->setAttribute ("Meter", "300");
    element->setAttribute ("Comp_Ratio", "-1");
    element->setAttribute ("Compressor_In", "yes");
    auto snapshot = snapshotWith (std::move (element));

    C3190 model;
    model.Gain_Makeup = 5;      // missing attributes give 0, not the earlier value
    EXPECT_TRUE (model.loadFromXml (*snapshot));

    EXPECT_EQ (model.Limit_Level, 40);
    // The field keeps the low 8 bits: 300 - 256 = 44, and -1 becomes 255. Nothing limits the value
    // to Meter's last step, 2.
    EXPECT_EQ (model.Meter, 44);
    EXPECT_EQ (model.Comp_Ratio, 255);
    EXPECT_EQ (model.Gain_Makeup, 0);
    EXPECT_TRUE (model.switchAt (2));
}

TEST (Model3190, SnapshotReadingTakesTheLastOwnElementAndIgnoresOthers)
{
    juce::XmlElement snapshot ("VeskSnapshot");
    snapshot.createNewChildElement ("Vesk3190")->setAttribute ("Name", "first");
    snapshot.createNewChildElement ("Vesk6420")->setAttribute ("Name", "not mine");
    snapshot.createNewChildElement ("VESK3190")->setAttribute ("Name", "second");

    C3190 model;
    // Tag case is ignored, so the third element is loaded over the first, and the one between them
    // is passed over.
    EXPECT_TRUE (model.loadFromXml (snapshot));
    EXPECT_EQ (model.unitName, "second");

    C3190 untouched;
    // With no element of its own the load still reports success and changes nothing. C6420 answers
    // false in the same case.
    EXPECT_TRUE (untouched.loadFromXml (juce::XmlElement ("VeskSnapshot")));
    expectSameSettings (untouched, C3190());
    EXPECT_EQ (untouched.Fast_Attack, 0);
}

TEST (Model3190, HasNoOldTextRecord)
{
    C3190 model;
    EXPECT_FALSE (model.parseTextLine ("3190,1,2,3,"));
    EXPECT_TRUE (model.modelText.empty());
    EXPECT_TRUE (model.isPowered (ReplyBytes().data()));
}

//==============================================================================
using Sim3190Loop = SimRackTest;

TEST_F (Sim3190Loop, SwitchesSentToTheUnitComeBackInItsNextReport)
{
    auto& unit = addUnitWithReader<Reader3190> (std::make_unique<Sim3190>());

    const std::array<bool, 5> patterns[] =
    {
        { true,  true,  true,  true,  true  },
        { false, false, false, true,  false },     // meter in alone: the swapped bits
        { false, false, false, false, true  },     // meter link alone
        { true,  false, true,  false, false },
        { false, false, false, false, false },
    };

    // The unit keeps its state between patterns. Starting with all on and ending with all off
    // shows that a packet clears switches as well as setting them.
    for (auto& pattern : patterns)
    {
        C3190 stored;
        for (int i = 0; i < C3190::numSwitches; ++i)
            stored.*switchField[i] = pattern[(size_t) i] ? 1 : 0;

        stored.encodeSwitchPacket (reader->commandBuffer);
        const auto reply = sendThenReadState (unitprotocol::settingsPacketLength);

        C3190 live;
        live.decodeReply (reply.data());

        for (int i = 0; i < C3190::numSwitches; ++i)
        {
            // Looking at both ends matters, because a packet bit and a report bit misplaced in the
            // same way would cancel out in the report.
            EXPECT_EQ (unit.getSwitch (i), pattern[(size_t) i]) << "unit switch " << i;
            EXPECT_EQ (live.switchAt (i), pattern[(size_t) i]) << "reported switch " << i;
        }
    }
}

TEST_F (Sim3190Loop, ReadingsSetOnTheUnitDecodeToTheirSteps)
{
    auto& unit = addUnitWithReader<Reader3190> (std::make_unique<Sim3190>());

    // Limit_Level step 3, Limit_Recovery 2, Fast_Attack raw, Comp_Ratio 2,
    // Comp_Threshold 9, Gain_Makeup 10, Comp_Recovery 1, Meter 1
    const juce::uint8 readings[] = { 159, 170, 77, 196, 122, 201, 85, 128 };
    const int steps[] = { 3, 2, 77, 2, 9, 10, 1, 1 };

    for (int i = 0; i < C3190::numPots; ++i)
        unit.setPotReading (i, readings[i]);

    C3190 live;
    EXPECT_TRUE (live.decodeReply (readState().data()));

    // A new model takes 77 as it is, so smoothing has to be off by default; with it on, 77 from 0
    // would give floor (3 * 77 / 5) = 46.
    for (int i = 0; i < C3190::numPots; ++i)
        EXPECT_EQ (live.potAt (i), steps[i]) << "knob " << i;
}

TEST_F (Sim3190Loop, PacketsOfAnotherCommandLeaveTheSwitchesAlone)
{
    auto& unit = addUnitWithReader<Reader3190> (std::make_unique<Sim3190>());

    C3190 allOn;
    for (auto field : switchField)
        allOn.*field = 1;

    allOn.encodeSwitchPacket (reader->commandBuffer);
    // Has to follow the encoding, which writes 1 here. The rest stays a valid all-on packet, so
    // this byte is the one reason for the unit to ignore it.
    reader->commandBuffer[1] = 2;      // no command of the units
    sendThenReadState (unitprotocol::settingsPacketLength);

    for (int i = 0; i < C3190::numSwitches; ++i)
        EXPECT_FALSE (unit.getSwitch (i)) << i;
}

/*
 * Turns the 3190's raw state reply into step numbers, one raw pot value and switch flags, and
 * carries these between the object's fields, the XML recall store and a switch command packet.
 * Tables of member pointers drive the work: one says how stepped readings are judged, two give the
 * editor's index order and one pairs stored names with fields. decodeReply passes stepped readings
 * through stepForReading and changes a field only when a step is found, so the fields double as
 * the memory for readings between steps. The packet carries switches only, no knob positions.
 */
#include "units/C3190.h"
#include "units/UnitProtocol.h"

namespace
{
    //==============================================================================
    /*  A stepped knob: where its reading sits in the state payload, the centre
        of each step, and the end rules. The first and last centres are nominal
        ends, reached only through the end thresholds. */
    struct SteppedKnob
    {
        juce::uint8 C3190::* field;
        int payloadByte;
        int numSteps;
        // Rows with fewer than 17 steps leave the tail zero-filled, so check a step against
        // numSteps, not against the array size.
        int centres[17];
        bool highReadingIsStepZero;     // the limiter level runs the other way
        int stepZeroEnd;                // reading at or beyond which the knob is at step 0
        int topStepEnd;                 // reading at or beyond which it is at its last step
        int tolerance;
    };

    const SteppedKnob steppedKnobs[] =
    {
        { &C3190::Limit_Level,    6,  17, { 230, 204, 180, 159, 139, 121, 108, 95, 85, 76, 67, 60, 53, 46, 41, 36, 31 }, true, 228, 32, 2 },
        { &C3190::Limit_Recovery, 8,  4, { 0, 85, 170, 255 },                                                     false, 4,   251, 2 },
        { &C3190::Comp_Ratio,     12, 5, { 16, 121, 196, 232, 248 },                                              false, 20,  244, 3 },
        { &C3190::Comp_Threshold, 14, 16, { 18, 21, 27, 33, 46, 54, 63, 82, 103, 122, 140, 164, 186, 211, 232, 255 }, false, 19, 248, 2 },
        { &C3190::Gain_Makeup,    16, 11, { 0, 5, 12, 21, 31, 47, 64, 87, 118, 155, 201 },                         false, 1,   194, 2 },
        { &C3190::Comp_Recovery,  18, 4, { 0, 85, 170, 255 },                                                     false, 7,   248, 2 },
        { &C3190::Meter,          20, 3, { 16, 128, 240 },                                                        false, 16,  240, 8 },
    };

    constexpr int fastAttackByte = 10;
    constexpr int switchByte = 4;

    /** The step a reading selects, or -1 when it lands between steps. */
    int stepForReading (const SteppedKnob& knob, int reading)
    {
        const int topStep = knob.numSteps - 1;

        // The end tests run before the window search and win where the two overlap: a
        // Comp_Threshold reading of 19 is step 0, though it also lies in step 1's window of 19 to
        // 23.
        if (knob.highReadingIsStepZero)
        {
            if (reading >= knob.stepZeroEnd)  return 0;
            if (reading <= knob.topStepEnd)   return topStep;
        }
        else
        {
            if (reading <= knob.stepZeroEnd)  return 0;
            if (reading >= knob.topStepEnd)   return topStep;
        }

        // The end steps are left out because their centres are nominal. For Limit_Level, 94 lies
        // within 2 of centre 95 and gives step 7, while 100 misses both 95 and 108 and gives -1.
        // Windows in a row must not overlap, since the first match is returned.
        for (int step = 1; step < topStep; ++step)
        {
            const int centre = knob.centres[step];

            if (reading >= centre - knob.tolerance && reading <= centre + knob.tolerance)
                return step;
        }

        return -1;
    }

    // The array position is the editor index. Fast_Attack is the one entry with no row in
    // steppedKnobs, which is how topStepOf and restingReading tell it apart.
    juce::uint8 C3190::* const potFields[C3190::numPots] =
    {
        &C3190::Limit_Level, &C3190::Limit_Recovery, &C3190::Fast_Attack, &C3190::Comp_Ratio,
        &C3190::Comp_Threshold, &C3190::Gain_Makeup, &C3190::Comp_Recovery, &C3190::Meter
    };

    juce::uint8 C3190::* const switchFields[C3190::numSwitches] =
    {
        &C3190::Lim_Fast_Attack_In, &C3190::Limitor_In, &C3190::Compressor_In,
        &C3190::Meter_In_In, &C3190::Meter_Link_In
    };

    struct Attribute
    {
        const char* name;
        juce::uint8 C3190::* field;
        // Chooses the reader in loadFromXml; saveToXml ignores it and writes both kinds as
        // numbers.
        bool isSwitch;
    };

    // In the order the recall store writes them, after "Name" and "Model".
    const Attribute attributes[] =
    {
        { "Compressor_In",      &C3190::Compressor_In,      true },
        { "Limitor_In",         &C3190::Limitor_In,         true },
        { "Lim_Fast_Attack_In", &C3190::Lim_Fast_Attack_In, true },
        { "Meter_In_In",        &C3190::Meter_In_In,        true },
        { "Meter_Link_In",      &C3190::Meter_Link_In,      true },
        { "Limit_Level",        &C3190::Limit_Level,        false },
        { "Limit_Recovery",     &C3190::Limit_Recovery,     false },
        { "Fast_Attack",        &C3190::Fast_Attack,        false },
        { "Comp_Ratio",         &C3190::Comp_Ratio,         false },
        { "Comp_Threshold",     &C3190::Comp_Threshold,     false },
        { "Gain_Makeup",        &C3190::Gain_Makeup,        false },
        { "Comp_Recovery",      &C3190::Comp_Recovery,      false },
        { "Meter",              &C3190::Meter,              false },
    };

}

//==============================================================================
bool C3190::loadFromXml (const juce::XmlElement& snapshot)
{
    // Without a matching child the fields keep their values, and the result is still true.
    if (auto* element = findLastChild (snapshot, typeFacts.elementTag))
    {
        unitName = readText (*element, "Name");
        modelText = readText (*element, "Model");

        for (auto& a : attributes)
            this->*a.field = a.isSwitch ? (juce::uint8) readSwitch (*element, a.name)
                                        : readNumber (*element, a.name);
    }

    return true;
}

bool C3190::parseTextLine (juce::String)
{
    return false;   // the old text store has no 3190 record
}

void C3190::saveToXml (juce::XmlElement& element) const
{
    writeText (element, "Name", unitName);
    writeText (element, "Model", modelText);

    for (auto& a : attributes)
        writeNumber (element, a.name, this->*a.field);
}

// No length is passed in, so the caller must supply at least 21 bytes: the Meter reading sits at
// byte 20.
bool C3190::decodeReply (const juce::uint8* replyData)
{
    for (auto& knob : steppedKnobs)
    {
        const int step = stepForReading (knob, replyData[knob.payloadByte]);

        // A reading of -1 leaves the earlier step in place, so a knob caught while turning does
        // not jump to a made-up value.
        if (step >= 0)
            this->*knob.field = (juce::uint8) step;
    }

    // With smoothing the new value is two fifths old and three fifths reading: 100 followed by 200
    // gives (200 + 600) / 5 = 160. The sum is formed in int, so it can't overflow a byte before
    // the division.
    const int reading = replyData[fastAttackByte];
    Fast_Attack = smoothingOn ? (juce::uint8) ((2 * Fast_Attack + 3 * reading) / 5)
                              : (juce::uint8) reading;

    // Bits 4 to 6 are ignored here; 0x84 sets Compressor_In and Meter_Link_In and clears the other
    // three.
    const auto switches = replyData[switchByte];
    Lim_Fast_Attack_In = (switches >> 0) & 1;
    Limitor_In         = (switches >> 1) & 1;
    Compressor_In      = (switches >> 2) & 1;
    Meter_In_In        = (switches >> 3) & 1;
    Meter_Link_In      = (switches >> 7) & 1;

    return true;
}

// The reply is not examined, so this unit counts as powered whatever it reports.
bool C3190::isPowered (const juce::uint8*) const
{
    return true;
}

juce::uint8 C3190::potAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numPots) ? this->*potFields[index] : (juce::uint8) 0;
}

bool C3190::switchAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numSwitches) && this->*switchFields[index] != 0;
}

int C3190::topStepOf (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, numPots))
        return -1;

    // Matching by field keeps the editor order independent of the table's row order.
    for (auto& knob : steppedKnobs)
        if (knob.field == potFields[index])
            return knob.numSteps - 1;

    return 255;     // the fast-attack pot keeps its raw reading
}

int C3190::restingReading (int index, int step) noexcept
{
    if (! juce::isPositiveAndBelow (index, numPots))
        return -1;

    // Passing a centre back through stepForReading yields the same step. For Limit_Recovery, step
    // 2 gives 170 and step 4 gives -1.
    for (auto& knob : steppedKnobs)
        if (knob.field == potFields[index])
            return juce::isPositiveAndBelow (step, knob.numSteps) ? knob.centres[step] : -1;

    return -1;
}

// The buffer needs at least 14 bytes. With only Compressor_In and Meter_Link_In on, byte 7 becomes
// 0x04 + 0x08 + 0x70 = 0x7C.
void C3190::encodeSwitchPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::setSwitches;
    // The count lives in the caller's buffer, so the same buffer must be passed again for it to
    // advance; after 255 it wraps to 0.
    ++packet[2];

    for (int i = 3; i <= 13; ++i)
        packet[i] = 0;

    // The command byte carries meter link in bit 3 and meter-in in bit 7:
    // swapped relative to the state report. Bits 4 to 6 are always set.
    packet[7] = (juce::uint8) (((Lim_Fast_Attack_In & 1) << 0)
                             | ((Limitor_In & 1) << 1)
                             | ((Compressor_In & 1) << 2)
                             | ((Meter_Link_In & 1) << 3)
                             | 0x70
                             | ((Meter_In_In & 1) << 7));
}

/*
 * Translates the 6420's settings between the object's fields and four outside forms: the binary
 * state reply, the switch command packet, the XML recall store and the old one-line text record.
 * Shared tables of member pointers fix the layouts, so the reply and the text record use the same
 * pot order and switch bits. Input selection from these sources goes through setInputCode, which
 * keeps the four input flags exclusive. Decoding overwrites the fields in place, and the encoder
 * and XML writer then read whatever they hold. The order of table entries is therefore part of the
 * formats and can't be changed for tidiness.
 */
#include "units/C6420.h"
#include "units/UnitProtocol.h"

namespace
{
    using Field = juce::uint8 C6420::*;

    // Pots in packet order (state report, old text record, potAt).
    const Field potsInPacketOrder[C6420::numPots] =
    {
        &C6420::IpGain, &C6420::HPF, &C6420::LPF, &C6420::GainMakeUp, &C6420::GateThreshold,
        &C6420::Ratio, &C6420::GateRelease, &C6420::Hyst, &C6420::CompThreshold, &C6420::Range,
        &C6420::CompRelease, &C6420::LFHz, &C6420::LFGain, &C6420::LMFHz, &C6420::LMGain,
        &C6420::LMQ, &C6420::HMFHz, &C6420::HMFGain, &C6420::HMQ, &C6420::HFHz, &C6420::HFGain,
        &C6420::Level
    };

    // The three switch bytes, bit 0 first; a null bit carries no switch.
    const Field switchBits[3][8] =
    {
        { &C6420::Pad_20dB_ON, &C6420::v48_Volts_ON, nullptr, &C6420::Phase_ON,
          &C6420::FilterToSideChain_ON, &C6420::HP_Filter_ON, &C6420::LP_Filter_ON, &C6420::Expander_ON },
        { &C6420::HardKnee_ON, &C6420::Threshold_Key_ON, &C6420::Threshold_Link_ON, &C6420::Fast_Range_ON,
          &C6420::Fast_Ratio_ON, &C6420::Inv_Release_ON, &C6420::Auto_Release_ON, &C6420::Dynamics_ON },
        { &C6420::EQ_ON, &C6420::EQ_To_SideChain_ON, nullptr, &C6420::LF_HIQ_ON,
          &C6420::LF_GainShelf_ON, &C6420::HF_HIQ_ON, &C6420::HF_GainShelf_ON, &C6420::Insert_ON }
    };

    // The position is the index switchAt takes, unrelated to the packet bits. The null at 6 holds
    // a place so that EQ_ON stays at 7 and EQ_To_SideChain_ON at 8.
    const Field switchesByIndex[] =
    {
        &C6420::Pad_20dB_ON, &C6420::v48_Volts_ON, &C6420::Phase_ON, &C6420::FilterToSideChain_ON,
        &C6420::Dynamics_ON, &C6420::Insert_ON, nullptr, &C6420::EQ_ON, &C6420::EQ_To_SideChain_ON
    };

    // Tells loadFromXml how to treat an attribute: toggles are read as on or off, inputs only vote
    // for the selected input, and numbers are stored as read. saveToXml makes no such distinction.
    enum class Kind { toggle, input, number };

    struct Attribute
    {
        // The stored spelling, which can differ from the field's: "Pad-20dB_ON" belongs to
        // Pad_20dB_ON. Changing it would stop existing recalls from matching.
        const char* name;
        Field field;
        Kind kind;
    };

    // In the order the recall store writes them, after "Model" and "Name".
    const Attribute attributes[] =
    {
        { "Pad-20dB_ON",          &C6420::Pad_20dB_ON,          Kind::toggle },
        { "v48_Volts_ON",         &C6420::v48_Volts_ON,         Kind::toggle },
        { "Phase_ON",             &C6420::Phase_ON,             Kind::toggle },
        { "FilterToSideChain_ON", &C6420::FilterToSideChain_ON, Kind::toggle },
        { "LP_Filter_ON",         &C6420::LP_Filter_ON,         Kind::toggle },
        { "HP_Filter_ON",         &C6420::HP_Filter_ON,         Kind::toggle },
        { "IP_Line",              &C6420::IP_Line,              Kind::input },
        { "IP_Mic",               &C6420::IP_Mic,               Kind::input },
        { "IP_DI",                &C6420::IP_DI,                Kind::input },
        { "HardKnee_ON",          &C6420::HardKnee_ON,          Kind::toggle },
        { "Expander_ON",          &C6420::Expander_ON,          Kind::toggle },
        { "Threshold_Key_ON",     &C6420::Threshold_Key_ON,     Kind::toggle },
        { "Threshold_Link_ON",    &C6420::Threshold_Link_ON,    Kind::toggle },
        { "Fast_Range_ON",        &C6420::Fast_Range_ON,        Kind::toggle },
        { "Fast_Ratio_ON",        &C6420::Fast_Ratio_ON,        Kind::toggle },
        { "LF_GainShelf_ON",      &C6420::LF_GainShelf_ON,      Kind::toggle },
        { "HF_GainShelf_ON",      &C6420::HF_GainShelf_ON,      Kind::toggle },
        { "Inv_Release_ON",       &C6420::Inv_Release_ON,       Kind::toggle },
        { "Auto_Release_ON",      &C6420::Auto_Release_ON,      Kind::toggle },
        { "LF_HIQ_ON",            &C6420::LF_HIQ_ON,            Kind::toggle },
        { "HF_HIQ_ON",            &C6420::HF_HIQ_ON,            Kind::toggle },
        { "EQ_To_SideChain_ON",   &C6420::EQ_To_SideChain_ON,   Kind::toggle },
        { "Input_to_Meter_ON",    &C6420::Input_to_Meter_ON,    Kind::toggle },
        { "Dynamics_ON",          &C6420::Dynamics_ON,          Kind::toggle },
        { "EQ_ON",                &C6420::EQ_ON,                Kind::toggle },
        { "Insert_ON",            &C6420::Insert_ON,            Kind::toggle },
        { "IpGain",               &C6420::IpGain,               Kind::number },
        { "HPF",                  &C6420::HPF,                  Kind::number },
        { "LPF",                  &C6420::LPF,                  Kind::number },
        { "GainMakeUp",           &C6420::GainMakeUp,           Kind::number },
        { "CompThreshold",        &C6420::CompThreshold,        Kind::number },
        { "Ratio",                &C6420::Ratio,                Kind::number },
        { "CompRelease",          &C6420::CompRelease,          Kind::number },
        { "Hyst",                 &C6420::Hyst,                 Kind::number },
        { "GateThreshold",        &C6420::GateThreshold,        Kind::number },
        { "Range",                &C6420::Range,                Kind::number },
        { "GateRelease",          &C6420::GateRelease,          Kind::number },
        { "LFHz",                 &C6420::LFHz,                 Kind::number },
        { "LFGain",               &C6420::LFGain,               Kind::number },
        { "LMFHz",                &C6420::LMFHz,                Kind::number },
        { "LMGain",               &C6420::LMGain,               Kind::number },
        { "LMQ",                  &C6420::LMQ,                  Kind::number },
        { "HMFHz",                &C6420::HMFHz,                Kind::number },
        { "HMFGain",              &C6420::HMFGain,              Kind::number },
        { "HMQ",                  &C6420::HMQ,                  Kind::number },
        { "HFHz",                 &C6420::HFHz,                 Kind::number },
        { "HFGain",               &C6420::HFGain,               Kind::number },
        { "Level",                &C6420::Level,                Kind::number },
        { "Proc_Ord_1",           &C6420::Proc_Ord_1,           Kind::number },
        { "Proc_Ord_2",           &C6420::Proc_Ord_2,           Kind::number },
        { "Proc_Ord_3",           &C6420::Proc_Ord_3,           Kind::number },
    };

    constexpr const char* elementTag = C6420::typeFacts.elementTag;
    constexpr const char* modelNumber = C6420::typeFacts.number;

    // state payload
    constexpr int switchPayloadByte = 3;        // A, B, C at 3, 4, 5
    constexpr int inputToMeterPayloadByte = 6;
    constexpr int inputPayloadByte = 12;
    constexpr int orderPayloadByte = 13;        // 13, 14, 15
    constexpr int firstPotPayloadByte = 17;     // pot k at 17 + 2k

    // a pot reading of 0xFF in many places means the unit's pots are unpowered
    constexpr int powerProbeFirst = 17, powerProbeLast = 81;
    // Some readings of 0xFF are tolerated: 8 still count as powered, 9 do not.
    constexpr int maxUnpoweredReadings = 8;

    // old text record
    constexpr int textFieldsNeeded = 72;
    // Bit b of byte n is field 1 + 8n + b, so bit 7 of the third byte is field 24. Bits without a
    // switch still take up a field.
    constexpr int textFirstSwitchField = 1;     // fields 1..24: bits of bytes A, B, C
    constexpr int textInputToMeterField = 25;
    // The 22 pots fill fields 33 to 54, one field each, and end just before the input field.
    constexpr int textFirstPotField = 33;
    constexpr int textInputField = 55;
    constexpr int textOrder1Field = 63;
    // The highest field read, which is why a record needs at least 72 fields.
    constexpr int textOrder2Field = 71;
}

//==============================================================================
C6420::C6420() : Outboard (typeFacts.productId)
{
    // Distinct start values, in field order.
    juce::uint8* pots[] = { &IpGain, &HPF, &LPF, &GainMakeUp, &CompThreshold, &Ratio, &CompRelease, &Hyst,
                            &GateThreshold, &Range, &GateRelease, &LFHz, &LFGain, &LMFHz, &LMGain, &LMQ,
                            &HMFHz, &HMFGain, &HMQ, &HFHz, &HFGain, &Level };
    // The list has 22 pots, so the values run from 22 for IpGain to 43 for Level.
    juce::uint8 value = 22;

    for (auto* p : pots)
        *p = value++;
}

//==============================================================================
juce::uint8 C6420::potAt (int index) const noexcept
{
    // An index out of range gives 255, which a real pot may also hold, so the result alone can't
    // show that the index was bad.
    return juce::isPositiveAndBelow (index, numPots) ? this->*potsInPacketOrder[index] : (juce::uint8) 255;
}

bool C6420::switchAt (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) std::size (switchesByIndex)))
        return false;

    // An index can be in range and still have no switch, so the null check must come before the
    // member pointer is used.
    auto field = switchesByIndex[index];
    return field != nullptr && this->*field != 0;
}

// Each of these four setters writes all four flags, so exactly one input is selected afterwards.
// Setting a flag alone could leave two on.
void C6420::setInputLine() noexcept   { IP_Line = 1; IP_Mic = 0; IP_DI = 0; digitalInput = 0; }
void C6420::setInputMic() noexcept    { IP_Line = 0; IP_Mic = 1; IP_DI = 0; digitalInput = 0; }
void C6420::setInputDI() noexcept     { IP_Line = 0; IP_Mic = 0; IP_DI = 1; digitalInput = 0; }
void C6420::setInputDig() noexcept    { IP_Line = 0; IP_Mic = 0; IP_DI = 0; digitalInput = 1; }

void C6420::setInputCode (int code) noexcept
{
    switch (code)
    {
        case 0: setInputLine(); break;
        case 1: setInputMic();  break;
        case 2: setInputDI();   break;
        case 3: setInputDig();  break;
        // An unknown code leaves the present input selected.
        default: break;
    }
}

// Builds the byte from its row in switchBits, with 0 for bits that carry no switch. With only
// Phase_ON (bit 3) and Expander_ON (bit 7) set, row 0 gives 0x88. The row must be 0 to 2; it is
// not checked.
juce::uint8 C6420::switchByte (int which) const noexcept
{
    int bits = 0;

    for (int bit = 0; bit < 8; ++bit)
        if (auto field = switchBits[which][bit])
            bits |= (this->*field & 1) << bit;

    return (juce::uint8) bits;
}

// The reverse of switchByte: each mapped field becomes exactly 0 or 1, and bits with no switch are
// dropped.
void C6420::setSwitchByte (int which, juce::uint8 bits) noexcept
{
    for (int bit = 0; bit < 8; ++bit)
        if (auto field = switchBits[which][bit])
            this->*field = (bits >> bit) & 1;
}

//==============================================================================
bool C6420::decodeReply (const juce::uint8* replyData)
{
    // The mask limits the code to 0 to 3, so every reply selects an input and the default case is
    // never reached from here.
    setInputCode (replyData[inputPayloadByte] & 3);

    for (int which = 0; which < 3; ++which)
        setSwitchByte (which, replyData[switchPayloadByte + which]);

    Input_to_Meter_ON = replyData[inputToMeterPayloadByte] & 1;

    Proc_Ord_1 = replyData[orderPayloadByte];
    Proc_Ord_2 = replyData[orderPayloadByte + 1];
    Proc_Ord_3 = replyData[orderPayloadByte + 2];

    // By the time a pot can fail, the input, switches and processing order have already been
    // updated; a false result does not mean the object is unchanged.
    bool allGood = true;

    // Using &= rather than && makes the call for every pot, even after one has returned false. Pot
    // readings lie two bytes apart: pot 0 at byte 17, pot 21 at byte 59.
    for (int k = 0; k < numPots; ++k)
        allGood &= applyPotWindow (this->*potsInPacketOrder[k], replyData[firstPotPayloadByte + 2 * k],
                                   potWindow.low, potWindow.high, smoothingOn);

    return allGood;
}

bool C6420::isPowered (const juce::uint8* replyData) const
{
    int unpowered = 0;

    // Looks at 33 odd-numbered bytes, 17 to 81, which reaches past the last pot at 59. The reply
    // must therefore hold at least 82 bytes.
    for (int i = powerProbeFirst; i <= powerProbeLast; i += 2)
        if (replyData[i] == 0xff)
            ++unpowered;

    return unpowered <= maxUnpoweredReadings;
}

void C6420::encodeSwitchPacket (juce::uint8* packet) const noexcept
{
    // Clears everything first, so nothing from an earlier packet survives in bytes not set below.
    // The caller's buffer must hold encodedPacketBytes.
    std::fill (packet, packet + encodedPacketBytes, (juce::uint8) 0);

    packet[1] = (juce::uint8) UnitCommand::setSwitches;
    ++packet[2];    // always 1: the buffer was just cleared

    packet[3] = packet[4] = packet[5] = 0xcd;
    // The three switch bytes keep the reply's order and bit layout, but start at byte 6 here
    // instead of payload byte 3.
    packet[6] = switchByte (0);
    packet[7] = switchByte (1);
    packet[8] = switchByte (2);
    packet[9] = Input_to_Meter_ON & 1;
    // Uses the codes of setInputCode for line, microphone and DI. Microphone is tested first, so
    // it would win if both flags were set by hand.
    packet[10] = IP_Mic != 0 ? 1 : (IP_DI != 0 ? 2 : 0);   // line and digital both send 0
    packet[11] = Proc_Ord_1;
    packet[12] = Proc_Ord_2;
    packet[13] = Proc_Ord_3;
}

//==============================================================================
void C6420::saveToXml (juce::XmlElement& element) const
{
    writeText (element, "Model", modelText);
    writeText (element, "Name", unitName);

    // The digital input has no attribute of its own: it is stored as three inputs that are all 0,
    // which loadFromXml turns back into digital.
    for (auto& a : attributes)
        writeNumber (element, a.name, this->*a.field);
}

bool C6420::loadFromXml (const juce::XmlElement& snapshot)
{
    auto* element = findLastChild (snapshot, elementTag);

    // Returns before any field is touched, so a snapshot without this unit leaves the object as it
    // was.
    if (element == nullptr)
        return false;

    modelText = readText (*element, "Model");
    unitName = readText (*element, "Name");

    int input = 3;      // the digital input unless a stored input reads true

    for (auto& a : attributes)
    {
        switch (a.kind)
        {
            case Kind::toggle:
                this->*a.field = (juce::uint8) readSwitch (*element, a.name);
                break;

            case Kind::input:
                // The first true input in table order wins: with both IP_Mic and IP_DI stored as
                // on, IP_Mic gives code 1 and IP_DI is no longer read. The flags are not written
                // here, so a record with several inputs on can't leave them all set.
                if (input == 3 && readSwitch (*element, a.name))
                    input = (a.field == &C6420::IP_Line) ? 0 : (a.field == &C6420::IP_Mic ? 1 : 2);
                break;

            case Kind::number:
                this->*a.field = readNumber (*element, a.name);
                break;
        }
    }

    // Applied after the loop, once all three inputs have had their chance; this also sets or
    // clears digitalInput, which no attribute covers.
    setInputCode (input);
    return true;
}

bool C6420::parseTextLine (juce::String line)
{
    const auto fields = splitTextRecord (line);

    // The field count is tested first because the code below indexes up to field 71 without
    // further checks. A rejected line changes nothing in the object.
    if (fields.size() < textFieldsNeeded || fields[0].length() < 4 || fields[0].substring (0, 4) != modelNumber)
        return false;

    // The first field holds the model number and the unit's name run together: four characters of
    // model, then the name, which may be empty.
    modelText = fields[0].substring (0, 4).toStdString();
    unitName = fields[0].substring (4).toStdString();

    // Any number other than 0 counts as on, and the loop below stores it as 1, so the fields stay
    // at 0 or 1.
    auto isOn = [&fields] (int index) { return parseInteger (fields[index]) != 0; };

    for (int which = 0; which < 3; ++which)
        for (int bit = 0; bit < 8; ++bit)
            if (auto field = switchBits[which][bit])
                this->*field = isOn (textFirstSwitchField + 8 * which + bit) ? 1 : 0;

    Input_to_Meter_ON = isOn (textInputToMeterField) ? 1 : 0;

    for (int k = 0; k < numPots; ++k)
        this->*potsInPacketOrder[k] = textToByte (fields[textFirstPotField + k].toStdString());

    // Only the low byte counts, so 259 is taken as 3, the digital input. A byte above 3 leaves the
    // input as it was.
    setInputCode ((int) (parseInteger (fields[textInputField]) & 0xff));

    Proc_Ord_1 = (juce::uint8) (parseInteger (fields[textOrder1Field]) & 0xff);
    Proc_Ord_2 = (juce::uint8) (parseInteger (fields[textOrder2Field]) & 0xff);

    // The record holds only the first two positions; the third block is the
    // one they leave over.
    const auto isBlock = [] (int code) { return code >= orderDynamics && code <= orderInsert; };

    // The three codes have a fixed sum, so taking away the two known ones leaves the third: insert
    // and dynamics leave the equaliser. This works only for two different valid codes; otherwise
    // Proc_Ord_3 keeps its earlier value, and the line is still accepted.
    if (isBlock (Proc_Ord_1) && isBlock (Proc_Ord_2) && Proc_Ord_1 != Proc_Ord_2)
        Proc_Ord_3 = (juce::uint8) (orderDynamics + orderEqualiser + orderInsert - Proc_Ord_1 - Proc_Ord_2);

    return true;
}

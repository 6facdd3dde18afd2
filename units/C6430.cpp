/*
 * Converts a two-channel equaliser's settings between the model fields and the unit's report, its
 * settings packet, an XML recall element and an old text record. Each conversion walks two
 * member-pointer tables in which a channel 2 entry sits a fixed stride after its channel 1 twin,
 * and small order tables bridge the layouts that differ. Reports, XML and text carry pots and
 * switches, while the packet built here carries switches only. Decoding, loading and parsing write
 * the same fields, so whichever ran last determines what is saved or encoded.
 */
#include "units/C6430.h"
#include "units/UnitProtocol.h"

namespace
{
    using Field = juce::uint8 C6430::*;

    // Report order: channel 1 then channel 2.
    const Field potFields[C6430::numPots] =
    {
        &C6430::CH1_InputTrim, &C6430::CH1_Hi_Pass, &C6430::CH1_LoPass, &C6430::CH1_LF_Hz, &C6430::CH1_LF_Gain,
        &C6430::CH1_LMF_Hz, &C6430::CH1_LMF_Gain, &C6430::CH1_LMF_Q, &C6430::CH1_HMF_kHz_Q, &C6430::CH1_HMF_kHz,
        &C6430::CH1_HMF_kHz_Gain, &C6430::CH1_HF_KHZ, &C6430::CH1_HF_Gain,
        &C6430::CH2_InputTrim, &C6430::CH2_Hi_Pass, &C6430::CH2_LoPass, &C6430::CH2_LF_Hz, &C6430::CH2_LF_Gain,
        &C6430::CH2_LMF_Hz, &C6430::CH2_LMF_Gain, &C6430::CH2_LMF_Q, &C6430::CH2_HMF_kHz_Q, &C6430::CH2_HMF_kHz,
        &C6430::CH2_HMF_kHz_Gain, &C6430::CH2_HF_KHZ, &C6430::CH2_HF_Gain
    };

    // Index order of switchAt.
    const Field switchFields[C6430::numSwitches] =
    {
        &C6430::CH1_EQ_On, &C6430::CH1_Hi_Pass_On, &C6430::CH1_Lo_Pass_On, &C6430::CH1_Lf_Q_On,
        &C6430::CH1_LF_Shelf_On, &C6430::CH1_Hf_Q_On, &C6430::CH1_Hf_Shelf_On,
        &C6430::CH2_EQ_On, &C6430::CH2_Hi_Pass_On, &C6430::CH2_Lo_Pass_On, &C6430::CH2_Lf_Q_On,
        &C6430::CH2_LF_Shelf_On, &C6430::CH2_Hf_Q_On, &C6430::CH2_Hf_Shelf_On
    };

    // The bit of each switch (in switchAt order within a channel) in the
    // report's and the packet's channel byte.
    constexpr int switchBit[C6430::switchesPerChannel] = { 6, 0, 1, 2, 3, 4, 5 };

    // Per channel, in the order the recall store writes them (low-pass before
    // high-pass, unlike the report order): index into switchFields / potFields
    // of channel 1, and the attribute name without its channel prefix.
    struct Attribute
    {
        const char* name;
        bool isSwitch;
        int index;
    };

    // The index ties a row to its field, while row order only sets the order of writing; a wrong
    // index would store a value under another control's name. For channel 2, LoPass with index 2
    // resolves to potFields[13 + 2].
    const Attribute channelAttributes[] =
    {
        { "EQ_On", true, 0 }, { "Hi_Pass_On", true, 1 }, { "Lo_Pass_On", true, 2 }, { "Lf_Q_On", true, 3 },
        { "LF_Shelf_On", true, 4 }, { "Hf_Q_On", true, 5 }, { "Hf_Shelf_On", true, 6 },
        { "InputTrim", false, 0 }, { "LoPass", false, 2 }, { "Hi_Pass", false, 1 }, { "LF_Hz", false, 3 },
        { "LF_Gain", false, 4 }, { "LMF_Hz", false, 5 }, { "LMF_Gain", false, 6 }, { "LMF_Q", false, 7 },
        { "HMF_kHz_Q", false, 8 }, { "HMF_kHz", false, 9 }, { "HMF_kHz_Gain", false, 10 },
        { "HF_KHZ", false, 11 }, { "HF_Gain", false, 12 }
    };

    // The old text record lists a channel's switches in this order (switchAt indices).
    constexpr int textSwitchOrder[C6430::switchesPerChannel] = { 0, 6, 5, 4, 3, 2, 1 };

    constexpr const char* elementTag = C6430::typeFacts.elementTag;
    constexpr const char* modelNumber = C6430::typeFacts.number;

    constexpr int replyTagPayloadByte = 1;
    constexpr int switchPayloadByte = 3;        // channel 1, then channel 2
    // The last pot, k = 25, sits at byte 56, so the payload must hold at least 57 bytes.
    constexpr int firstPotPayloadByte = 6;      // pot k: first byte of the pair at 6 + 2k

    // The highest field read below is 17 + 25 = 42, so a record that passes this count covers each
    // index used.
    constexpr int textFieldsNeeded = 257;
    constexpr int textSwitchField[2] = { 2, 10 };
    constexpr int textFirstPotField = 17;

    juce::String attributeName (int channel, const Attribute& a)
    {
        return "CH" + juce::String (channel + 1) + "_" + a.name;
    }
}

//==============================================================================
juce::uint8 C6430::potAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numPots) ? this->*potFields[index] : (juce::uint8) 0;
}

juce::uint8 C6430::switchAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numSwitches) ? this->*switchFields[index] : (juce::uint8) 0;
}

void C6430::copyCh1SettingsToCh2() noexcept
{
    for (int i = 0; i < switchesPerChannel; ++i)
        this->*switchFields[i + switchesPerChannel] = this->*switchFields[i];

    for (int i = 0; i < potsPerChannel; ++i)
        this->*potFields[i + potsPerChannel] = this->*potFields[i];
}

void C6430::copyCh2SettingsToCh1() noexcept
{
    for (int i = 0; i < switchesPerChannel; ++i)
        this->*switchFields[i] = this->*switchFields[i + switchesPerChannel];

    for (int i = 0; i < potsPerChannel; ++i)
        this->*potFields[i] = this->*potFields[i + potsPerChannel];
}

// Only bit 0 of a field counts, so switch fields must hold 0 or 1. With just EQ_On and Hi_Pass_On
// set, the result is 1 << 6 | 1 << 0 = 0x41; bit 7 stays clear.
juce::uint8 C6430::channelSwitchByte (int channel) const noexcept
{
    int bits = 0;

    for (int i = 0; i < switchesPerChannel; ++i)
        bits |= (this->*switchFields[channel * switchesPerChannel + i] & 1) << switchBit[i];

    return (juce::uint8) bits;
}

// Undoes channelSwitchByte through the same bit table, so a change to that table affects both
// directions alike. Bit 7 is ignored.
void C6430::setChannelSwitches (int channel, juce::uint8 bits) noexcept
{
    for (int i = 0; i < switchesPerChannel; ++i)
        this->*switchFields[channel * switchesPerChannel + i] = (bits >> switchBit[i]) & 1;
}

//==============================================================================
bool C6430::decodeReply (const juce::uint8* replyData)
{
    replyTag = replyData[replyTagPayloadByte] >> 4;
    modelText = modelNumber;
    role = roleSingle;

    setChannelSwitches (0, replyData[switchPayloadByte]);
    setChannelSwitches (1, replyData[switchPayloadByte + 1]);

    bool allGood = true;

    // The compound assignment still calls applyPotWindow after a failure, so one bad pot does not
    // keep later ones from being processed. Pot 13, channel 2's InputTrim, comes from byte 6 + 26
    // = 32.
    for (int k = 0; k < numPots; ++k)
        allGood &= applyPotWindow (this->*potFields[k], replyData[firstPotPayloadByte + 2 * k],
                                   potWindow.low, potWindow.high, smoothingOn);

    return allGood;
}

bool C6430::isPowered (const juce::uint8*) const
{
    return true;
}

void C6430::encodeSwitchPacket (juce::uint8* packet) const noexcept
{
    packet[1] = (juce::uint8) UnitCommand::setSwitches;
    // Continues the count already in the buffer, wrapping from 255 to 0, so the caller must supply
    // a meaningful byte 2.
    ++packet[2];

    // Clearing has to come before the switch bytes are stored, because bytes 6 and 7 lie inside
    // this range.
    for (int i = 3; i <= 13; ++i)
        packet[i] = 0;

    packet[6] = channelSwitchByte (0);
    packet[7] = channelSwitchByte (1);
}

//==============================================================================
void C6430::saveToXml (juce::XmlElement& element) const
{
    writeText (element, "Model", modelText);
    writeText (element, "Name", unitName);

    for (int channel = 0; channel < 2; ++channel)
        for (auto& a : channelAttributes)
        {
            const auto field = a.isSwitch ? switchFields[channel * switchesPerChannel + a.index]
                                          : potFields[channel * potsPerChannel + a.index];
            writeNumber (element, attributeName (channel, a).toRawUTF8(), this->*field);
        }
}

bool C6430::loadFromXml (const juce::XmlElement& snapshot)
{
    // With no matching element the settings keep their current values and the result is still
    // true.
    if (auto* element = findLastChild (snapshot, elementTag))
    {
        modelText = readText (*element, "Model");
        unitName = readText (*element, "Name");

        for (int channel = 0; channel < 2; ++channel)
            for (auto& a : channelAttributes)
            {
                const auto name = attributeName (channel, a);

                if (a.isSwitch)
                    this->*switchFields[channel * switchesPerChannel + a.index] = (juce::uint8) readSwitch (*element, name.toRawUTF8());
                else
                    this->*potFields[channel * potsPerChannel + a.index] = readNumber (*element, name.toRawUTF8());
            }
    }

    return true;
}

bool C6430::parseTextLine (juce::String line)
{
    const auto fields = splitTextRecord (line);

    // The count is tested first because the other conditions read fields[0]. A rejected line
    // returns before the assignments below, so its contents never reach the settings.
    if (fields.size() < textFieldsNeeded || fields[0].length() < 4 || fields[0].substring (0, 4) != modelNumber)
        return false;

    modelText = modelNumber;

    // "6430Vocals" sets the name to Vocals, while a bare "6430" keeps the existing name.
    if (fields[0].length() > 4)
        unitName = fields[0].substring (4).toStdString();

    // For channel 2 and i = 1, field 11 goes to switchFields[7 + 6], which is CH2_Hf_Shelf_On.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < switchesPerChannel; ++i)
            this->*switchFields[channel * switchesPerChannel + textSwitchOrder[i]]
                = textToBool (fields[textSwitchField[channel] + i].toStdString()) ? 1 : 0;

    for (int k = 0; k < numPots; ++k)
        this->*potFields[k] = textToByte (fields[textFirstPotField + k].toStdString());

    return true;
}

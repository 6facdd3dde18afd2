// The cut/solo link: every 100 ms (linkTimerId) the 6460 and the 6440 of one
// role are polled, and whichever changed its cut and solo switches since the
// last tick has them copied into the other unit. When both changed, the 6460
// wins.

#include "app/VeskRecall.h"
#include "app/UnitTypeTable.h"

#include "units/C6440.h"
#include "units/C6460.h"
#include "units/ChannelFlags.h"
#include "units/PacketReader.h"

namespace
{
    // half the link's period: each tick finds a reply newer than the last
    constexpr int linkReplyIntervalMs = 50;

    using LinkedSwitches = std::array<int, 5>;   // cut 1-8, cut 9-16, solo 1-8, solo 9-16, mode

    LinkedSwitches packSwitches (const C6460& m)
    {
        return { m.packCutLow(), m.packCutHigh(), m.packSoloLow(), m.packSoloHigh(), m.SwCutSolo_On };
    }

    LinkedSwitches packSwitches (const C6440& m)
    {
        return { m.packCutLow(), m.packCutHigh(), m.packSoloLow(), m.packSoloHigh(), m.CutSoloIn };
    }

    // The packed pairs put a group's first channel in bit 7.
    template <typename Model>
    void unpackSwitches (Model& m, const LinkedSwitches& s)
    {
        using Channel = typename decltype (m.channels)::value_type;
        using namespace channelflags;

        unpack (m.channels, lowGroup,  &Channel::Cut,  s[0], FirstChannel::inBit7);
        unpack (m.channels, highGroup, &Channel::Cut,  s[1], FirstChannel::inBit7);
        unpack (m.channels, lowGroup,  &Channel::Solo, s[2], FirstChannel::inBit7);
        unpack (m.channels, highGroup, &Channel::Solo, s[3], FirstChannel::inBit7);
    }

    bool differs (const LinkedSwitches& s, const int (&remembered)[5])
    {
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] != remembered[i])
                return true;

        return false;
    }

    void remember (const LinkedSwitches& s, int (&remembered)[5])
    {
        for (size_t i = 0; i < s.size(); ++i)
            remembered[i] = s[i];
    }

    juce::uint8& cutSoloSwitch (C6460& m)   { return m.SwCutSolo_On; }
    juce::uint8& cutSoloSwitch (C6440& m)   { return m.CutSoloIn; }

    // When the switches of one side changed since the last tick: remembers
    // them, copies them into the other side's model and sends them to it.
    template <typename Model>
    bool followWhenChanged (const LinkedSwitches& from, int (&remembered)[5], Model& to, PacketReader& reader,
                            int packetLength, bool holdingOff)
    {
        if (! differs (from, remembered))
            return false;

        remember (from, remembered);
        unpackSwitches (to, from);
        cutSoloSwitch (to) = (juce::uint8) from[4];
        to.encodeSwitchPacket (reader.commandBuffer);

        if (! holdingOff)
            reader.queuePacket (packetLength, reader.commandBuffer);

        return true;
    }

    // Decodes a new reply, or asks the unit again when none came. The renewed
    // request waits while earlier packets are still queued, so a unit that
    // stays silent does not make the queue grow without end.
    void poll (PacketReader& reader, Outboard& model, int& lastCounter, bool is6460)
    {
        const int counter = reader.getReplyCounter();

        if (counter != lastCounter)
        {
            lastCounter = counter;
            model.decodeReply (reader.getReplyData().data());
            return;
        }

        if (reader.getQueuedPacketCount() > 0)
            return;

        if (is6460)
        {
            unittypes::queueCommand (reader, UnitCommand::startStreaming);
            reader.queuePrepareRequest();
            reader.queueStateRequest();
        }
        else
        {
            reader.queuePrepareRequest();
            reader.queueStateRequest();
            unittypes::queueCommand (reader, UnitCommand::startStreaming);
        }
    }

    template <typename Model>
    Model* findModel (std::vector<UnitEntry>& unitList, int slot, int productId)
    {
        for (auto& e : unitList)
            if (e.buttonSlot == slot && e.productId == productId)
                return dynamic_cast<Model*> (e.unitModel.get());

        return nullptr;
    }
}

//==============================================================================
void VeskRecall::linkCutSoloSwitches()
{
    if (scanInProgress || scanCount == 0)
        return;

    // While the main view is idle only this tick reads the role readers'
    // replies: they need not wake for every report of a streaming unit.
    const auto idle = appMode == appModeMainView && ! mainViewHidden;

    for (auto& reader : roleReaders)
        if (reader != nullptr)
            reader->setReplyInterval (idle ? linkReplyIntervalMs : 0);

    const bool holdingOff = isTimerRunning (holdOffTimerId);

    for (int role = 0; role < 2; ++role)
    {
        const bool primary = role == 0;
        auto* reader6460 = readerFor (unitprotocol::type6460, primary).get();
        auto* reader6440 = readerFor (unitprotocol::type6440, primary).get();

        if (reader6440 == nullptr)
            continue;   // a 6460 alone is not polled

        auto* model6440 = findModel<C6440> (unitList, reader6440->unitIndex, unitprotocol::type6440);

        if (model6440 == nullptr)
            continue;

        auto* model6460 = reader6460 != nullptr ? findModel<C6460> (unitList, reader6460->unitIndex, unitprotocol::type6460)
                                                : nullptr;

        if (model6460 == nullptr)
        {
            poll (*reader6440, *model6440, linkReplyCounters[(size_t) (role * 3 + 2)], false);
            continue;
        }

        poll (*reader6460, *model6460, linkReplyCounters[(size_t) (role * 3)], true);
        poll (*reader6440, *model6440, linkReplyCounters[(size_t) (role * 3 + 1)], false);

        // the 6460 wins when both changed
        auto& remembered = lastLinkedSwitches[role];

        if (! followWhenChanged (packSwitches (*model6460), remembered, *model6440, *reader6440,
                                 unitprotocol::settingsPacketLength, holdingOff))
            followWhenChanged (packSwitches (*model6440), remembered, *model6460, *reader6460,
                               unitprotocol::commandPacketLength, holdingOff);
    }
}

#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    One flag of eight channels packed into a byte, as the 6440 and the 6460
    report and take them and as the cut/solo link compares them. The two
    units order the bits differently, so the order is always named.
*/
namespace channelflags
{
    enum class FirstChannel
    {
        inBit0,     // the 6440's reports and packets
        inBit7      // the 6460's reports and packet, and the link's comparison
    };

    constexpr int lowGroup  = 0;    // channels 1 to 8
    constexpr int highGroup = 8;    // channels 9 to 16

    /** The bit the group's i-th channel (from 0) is kept in. */
    constexpr int bitOf (int i, FirstChannel order) noexcept
    {
        return order == FirstChannel::inBit0 ? i : 7 - i;
    }

    /** The flags of channels first to first + 7; a flag is on when not 0. */
    template <typename Channels, typename Flag>
    juce::uint8 pack (const Channels& channels, int first, Flag flag, FirstChannel order) noexcept
    {
        juce::uint8 bits = 0;

        for (int i = 0; i < 8; ++i)
            if (channels[(size_t) (first + i)].*flag != 0)
                bits |= (juce::uint8) (1 << bitOf (i, order));

        return bits;
    }

    /** Sets the flags of channels first to first + 7 to 0 or 1 from bits. */
    template <typename Channels, typename Flag>
    void unpack (Channels& channels, int first, Flag flag, int bits, FirstChannel order) noexcept
    {
        for (int i = 0; i < 8; ++i)
            channels[(size_t) (first + i)].*flag = (juce::uint8) ((bits >> bitOf (i, order)) & 1);
    }
}

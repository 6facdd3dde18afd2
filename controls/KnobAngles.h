#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** The angle rules of the knob look-and-feels.

    Every rule maps a position byte (0..255) to degrees, clockwise on the
    screen from the picture as stored (pointer straight up). One rule turns
    both the live and the stored layer of a knob, so equal positions always
    put the marker on the pointer.
*/
namespace vesk::knobs
{
    /** Degrees to radians, as every knob layer turns. */
    constexpr float degreesToRadians = 0.017453292f;

    /** The sweep knobs: positions 24..238 span the whole sweep, centred on
        straight up; the rest of the byte continues round the circle.
    */
    float sweepAngle (juce::uint8 position, float sweepDegrees) noexcept;

    /** The attack-time pot: 1.4285715 degrees a step, 179 degrees at 0. */
    float fastAttackAngle (juce::uint8 position) noexcept;

    /** The detent tables, position 0 first (the most anticlockwise detent). */
    inline constexpr std::array<float, 3>  potMeterAngles          { 330.0f, 0.0f, 30.0f };
    inline constexpr std::array<float, 4>  recoveryAngles          { 315.0f, 345.0f, 15.0f, 45.0f };
    inline constexpr std::array<float, 11> gainMakeupAngles        { 210.0f, 240.0f, 270.0f, 300.0f, 330.0f, 0.0f,
                                                                     30.0f, 60.0f, 90.0f, 120.0f, 150.0f };
    inline constexpr std::array<float, 16> compressThresholdAngles { 240.0f, 255.0f, 270.0f, 285.0f, 300.0f, 315.0f,
                                                                     330.0f, 345.0f, 0.0f, 15.0f, 30.0f, 45.0f,
                                                                     60.0f, 75.0f, 90.0f, 105.0f };
    inline constexpr std::array<float, 5>  compressRatioAngles     { 300.0f, 330.0f, 0.0f, 30.0f, 60.0f };
    inline constexpr std::array<float, 17> limitLevelAngles        { 240.0f, 255.0f, 270.0f, 285.0f, 300.0f, 315.0f,
                                                                     330.0f, 345.0f, 0.0f, 15.0f, 30.0f, 45.0f,
                                                                     60.0f, 75.0f, 90.0f, 105.0f, 120.0f };

    /** A detent table looked up by position. A recall store is read without
        a range check, so a position past the table's end is drawn at the
        last detent rather than read from beyond the table.
    */
    template <size_t size>
    constexpr float tableAngle (const std::array<float, size>& table, juce::uint8 position) noexcept
    {
        return table[juce::jmin ((size_t) position, size - 1)];
    }
}

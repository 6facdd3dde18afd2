#include "controls/KnobAngles.h"

namespace vesk::knobs
{
    float sweepAngle (juce::uint8 position, float sweepDegrees) noexcept
    {
        // 0..23 wrap to 232..255, so the byte runs once round the circle
        const auto u = (float) (juce::uint8) (position - 24);
        const auto a = u * (sweepDegrees / 214.0f);
        const auto h = sweepDegrees * 0.5f;

        // a == h lands on 360, not 0: straight up either way
        return a > h ? a - h : a + (360.0f - h);
    }

    float fastAttackAngle (juce::uint8 position) noexcept
    {
        const auto a = (float) position * 1.4285715f - 31.0f;
        return a > 150.0f ? a - 150.0f : 360.0f - (150.0f - a);
    }
}

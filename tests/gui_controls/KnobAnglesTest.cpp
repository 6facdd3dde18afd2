/*
 * Checks the functions and tables that turn a knob position into a clockwise angle in degrees,
 * with 0 at 12 o'clock. The parameterised cases name a rule, a position and the expected angle,
 * and one helper picks the function that belongs to the name. Two plain tests add the choice of
 * 360 over 0 for the sweep and the even spacing of the detent tables.
 */
#include <gtest/gtest.h>
#include "controls/KnobAngles.h"

using namespace vesk::knobs;

namespace
{
    struct AngleCase
    {
        const char* rule;
        int position;
        float degrees;
    };

    // Narrows the position to a byte, as the controls store it, then calls the rule by name. The
    // sweep rule is tested with its 300 degree span.
    float angleOf (const AngleCase& c)
    {
        const juce::String rule (c.rule);
        const auto p = (juce::uint8) c.position;

        if (rule == "sweep")             return sweepAngle (p, 300.0f);
        if (rule == "fastAttack")        return fastAttackAngle (p);
        if (rule == "potMeter")          return tableAngle (potMeterAngles, p);
        if (rule == "recovery")          return tableAngle (recoveryAngles, p);
        if (rule == "gainMakeup")        return tableAngle (gainMakeupAngles, p);
        if (rule == "compressThreshold") return tableAngle (compressThresholdAngles, p);
        if (rule == "compressRatio")     return tableAngle (compressRatioAngles, p);
        if (rule == "limitLevel")        return tableAngle (limitLevelAngles, p);

        // The failure has to be recorded here, because the 0 returned afterwards equals the
        // expected angle of several detents and a misspelt rule name could pass.
        ADD_FAILURE() << "unknown rule " << c.rule;
        return 0.0f;
    }

    class AngleRules  : public ::testing::TestWithParam<AngleCase> {};
}

TEST_P (AngleRules, MapPositionToDegrees)
{
    // Compares plain numbers without wrapping, so 360 and 0 count as different even though they
    // look the same on screen.
    EXPECT_NEAR (angleOf (GetParam()), GetParam().degrees, 0.01f);
}

// The sweep cases below 24 show that the distance from 24 wraps as a byte: position 0 counts as
// 232 steps, 232 * 300 / 214 is 325.23, and less 150 this gives 175.23, one step after position
// 255. Fast attack starts at 179 and adds 10/7 degree per position, so 127 gives 360.43, which
// becomes 0.43.
INSTANTIATE_TEST_SUITE_P (EndsAndMiddles, AngleRules, ::testing::Values (
    // the sweep knobs: 24..238 span 300 degrees about straight up
    AngleCase { "sweep", 24, 210.0f },
    AngleCase { "sweep", 131, 360.0f },
    AngleCase { "sweep", 132, 1.4019f },
    AngleCase { "sweep", 238, 150.0f },
    AngleCase { "sweep", 239, 151.40f },
    AngleCase { "sweep", 255, 173.83f },
    AngleCase { "sweep", 0, 175.23f },
    AngleCase { "sweep", 23, 207.48f },
    // attack time: passes straight up between 126 and 127
    AngleCase { "fastAttack", 0, 179.0f },
    AngleCase { "fastAttack", 23, 211.857f },
    AngleCase { "fastAttack", 126, 359.0f },
    AngleCase { "fastAttack", 127, 0.42857f },
    AngleCase { "fastAttack", 128, 1.857f },
    AngleCase { "fastAttack", 238, 159.0f },
    AngleCase { "fastAttack", 255, 183.286f },
    // detent tables: both ends and the detent at 12 o'clock
    AngleCase { "potMeter", 0, 330.0f },
    AngleCase { "potMeter", 1, 0.0f },
    AngleCase { "potMeter", 2, 30.0f },
    AngleCase { "recovery", 0, 315.0f },
    AngleCase { "recovery", 1, 345.0f },
    AngleCase { "recovery", 2, 15.0f },
    AngleCase { "recovery", 3, 45.0f },
    AngleCase { "gainMakeup", 0, 210.0f },
    AngleCase { "gainMakeup", 5, 0.0f },
    AngleCase { "gainMakeup", 10, 150.0f },
    AngleCase { "compressThreshold", 0, 240.0f },
    AngleCase { "compressThreshold", 8, 0.0f },
    AngleCase { "compressThreshold", 15, 105.0f },
    AngleCase { "compressRatio", 0, 300.0f },
    AngleCase { "compressRatio", 2, 0.0f },
    AngleCase { "compressRatio", 4, 60.0f },
    AngleCase { "limitLevel", 0, 240.0f },
    AngleCase { "limitLevel", 8, 0.0f },
    AngleCase { "limitLevel", 16, 120.0f },
    // a hand-edited store can hold positions past a table: drawn at its last detent
    AngleCase { "potMeter", 3, 30.0f },
    AngleCase { "potMeter", 255, 30.0f },
    AngleCase { "recovery", 4, 45.0f },
    AngleCase { "gainMakeup", 11, 150.0f },
    AngleCase { "compressThreshold", 16, 105.0f },
    AngleCase { "compressRatio", 200, 60.0f },
    AngleCase { "limitLevel", 17, 120.0f },
    AngleCase { "limitLevel", 255, 120.0f }));

TEST (AngleRules, StraightUpIsDrawnAs360NotZero)
{
    // position 131 lands exactly on half the sweep and takes the upper branch
    EXPECT_FLOAT_EQ (sweepAngle (131, 300.0f), 360.0f);
}

TEST (AngleRules, EveryDetentStepIsOneStepClockwise)
{
    // Takes the table by reference to its own type, since the tables differ in length. It starts
    // at the second detent and does not compare the last with the first, because the travel does
    // not close a circle.
    auto expectSteps = [] (auto& table, float step)
    {
        for (size_t i = 1; i < table.size(); ++i)
        {
            // Adding 360 before the remainder keeps a step across 12 o'clock positive: from 345 to
            // 15 the difference is -330, which becomes 30.
            const auto diff = std::fmod (table[i] - table[i - 1] + 360.0f, 360.0f);
            EXPECT_FLOAT_EQ (diff, step) << "between detents " << i - 1 << " and " << i;
        }
    };

    expectSteps (recoveryAngles, 30.0f);
    expectSteps (gainMakeupAngles, 30.0f);
    expectSteps (compressThresholdAngles, 15.0f);
    expectSteps (compressRatioAngles, 30.0f);
    expectSteps (limitLevelAngles, 15.0f);
}

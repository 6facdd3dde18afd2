/*
 * Defines the constructors of twelve stepped-switch look-and-feels, one for each pairing of a
 * switch with a window size. The base class does all the drawing; a class here only hands it a
 * picture loader and the detent table that turns a position into degrees.
 */
#include "controls/DetentSwitchKnobs.h"
#include "controls/KnobAngles.h"
#include "controls/KnobPictures.h"

namespace
{
    using vesk::knobs::WindowSize;

    // The table is a template argument, so each instantiation is a plain function without state.
    // With recoveryAngles, position 1 gives 345 degrees, and position 9 is held at index 3, which
    // gives 45.
    template <const auto& table>
    float detentRule (const juce::Slider&, juce::uint8 position)
    {
        return vesk::knobs::tableAngle (table, position);
    }
}

// The size is pasted into the lambda as a constant, so the loader needs no capture.
#define VESK_DETENT_KNOB(className, table, size) \
    className::className() \
        : KnobLookAndFeel ([] { return Pictures { vesk::knobs::switchKnobLayers (size), \
                                                  vesk::knobs::switchKnobRing (size) }; }, \
                           detentRule<vesk::knobs::table>) \
    { \
    }

VESK_DETENT_KNOB (VeskKnobLimitLevel_S_LnF,        limitLevelAngles,        WindowSize::small)
VESK_DETENT_KNOB (VeskKnobLimitLevel_L_LnF,        limitLevelAngles,        WindowSize::large)
VESK_DETENT_KNOB (VeskKnobLimitRecovery_S_LnF,     recoveryAngles,          WindowSize::small)
VESK_DETENT_KNOB (VeskKnobLimitRecovery_L_LnF,     recoveryAngles,          WindowSize::large)
VESK_DETENT_KNOB (VeskKnobCompressRatio_S_LnF,     compressRatioAngles,     WindowSize::small)
VESK_DETENT_KNOB (VeskKnobCompressRatio_L_LnF,     compressRatioAngles,     WindowSize::large)
VESK_DETENT_KNOB (VeskKnobCompressThreshold_S_LnF, compressThresholdAngles, WindowSize::small)
VESK_DETENT_KNOB (VeskKnobCompressThreshold_L_LnF, compressThresholdAngles, WindowSize::large)
VESK_DETENT_KNOB (VeskKnobGainMakeup_S_LnF,        gainMakeupAngles,        WindowSize::small)
VESK_DETENT_KNOB (VeskKnobGainMakeup_L_LnF,        gainMakeupAngles,        WindowSize::large)
VESK_DETENT_KNOB (VeskKnobCompressRecovery_S_LnF,  recoveryAngles,          WindowSize::small)
VESK_DETENT_KNOB (VeskKnobCompressRecovery_L_LnF,  recoveryAngles,          WindowSize::large)

#undef VESK_DETENT_KNOB

/*
 * Defines the constructors of four knob look-and-feels, each pairing the grey sweep pictures of
 * one window size with an angle rule. The pictures are handed over as a loader, so constructing
 * one of these objects loads no picture.
 */
#include "controls/CompressorPotKnobs.h"
#include "controls/KnobAngles.h"
#include "controls/KnobPictures.h"

namespace
{
    using vesk::knobs::WindowSize;

    float potMeterRule (const juce::Slider&, juce::uint8 position)
    {
        return vesk::knobs::tableAngle (vesk::knobs::potMeterAngles, position);
    }

    float fastAttackRule (const juce::Slider&, juce::uint8 position)
    {
        // Position 0 gives -31, which wraps to 179 degrees; position 127 lands just past straight
        // up, at about 0.4.
        return vesk::knobs::fastAttackAngle (position);
    }
}

// the grey sweep knob's pictures, with the pot's own angle rule
#define VESK_POT_KNOB(className, rule, size) \
    className::className() \
        : KnobLookAndFeel ([] { return Pictures { vesk::knobs::sweepKnobLayers ("grey", size), \
                                                  vesk::knobs::sweepKnobRing (size) }; }, rule) \
    { \
    }

VESK_POT_KNOB (VeskKnobPotMeter_S_LnF,   potMeterRule,   WindowSize::small)
VESK_POT_KNOB (VeskKnobPotMeter_L_LnF,   potMeterRule,   WindowSize::large)
VESK_POT_KNOB (VeskKnobFastAttack_S_LnF, fastAttackRule, WindowSize::small)
VESK_POT_KNOB (VeskKnobFastAttack_L_LnF, fastAttackRule, WindowSize::large)

#undef VESK_POT_KNOB

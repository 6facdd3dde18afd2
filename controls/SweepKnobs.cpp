/*
 * Defines the constructors of six knob looks that differ only in picture colour and window size
 * and share one angle rule.
 */
#include "controls/SweepKnobs.h"
#include "controls/KnobAngles.h"
#include "controls/KnobPictures.h"
#include "controls/VeskRotary.h"

namespace
{
    using vesk::knobs::WindowSize;

    float sweepRule (const juce::Slider& control, juce::uint8 position)
    {
        // Any other slider casts to null; where jassert compiles to nothing, the angle then falls
        // back to a 300 degree sweep.
        auto* rotary = dynamic_cast<const VeskRotary*> (&control);
        jassert (rotary != nullptr);  // the sweep lives on the VeskRotary
        return vesk::knobs::sweepAngle (position, rotary != nullptr ? rotary->sweepDegrees : 300.0f);
    }
}

// The lambda needs no captures because colour and size are pasted in as literals, giving each
// class its own picture function.
#define VESK_SWEEP_KNOB(className, colour, size) \
    className::className() \
        : KnobLookAndFeel ([] { return Pictures { vesk::knobs::sweepKnobLayers (colour, size), \
                                                  vesk::knobs::sweepKnobRing (size) }; }, sweepRule) \
    { \
    }

VESK_SWEEP_KNOB (BlueKnobSmallLnF, "blue", WindowSize::small)
VESK_SWEEP_KNOB (BlueKnobLargeLnF, "blue", WindowSize::large)
VESK_SWEEP_KNOB (GreyKnobSmallLnF, "grey", WindowSize::small)
VESK_SWEEP_KNOB (GreyKnobLargeLnF, "grey", WindowSize::large)
VESK_SWEEP_KNOB (RedKnobSmallLnF,  "red",  WindowSize::small)
VESK_SWEEP_KNOB (RedKnobLargeLnF,  "red",  WindowSize::large)

#undef VESK_SWEEP_KNOB

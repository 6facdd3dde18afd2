#pragma once

#include "controls/KnobLookAndFeel.h"

/** The picture sets the knob families are built from, loaded through the
    image cache so every class of a size shares one decoded copy.
*/
namespace vesk::knobs
{
    enum class WindowSize { small, large };

    /** The layers of a sweep knob of this colour ("blue", "grey", "red"):
        knob (live), lighting (static), marker (stored).
    */
    std::vector<KnobLookAndFeel::Layer> sweepKnobLayers (const juce::String& colour, WindowSize);
    juce::Image sweepKnobRing (WindowSize);

    /** The layers of a detent-switch knob: skirt (static), shadow (live,
        pivot moved right and down), cap (static), pointer (live), marker
        (stored).
    */
    std::vector<KnobLookAndFeel::Layer> switchKnobLayers (WindowSize);
    juce::Image switchKnobRing (WindowSize);
}

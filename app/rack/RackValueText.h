#pragma once

#include "app/rack/RackControl.h"

#include <optional>

//==============================================================================
/** What a pot's box shows and takes. */
namespace rackvaluetext
{
    /** The value as the box shows it; a step number with the last step: "8/15". */
    juce::String textOf (int value, const RackControl& control);

    /** The value typed into a pot's box: a whole number in the control's
        range, for a stepped knob also written with its last step ("8/15");
        nothing for any other text. */
    std::optional<int> valueOf (const juce::String& text, const RackControl& control);
}

/*
 * Hands the slider's current value back for whatever value is attempted.
 */
#include "controls/VeskKnob.h"

VeskKnob::VeskKnob (const juce::String& componentName)
    : juce::Slider (componentName)
{
}

VeskKnob::~VeskKnob() = default;

double VeskKnob::snapValue (double, DragMode)
{
    return getValue();
}

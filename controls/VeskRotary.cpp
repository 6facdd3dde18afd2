/*
 * Refuses mouse changes by snapping each attempt to the current value.
 */
#include "controls/VeskRotary.h"

VeskRotary::VeskRotary (const juce::String& componentName)
    : juce::Slider (componentName)
{
}

VeskRotary::~VeskRotary() = default;

double VeskRotary::snapValue (double, DragMode)
{
    return getValue();
}

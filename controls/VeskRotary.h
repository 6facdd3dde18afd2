#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A pot of the 6420, 6430 and 6460 editors, drawn by the sweep knobs
    (BlueKnob..., GreyKnob..., RedKnob...LnF).

    A display only: the editor writes the fields and then repaints (writing
    alone draws nothing new); no mouse action changes the control. The
    slider's own value and range are never drawn. Until an editor writes
    them, both positions are 132, so knob and marker stand together.

    Use the Rotary style with no text box, give it a sweep knob
    look-and-feel and exactly that look-and-feel's picture size.
*/
class VeskRotary  : public juce::Slider
{
public:
    explicit VeskRotary (const juce::String& componentName);
    ~VeskRotary() override;

    /** Every value the mouse tries to set ends here and is refused. */
    double snapValue (double attemptedValue, DragMode) override;

    juce::uint8 storedValue = 132;   // the position in the recall store (the target)
    juce::uint8 liveValue = 132;     // the position the unit last reported
    bool highlighted = false;        // the pot to turn now: drawn with the ring
    float sweepDegrees = 300.0f;     // the total sweep of the knob

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskRotary)
};

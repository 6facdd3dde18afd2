#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A pot of the 3190 editor, drawn by the compressor knob look-and-feels.

    A display only: the editor writes the three fields and then repaints
    (writing alone draws nothing new); no mouse action changes the control.
    The slider's own value and range are never drawn.

    Use the Rotary style with no text box, give it a knob look-and-feel and
    exactly that look-and-feel's picture size.
*/
class VeskKnob  : public juce::Slider
{
public:
    explicit VeskKnob (const juce::String& componentName);
    ~VeskKnob() override;

    /** Every value the mouse tries to set ends here and is refused. */
    double snapValue (double attemptedValue, DragMode) override;

    juce::uint8 storedValue = 0;   // the position in the recall store (the target)
    juce::uint8 liveValue = 0;     // the position the unit last reported
    bool highlighted = false;      // the pot to turn now: drawn with the ring

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKnob)
};

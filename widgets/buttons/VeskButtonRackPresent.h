#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a VeskButtonWithRack (a unit tile): its picture, model, name and role; pale, at half opacity and reading "Excluded" while toggled.
*/
class VeskButtonRackPresent  : public juce::LookAndFeel_V2
{
public:
    VeskButtonRackPresent();
    ~VeskButtonRackPresent() override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool highlighted, bool down) override;

    /** The picture of the tile drawn last, held while it is drawn. */
    juce::Image lastPicture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskButtonRackPresent)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

/** The scheme every knob look-and-feel follows: a knob is a stack of
    pictures drawn in order, each one of three kinds.

    - static: unturned, scaled into the slider area (skirts, lighting);
    - live: at picture size in the control's top-left corner, turned about
      its centre (plus a fixed pivot offset) to the control's liveValue;
    - stored: the marker, placed like a live layer but turned to the
      storedValue; while the control is highlighted the ring picture is
      drawn in its place. It is always the last layer.

    The angle rule maps a position byte to degrees (see KnobAngles.h); the
    same rule turns the live and the stored layers. The subclasses only
    choose their pictures and rule; one instance may be shared by any number
    of display controls (VeskKnob or VeskRotary), whose fields it reads at
    every draw. Pictures that failed to load draw nothing. A subclass that
    names its pictures through a loader has them decoded at their first use,
    so the large window's knobs cost nothing until the window goes large;
    use it from the message thread only.
*/
class KnobLookAndFeel  : public juce::LookAndFeel_V3
{
public:
    enum class LayerKind { staticLayer, liveLayer, storedLayer };

    struct Layer
    {
        LayerKind kind;
        juce::Image picture;
        juce::Point<float> pivotOffset;  // from the picture's centre
    };

    struct Pictures
    {
        std::vector<Layer> layers;   // in drawing order
        juce::Image ring;
    };

    using PictureLoader = std::function<Pictures()>;

    /** Maps a control and one of its position bytes to degrees clockwise. */
    using AngleRule = std::function<float (const juce::Slider&, juce::uint8 position)>;

    ~KnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    /** The angle (degrees) this class turns a position byte to on a control. */
    float angleFor (const juce::Slider& control, juce::uint8 position) const;

    /** The layers in drawing order, and the ring that stands in for the
        marker on a highlighted control.
    */
    const std::vector<Layer>& getLayers() const     { return pictures().layers; }
    const juce::Image& getRing() const              { return pictures().ring; }

    /** The side of the square pictures: the size to give a control. */
    int getPictureSize() const;

protected:
    KnobLookAndFeel (std::vector<Layer> layersInDrawingOrder, juce::Image ringPicture, AngleRule rule);
    KnobLookAndFeel (PictureLoader loader, AngleRule rule);

private:
    const Pictures& pictures() const;

    mutable PictureLoader loader;       // empty once the pictures are in
    mutable Pictures loaded;
    const AngleRule angleRule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLookAndFeel)
};

/*
 * Draws a knob as a stack of pictures turned to the positions held by the control. A draw first
 * reads the control's stored and live bytes, turns both into degrees through the angle rule, then
 * walks the layers from bottom to top. The pictures come either ready-made from the constructor or
 * from a loader that is run at first use, and the drawing and the getters reach them through the
 * same accessor.
 */
#include "controls/KnobLookAndFeel.h"
#include "controls/KnobAngles.h"
#include "controls/VeskKnob.h"
#include "controls/VeskRotary.h"

namespace
{
    struct DisplayValues
    {
        juce::uint8 stored, live;
        bool highlighted;
    };

    std::optional<DisplayValues> displayValuesOf (const juce::Slider& control)
    {
        // The two control types are tried in turn by dynamic_cast; a slider of another type gives
        // an empty result, and nothing is drawn for it.
        if (auto* knob = dynamic_cast<const VeskKnob*> (&control))
            return DisplayValues { knob->storedValue, knob->liveValue, knob->highlighted };

        if (auto* rotary = dynamic_cast<const VeskRotary*> (&control))
            return DisplayValues { rotary->storedValue, rotary->liveValue, rotary->highlighted };

        return {};
    }

    // The pivot is in the picture's own pixels: a 74-pixel picture with an offset of (7, 7) turns
    // about (44, 44).
    void drawTurned (juce::Graphics& g, const juce::Image& picture, float degrees, juce::Point<float> pivotOffset)
    {
        if (! picture.isValid())
            return;

        // turned about the picture's own centre, with its top-left corner
        // on the control's origin whatever the slider area is
        const auto pivot = juce::Point<float> ((float) picture.getWidth() * 0.5f,
                                               (float) picture.getHeight() * 0.5f) + pivotOffset;

        g.drawImageTransformed (picture,
                                juce::AffineTransform::rotation (degrees * vesk::knobs::degreesToRadians,
                                                                 pivot.x, pivot.y),
                                false);
    }
}

KnobLookAndFeel::KnobLookAndFeel (std::vector<Layer> layersInDrawingOrder, juce::Image ringPicture, AngleRule rule)
    : loaded { std::move (layersInDrawingOrder), std::move (ringPicture) },
      angleRule (std::move (rule))
{
    jassert (! loaded.layers.empty() && loaded.layers.back().kind == LayerKind::storedLayer);
}

KnobLookAndFeel::KnobLookAndFeel (PictureLoader pictureLoader, AngleRule rule)
    : loader (std::move (pictureLoader)),
      angleRule (std::move (rule))
{
    jassert (loader != nullptr);
}

const KnobLookAndFeel::Pictures& KnobLookAndFeel::pictures() const
{
    if (loader != nullptr)
    {
        // The exchange empties the loader before calling it, so it runs only once, even when it
        // brings back invalid pictures. These mutable members have no lock, which is why the first
        // use must be on the message thread.
        JUCE_ASSERT_MESSAGE_THREAD
        loaded = std::exchange (loader, nullptr)();
        jassert (! loaded.layers.empty() && loaded.layers.back().kind == LayerKind::storedLayer);
    }

    return loaded;
}

KnobLookAndFeel::~KnobLookAndFeel() = default;

float KnobLookAndFeel::angleFor (const juce::Slider& control, juce::uint8 position) const
{
    return angleRule (control, position);
}

int KnobLookAndFeel::getPictureSize() const
{
    for (auto& layer : pictures().layers)
        if (layer.picture.isValid())
            return layer.picture.getHeight();

    return 0;
}

void KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float, float, float, juce::Slider& control)
{
    const auto values = displayValuesOf (control);

    if (! values.has_value())
        return;  // only display controls carry the positions to draw

    // Worked out once per draw, so that several live layers, such as a switch's shadow and
    // pointer, turn by the same angle.
    const auto liveAngle = angleFor (control, values->live);
    const auto storedAngle = angleFor (control, values->stored);

    const auto& [layers, ring] = pictures();

    for (auto& layer : layers)
    {
        switch (layer.kind)
        {
            case LayerKind::staticLayer:
                if (layer.picture.isValid())
                {
                    // The source is a square with the picture's height as its side, stretched to
                    // the slider area.
                    const auto side = layer.picture.getHeight();
                    g.drawImage (layer.picture, x, y, width, height, 0, 0, side, side, false);
                }
                break;

            case LayerKind::liveLayer:
                drawTurned (g, layer.picture, liveAngle, layer.pivotOffset);
                break;

            case LayerKind::storedLayer:
                // The ring takes the marker's angle and pivot offset, but its centre comes from
                // its own size, so the two pictures must match in size to share a pivot.
                drawTurned (g, values->highlighted ? ring : layer.picture,
                            storedAngle, layer.pivotOffset);
                break;
        }
    }
}

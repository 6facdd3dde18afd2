/*
 * Builds the layer stacks and ring pictures for the two knob families. Picture names are put
 * together from a family prefix, a part or colour and a size suffix, and the order of each
 * returned list is the order in which the base class paints it.
 */
#include "controls/KnobPictures.h"
#include "resources/Pictures.h"

namespace vesk::knobs
{
    namespace
    {
        juce::String suffix (WindowSize size)
        {
            return size == WindowSize::small ? "_small.png" : "_large.png";
        }

        using Kind = KnobLookAndFeel::LayerKind;
    }

    std::vector<KnobLookAndFeel::Layer> sweepKnobLayers (const juce::String& colour, WindowSize size)
    {
        // Grey at the small size asks for "knob_grey_small.png". The lighting lies above the
        // turning knob but is static, so the highlights stay put while the knob turns.
        return { { Kind::liveLayer,   pictures::get ("knob_" + colour + suffix (size)), {} },
                 { Kind::staticLayer, pictures::get ("knob_lighting" + suffix (size)), {} },
                 { Kind::storedLayer, pictures::get ("knob_marker" + suffix (size)), {} } };
    }

    juce::Image sweepKnobRing (WindowSize size)
    {
        return pictures::get ("knob_ring" + suffix (size));
    }

    std::vector<KnobLookAndFeel::Layer> switchKnobLayers (WindowSize size)
    {
        // the shadow turns about a point near its own middle, so it stays
        // below and right of the bar at every detent
        const auto shadowPivot = size == WindowSize::small ? juce::Point<float> (7.0f, 7.0f)
                                                           : juce::Point<float> (10.0f, 10.0f);

        // The shadow falls on the skirt but is covered by the cap and pointer, so it must stay
        // second. The marker must stay last, as the base class asserts.
        return { { Kind::staticLayer, pictures::get ("switchknob_skirt" + suffix (size)), {} },
                 { Kind::liveLayer,   pictures::get ("switchknob_shadow" + suffix (size)), shadowPivot },
                 { Kind::staticLayer, pictures::get ("switchknob_cap" + suffix (size)), {} },
                 { Kind::liveLayer,   pictures::get ("switchknob_pointer" + suffix (size)), {} },
                 { Kind::storedLayer, pictures::get ("switchknob_marker" + suffix (size)), {} } };
    }

    juce::Image switchKnobRing (WindowSize size)
    {
        return pictures::get ("switchknob_ring" + suffix (size));
    }
}

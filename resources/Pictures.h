#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vesk::pictures
{
    /** The compiled-in picture with this file name (as in resources/, e.g.
        "knob3190_small.png"), decoded once through the image cache, which
        keys it by the address of its data. An unknown name gives an invalid
        image, so a missing picture shows as nothing rather than as a crash.
    */
    juce::Image get (const juce::String& fileName);

    /** True when a picture of this file name is compiled in. */
    bool exists (const juce::String& fileName);

    /** The file names of every compiled-in picture. */
    juce::StringArray allNames();
}

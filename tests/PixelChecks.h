#pragma once

// Comparing what components and look-and-feels draw, pixel by pixel.

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
    /** The same size and every pixel equal. */
    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The brightness of the darkest opaque pixel (1 when there is none):
        black lettering shows as near 0, greyed lettering well above. */
    inline float darkest (const juce::Image& image)
    {
        float d = 1.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    d = juce::jmin (d, image.getPixelAt (x, y).getBrightness());

        return d;
    }
}

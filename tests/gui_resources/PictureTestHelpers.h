/*
 * Loads compiled-in pictures in one pixel format and reduces an area of them to a few numbers: the
 * bounds of visible pixels, their centre of mass, the highest alpha and the share passing a colour
 * test. The measuring functions read every pixel of the given area, which must lie within the
 * image, and change nothing. An area with nothing to measure gives a fixed result instead of an
 * error, so callers should check that a picture is valid first.
 */
#pragma once

#include "resources/Pictures.h"

// Small measurements on decoded pictures, shared by the picture tests.
namespace picturetest
{
    inline juce::Image load (const juce::String& name)
    {
        // converted so pixel reads don't depend on the decoder's format
        auto image = vesk::pictures::get (name);
        // An invalid image is handed back as it is, so the caller's isValid() check still sees the
        // failure.
        return image.isValid() ? image.convertedToFormat (juce::Image::ARGB) : image;
    }

    /** The smallest rectangle holding every pixel whose alpha exceeds the threshold. */
    inline juce::Rectangle<int> alphaBounds (const juce::Image& image, juce::Rectangle<int> area, int threshold = 8)
    {
        // The bounds start inside out, so the first hit sets all four edges; if none comes, x1
        // stays below x0 and the result is an empty rectangle.
        int x0 = area.getRight(), y0 = area.getBottom(), x1 = area.getX() - 1, y1 = area.getY() - 1;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (data.getPixelColour (x, y).getAlpha() > threshold)
                {
                    x0 = juce::jmin (x0, x); x1 = juce::jmax (x1, x);
                    y0 = juce::jmin (y0, y); y1 = juce::jmax (y1, y);
                }

        // The largest hit is inclusive but the rectangle's right and bottom are exclusive, hence +
        // 1: a single hit at (5, 5) gives a 1 by 1 rectangle.
        return x1 < x0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1 + 1, y1 + 1);
    }

    inline juce::Rectangle<int> alphaBounds (const juce::Image& image, int threshold = 8)
    {
        return alphaBounds (image, image.getBounds(), threshold);
    }

    /** The alpha-weighted centre of the pixels in the area. */
    inline juce::Point<double> alphaCentroid (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0, sx = 0, sy = 0;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto a = (double) data.getPixelColour (x, y).getAlpha();
                // Pixels count at their middle, so an evenly filled 58 px wide picture has its
                // centre at 29.0, matching side * 0.5.
                sum += a; sx += a * (x + 0.5); sy += a * (y + 0.5);
            }

        // With no visible pixel there is no centre; (-1, -1) lies outside any picture and fails
        // the callers' nearness checks.
        return sum > 0 ? juce::Point<double> (sx / sum, sy / sum) : juce::Point<double> (-1, -1);
    }

    inline int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        int m = 0;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                m = juce::jmax (m, (int) data.getPixelColour (x, y).getAlpha());

        return m;
    }

    /** Share of the area's pixels that pass the test. */
    inline double share (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
    {
        int hits = 0, count = 0;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++count)
                hits += test (data.getPixelColour (x, y)) ? 1 : 0;

        // An empty area gives 0.0, which fails a "greater than" check but passes a check for
        // exactly none.
        return count > 0 ? (double) hits / count : 0.0;
    }

    inline bool isMagenta (juce::Colour c)
    {
        return c.getAlpha() > 200 && c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() < 190;
    }

    // Light means near white: brightness is the strongest channel, and low saturation keeps the
    // weakest above three quarters of it. A bright yellow is therefore not light.
    inline bool isLight (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.8f && c.getSaturation() < 0.25f; }
    inline bool isDark (juce::Colour c)  { return c.getAlpha() > 200 && c.getBrightness() < 0.25f; }
}

/*
 * Judges rendered controls by their pixels. A component is drawn into an image, a colour predicate
 * picks out pixels, and their centroid becomes a dial angle that can be compared with an expected
 * one across the 0/360 seam.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

#include "PixelChecks.h"

namespace knobtest
{
    /** Where the pixels of one colour lie on a picture. */
    struct Blob
    {
        int count = 0;
        juce::Point<float> centroid;
    };

    inline Blob findColour (const juce::Image& image, std::function<bool (juce::Colour)> matches)
    {
        Blob blob;
        juce::Point<double> sum;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                {
                    /* Pixel centres are summed, so a lone match at (3, 4) gives the centroid (3.5,
                       4.5). */
                    ++blob.count;
                    sum += { x + 0.5, y + 0.5 };
                }

        /* Without a match the centroid stays at (0, 0), so check count before using it. */
        if (blob.count > 0)
            blob.centroid = { (float) (sum.x / blob.count), (float) (sum.y / blob.count) };

        return blob;
    }

    inline std::function<bool (juce::Colour)> near (juce::Colour target, int tolerance = 60)
    {
        /* Captures by value, because the predicate outlives this call's parameters. */
        return [=] (juce::Colour c)
        {
            return c.getAlpha() > 128
                && std::abs (c.getRed() - target.getRed()) <= tolerance
                && std::abs (c.getGreen() - target.getGreen()) <= tolerance
                && std::abs (c.getBlue() - target.getBlue()) <= tolerance;
        };
    }

    /** Degrees clockwise from straight up of a point about a centre, 0..360. */
    inline float clockwiseAngle (juce::Point<float> centre, juce::Point<float> p)
    {
        /* Image y grows downwards, hence centre.y - p.y; a point straight left gives -90, returned
           as 270. */
        auto degrees = juce::radiansToDegrees (std::atan2 (p.x - centre.x, centre.y - p.y));
        return degrees < 0.0f ? degrees + 360.0f : degrees;
    }

    /** The smallest difference of two angles in degrees. */
    inline float angleBetween (float a, float b)
    {
        auto d = std::fmod (std::abs (a - b), 360.0f);
        /* 350 and 10 differ by 340, which becomes 20. */
        return d > 180.0f ? 360.0f - d : d;
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    using pixels::samePixels;
}

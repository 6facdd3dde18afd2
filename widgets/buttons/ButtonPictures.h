#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** Helpers shared by the button look-and-feels. */
namespace buttonpictures
{
    /** The compiled-in picture of that file name as a drawable, or null when it
        is not compiled in (the button then shows nothing in its place). */
    std::unique_ptr<juce::Drawable> loadDrawable (const juce::String& fileName);

    /** The compiled-in picture, or an invalid image when it is missing. */
    juce::Image loadImage (const juce::String& fileName);

    /** The drawables of a table of picture names, each decoded the first
        time it is asked for: a look-and-feel of the large window decodes
        nothing until the window goes large. Message thread only. */
    class LazyDrawables
    {
    public:
        template <size_t numNames>
        explicit LazyDrawables (const char* const (&names)[numNames])
            : fileNames (names, names + numNames), drawables (numNames) {}

        /** The drawable at that index, or null when it is missing or out of range. */
        const juce::Drawable* operator[] (size_t index) const;

        size_t size() const noexcept    { return fileNames.size(); }

    private:
        std::vector<const char*> fileNames;
        mutable std::vector<std::unique_ptr<juce::Drawable>> drawables;
        mutable std::vector<bool> tried = std::vector<bool> (fileNames.size());
    };

    /** Draws the drawable stretched over the whole button (nothing when null). */
    void drawStretched (juce::Graphics&, const juce::Drawable*, const juce::Component& button);

    /** One line of text, centred in the area, ellipsed when too wide, in the
        default typeface at the given height. */
    void drawTextLine (juce::Graphics&, const juce::String& text,
                       juce::Rectangle<float> area, float fontHeight);

    /** One line of text whose middle lies on y, centred horizontally over x0..x1. */
    void drawTextCentredOn (juce::Graphics&, const juce::String& text,
                            float x0, float x1, float y, float fontHeight);


    // The pictures each look-and-feel stacks, in the order its state members index them.
    inline const char* const ledSmall[]    = { "led_unlit_small.png", "led_red_small.png", "led_blue_small.png",
                                               "led_green_small.png", "led_yellow_small.png" };
    inline const char* const ledLarge[]    = { "led_unlit_large.png", "led_red_large.png", "led_blue_large.png",
                                               "led_green_large.png", "led_yellow_large.png" };
    inline const char* const capSmall[]    = { "cap_unlit_small.png", "cap_yellow_small.png", "cap_red_small.png",
                                               "cap_green_small.png", "cap_badge_small.png" };
    inline const char* const capLarge[]    = { "cap_unlit_large.png", "cap_yellow_large.png", "cap_red_large.png",
                                               "cap_green_large.png", "cap_badge_large.png" };
    inline const char* const legendSmall[] = { "legend_2trmix_small.png", "legend_hpmon_small.png", "legend_insmix_small.png",
                                               "legend_ins_small.png", "legend_w_small.png", "legend_altspk_small.png",
                                               "legend_pre_small.png", "legend_post_small.png", "legend_m_small.png" };
    inline const char* const legendLarge[] = { "legend_2trmix_large.png", "legend_hpmon_large.png", "legend_insmix_large.png",
                                               "legend_ins_large.png", "legend_w_large.png", "legend_altspk_large.png" };
    inline const char* const keySmall[]    = { "key6440_white_small.png", "key6440_yellow_small.png", "key6440_red_small.png" };
    inline const char* const keyLarge[]    = { "key6440_white_large.png", "key6440_yellow_large.png", "key6440_red_large.png" };

    /** The cap index (into capSmall/capLarge) for a stateIndex:
        0 unlit, 3 yellow, 5 red, 6 emblem, anything else green. */
    int capForState (int stateIndex);
    /** The LED index for a state: unlit unless lit and stateIndex is 1 to 4. */
    int ledForState (bool ledOn, int stateIndex);
    /** The 6440 key index: 0 white, 2 yellow, anything else red. */
    int keyForState (int stateIndex);

    /** Every picture the button look-and-feels and the main view name. */
    juce::StringArray allPictureNames();
}

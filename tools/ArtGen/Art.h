#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

/*  Shared drawing helpers and the palette of every picture. One palette and
    one light direction (from the upper left) keep the knobs, caps, panels and
    unit pictures looking like parts of one rack.
*/
namespace artgen
{
    namespace palette
    {
        const juce::Colour page        { 0xfff3f3f3 };
        const juce::Colour plate       { 0xffe3e1db };   // front-panel paint
        const juce::Colour plateEdge   { 0xffb4b0a6 };
        const juce::Colour ink         { 0xff222428 };   // panel lettering
        const juce::Colour inkSoft     { 0xff5a5c60 };
        const juce::Colour marker      { 0xfff7a1ff };   // stored position
        const juce::Colour markerEdge  { 0xffb04cc0 };
        const juce::Colour ring        { 0xffffd21a };   // "turn this one"
        const juce::Colour knobBlue    { 0xff2d5a9c };
        const juce::Colour knobRed     { 0xffb3302b };
        const juce::Colour knobGrey    { 0xff73777d };
        const juce::Colour pointer     { 0xfff6f4ee };
        const juce::Colour barKnob     { 0xff39424f };   // detent-switch bar
        const juce::Colour capDark     { 0xff23272d };
        const juce::Colour metal       { 0xffc9ccd0 };
        const juce::Colour accent      { 0xffc4141a };   // maker red
        const juce::Colour slot        { 0xff1b1c1f };
    }

    /** One finished picture, by its file name. */
    struct Picture
    {
        juce::String name;
        juce::Image image;
        bool previewOnly = false;   // shown on the contact sheet, never written as a resource
    };

    using Pictures = std::vector<Picture>;

    /** A transparent ARGB canvas of the given size, drawn by the function. */
    juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint);

    /** An opaque-capable RGB canvas (no alpha channel). */
    juce::Image drawOpaque (int width, int height, const std::function<void (juce::Graphics&)>& paint);

    /** The typeface the panel lettering uses (a condensed sans). */
    juce::Font panelFont (float height, bool bold = true);

    /** A wider sans for logo and tool texts. */
    juce::Font plainFont (float height, bool bold = true);

    /** A path blurred into a soft shadow. */
    void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset);

    /** Turns a point about a centre: degrees clockwise from straight up. */
    juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees);

    // Every module adds its pictures to the list.
    void addKnobs (Pictures&);
    void addAtlas (Pictures&);
    void addButtons (Pictures&);
    void addIcons (Pictures&);
    void addUnits (Pictures&);
    /** False when a panel legend found no room (written to std::cerr). */
    bool addPanels (Pictures&);

    /** Editor pages put together from the panels and the control pictures, to look them over. */
    void addPanelPreviews (Pictures&, const Pictures& drawn);

    /** The OpenGL view's two modes replayed in software from the atlas, to look them over. */
    void addAtlasPreviews (Pictures&, const juce::Image& atlas);

    // Drawing pieces shared between modules (unit pictures reuse the knobs).
    enum class SweepColour { blue, red, grey };
    juce::Colour sweepColour (SweepColour);

    /** A sweep knob body of radius r (with its pointer line) centred at c. */
    void drawSweepBody (juce::Graphics&, juce::Point<float> c, float r, juce::Colour body, bool pointerLine = true);

    /** Directional lighting over a knob body of radius r, translucent only. */
    void drawSweepLighting (juce::Graphics&, juce::Point<float> c, float r);

    /** A small bar-shaped detent knob seen from the front, for unit pictures. */
    void drawMiniBarKnob (juce::Graphics&, juce::Point<float> c, float r, float degrees);

    /** A small complete sweep knob for unit pictures. */
    void drawMiniKnob (juce::Graphics&, juce::Point<float> c, float r, juce::Colour body, float degrees);

    /** A rounded-square lamp key (cap or lamp) in the given colour. */
    void drawKeyCap (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, bool lit);

    /** An LED of diameter d at c. */
    void drawLed (juce::Graphics&, juce::Point<float> c, float d, juce::Colour colour, bool lit);

    /** The maker's emblem into a square area. */
    void drawEmblem (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);

    /** A fader slot with its scale. */
    void drawFaderSlot (juce::Graphics&, float centreX, float top, float bottom, float width);
}

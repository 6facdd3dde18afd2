/*
 * Makes the canvases that pictures are painted on and holds the small drawing pieces they share:
 * fonts, shadows, lamp keys, LEDs, the emblem and fader slots. draw and drawOpaque run a paint
 * function at once on a fresh software image and hand back the result. The key, LED, emblem and
 * slot routines work on the caller's Graphics and leave its colour or gradient changed, so a
 * caller sets its own fill afterwards. Their proportions come mostly from the given size, so one
 * routine serves large and small pictures. Fonts come from files through a cache that lasts until
 * the framework shuts down.
 */
#include "Art.h"

namespace artgen
{
    juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        // The canvas starts cleared to full transparency, so whatever the paint function leaves
        // untouched stays see-through. The software image type keeps the pixels in ordinary
        // memory.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        paint (g);
        return image;
    }

    juce::Image drawOpaque (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        // With no alpha channel the cleared canvas is black, so the paint function has to fill the
        // background itself, as the atlas previews do with fillAll.
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    namespace
    {
        juce::Typeface::Ptr loadTypeface (const char* fileName)
        {
            // Loaded from the file itself, so a run draws the same letters
            // whatever fonts the system would otherwise pick.
            juce::File file (juce::String ("/usr/share/fonts/truetype/dejavu/") + fileName);
            juce::MemoryBlock data;

            if (file.loadFileAsData (data))
                return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

            return nullptr;
        }

        /** The faces loaded so far. Let go as the framework shuts down, with
            the glyphs each keeps, not after it at the program's exit. */
        struct LoadedFaces  : public juce::DeletedAtShutdown
        {
            // Resets the singleton's static pointer; without this a later getInstance would hand
            // out the deleted object.
            ~LoadedFaces() override     { clearSingletonInstance(); }

            std::map<juce::String, juce::Typeface::Ptr> faces;

            JUCE_DECLARE_SINGLETON (LoadedFaces, false)
        };

        JUCE_IMPLEMENT_SINGLETON (LoadedFaces)

        juce::Font fontFrom (const char* fileName, float height)
        {
            // The lookup inserts a null entry for a new name, and the reference lets the load
            // below fill it in place. A face that fails to load stays null, so its file is tried
            // again on the next call, and the text falls back to the default font at the same
            // height.
            auto& face = LoadedFaces::getInstance()->faces[fileName];

            if (face == nullptr)
                face = loadTypeface (fileName);

            if (face != nullptr)
                return juce::Font (face).withHeight (height);

            return juce::Font (height);
        }
    }

    juce::Font panelFont (float height, bool bold)
    {
        return fontFrom (bold ? "DejaVuSansCondensed-Bold.ttf" : "DejaVuSansCondensed.ttf", height);
    }

    juce::Font plainFont (float height, bool bold)
    {
        return fontFrom (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf", height);
    }

    void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset)
    {
        // Draws the shadow alone, so a caller that wants the shape itself fills it afterwards. The
        // radius must be above zero, which DropShadow asserts.
        juce::DropShadow (colour, radius, offset).drawForPath (g, shape);
    }

    juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
    {
        auto a = juce::degreesToRadians (degrees);
        // Screen y grows downwards, hence the minus on the cosine. With radius 10, 0 degrees lands
        // 10 above the centre and 90 degrees lands 10 to its right.
        return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
    }

    juce::Colour sweepColour (SweepColour c)
    {
        switch (c)
        {
            case SweepColour::blue: return palette::knobBlue;
            case SweepColour::red:  return palette::knobRed;
            case SweepColour::grey: return palette::knobGrey;
        }

        return palette::knobGrey;
    }

    void drawKeyCap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
    {
        auto corner = area.getWidth() * 0.16f;
        juce::Path body;
        body.addRoundedRectangle (area, corner);

        // The lower limits keep the shadow present on tiny caps: a width of 10 would round to a
        // blur of 1 and no offset, and gets 2 and (1, 1) instead. A width of 100 gives 8 and (4,
        // 5).
        softShadow (g, body, juce::Colours::black.withAlpha (0.45f), juce::jmax (2, juce::roundToInt (area.getWidth() * 0.08f)),
                    { juce::jmax (1, juce::roundToInt (area.getWidth() * 0.04f)), juce::jmax (1, juce::roundToInt (area.getWidth() * 0.05f)) });

        // bezel, then the face a little inset
        g.setGradientFill ({ colour.darker (0.55f), area.getX(), area.getY(),
                             colour.darker (1.1f), area.getRight(), area.getBottom(), false });
        g.fillPath (body);

        auto face = area.reduced (area.getWidth() * 0.07f);
        auto faceTop = lit ? colour.brighter (0.25f) : colour.brighter (0.12f);
        auto faceBottom = lit ? colour : colour.darker (0.18f);
        g.setGradientFill ({ faceTop, face.getX(), face.getY(), faceBottom, face.getX(), face.getBottom(), false });
        g.fillRoundedRectangle (face, corner * 0.8f);

        if (lit)
        {
            // the lamp behind the cap glows through its middle
            juce::ColourGradient glow (juce::Colours::white.withAlpha (0.3f), face.getCentreX(), face.getCentreY(),
                                       juce::Colours::white.withAlpha (0.0f), face.getRight(), face.getCentreY(), true);
            g.setGradientFill (glow);
            g.fillRoundedRectangle (face, corner * 0.8f);
        }

        // a thin highlight along the top edge
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.35f));
        // The inset equals the corner radius of the face, so the line covers just the straight
        // part of the top edge.
        g.drawLine (face.getX() + corner * 0.8f, face.getY() + 0.75f, face.getRight() - corner * 0.8f, face.getY() + 0.75f,
                    juce::jmax (0.8f, area.getWidth() * 0.025f));
    }

    void drawLed (juce::Graphics& g, juce::Point<float> c, float d, juce::Colour colour, bool lit)
    {
        auto r = d * 0.5f;
        auto bezel = juce::Rectangle<float> (d, d).withCentre (c);
        g.setGradientFill ({ juce::Colour (0xff9a9da2), bezel.getX(), bezel.getY(),
                             juce::Colour (0xff2c2e32), bezel.getRight(), bezel.getBottom(), false });
        g.fillEllipse (bezel.reduced (0.2f));

        auto lens = bezel.reduced (r * 0.22f);
        // An unlit lens is dark grey with 12 percent of the lamp colour mixed in, so its hue can
        // still be told when it is off.
        auto base = lit ? colour : juce::Colour (0xff3b3d41).interpolatedWith (colour, 0.12f);
        juce::ColourGradient fill (lit ? colour.brighter (0.9f) : base.brighter (0.35f), lens.getX() + lens.getWidth() * 0.35f, lens.getY() + lens.getHeight() * 0.3f,
                                   lit ? colour.darker (0.25f) : base.darker (0.5f), lens.getRight(), lens.getBottom(), true);
        g.setGradientFill (fill);
        g.fillEllipse (lens);

        // specular spot
        auto spot = juce::Rectangle<float> (lens.getWidth() * 0.38f, lens.getHeight() * 0.3f)
                        .withCentre ({ lens.getX() + lens.getWidth() * 0.38f, lens.getY() + lens.getHeight() * 0.3f });
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.75f : 0.35f));
        g.fillEllipse (spot);
    }

    void drawEmblem (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        // a ring holding a V made of two strokes that meet over a short
        // level bar: the maker's mark
        auto s = area.getWidth();
        auto c = area.getCentre();
        g.setColour (colour);
        g.drawEllipse (area.reduced (s * 0.06f), s * 0.07f);

        juce::Path v;
        v.startNewSubPath (c.x - s * 0.22f, c.y - s * 0.20f);
        v.lineTo (c.x, c.y + s * 0.22f);
        v.lineTo (c.x + s * 0.22f, c.y - s * 0.20f);
        g.strokePath (v, juce::PathStrokeType (s * 0.085f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // The bar sits at 0.27 of the width above the centre, higher than the tips of the V at
        // 0.20.
        g.fillRect (juce::Rectangle<float> (s * 0.16f, s * 0.05f).withCentre ({ c.x, c.y - s * 0.27f }));
    }

    void drawFaderSlot (juce::Graphics& g, float centreX, float top, float bottom, float width)
    {
        auto slotRect = juce::Rectangle<float> (centreX - width * 0.5f, top, width, bottom - top);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        // The pale copy goes down first and the slot covers most of it. Shifted by 1.5 and grown
        // by 1, it stays hidden at the top and shows 2.5 below the slot, like light caught on the
        // lower lip.
        g.fillRoundedRectangle (slotRect.translated (0.0f, 1.5f).expanded (1.0f), width * 0.5f);
        g.setColour (palette::slot);
        g.fillRoundedRectangle (slotRect, width * 0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (slotRect, width * 0.5f, 1.0f);
    }
}

/*
 * Supplies buttons with their pictures and captions. Pictures are looked up by file name, and
 * LazyDrawables loads them on first use. A missing one travels on as a null image, then as a null
 * drawable, for which drawStretched draws nothing. The three functions ending in ForState turn a
 * state index into a small index starting at 0.
 */
#include "widgets/buttons/ButtonPictures.h"
#include "resources/Pictures.h"

namespace buttonpictures
{
    juce::Image loadImage (const juce::String& fileName)
    {
        if (! vesk::pictures::exists (fileName))
            return {};

        return vesk::pictures::get (fileName);
    }

    std::unique_ptr<juce::Drawable> loadDrawable (const juce::String& fileName)
    {
        auto image = loadImage (fileName);

        if (! image.isValid())
            return {};

        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }

    const juce::Drawable* LazyDrawables::operator[] (size_t index) const
    {
        if (index >= fileNames.size())
            return nullptr;

        // tried is set before the load, so a picture that fails isn't looked up again at the next
        // access. tried and drawables must be as long as fileNames, the one length checked.
        if (! tried[index])
        {
            tried[index] = true;
            drawables[index] = loadDrawable (fileNames[index]);
        }

        return drawables[index].get();
    }

    void drawStretched (juce::Graphics& g, const juce::Drawable* drawable, const juce::Component& button)
    {
        if (drawable != nullptr)
            drawable->drawWithin (g, button.getLocalBounds().toFloat(),
                                  juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    void drawTextLine (juce::Graphics& g, const juce::String& text,
                       juce::Rectangle<float> area, float fontHeight)
    {
        g.setFont (juce::Font (fontHeight));
        g.drawText (text, area, juce::Justification::centred, true);
    }

    // With y 20 and a font height of 12 the band runs from 8 to 32, which centres the text on y.
    void drawTextCentredOn (juce::Graphics& g, const juce::String& text,
                            float x0, float x1, float y, float fontHeight)
    {
        // a band twice the font's height keeps descenders and accents inside
        drawTextLine (g, text, { x0, y - fontHeight, x1 - x0, 2.0f * fontHeight }, fontHeight);
    }

    int capForState (int stateIndex)
    {
        // States without a case of their own, such as 1, 2 and 4, share index 3; the results stay
        // within 0 to 4.
        switch (stateIndex)
        {
            case 0:  return 0;
            case 3:  return 1;
            case 5:  return 2;
            case 6:  return 4;
            default: return 3;
        }
    }

    int ledForState (bool ledOn, int stateIndex)
    {
        // (true, 3) gives 3, while (true, 5) and (false, 3) give 0.
        return (ledOn && stateIndex >= 1 && stateIndex <= 4) ? stateIndex : 0;
    }

    int keyForState (int stateIndex)
    {
        return stateIndex == 0 ? 0 : (stateIndex == 2 ? 1 : 2);
    }

    juce::StringArray allPictureNames()
    {
        juce::StringArray names;

        // Generic, so that tables of different lengths go through the same loop; a name that
        // occurs twice is kept twice.
        auto add = [&names] (auto& table) { for (auto* n : table) names.add (n); };
        add (ledSmall);  add (ledLarge);
        add (capSmall);  add (capLarge);
        add (legendSmall); add (legendLarge);
        add (keySmall);  add (keyLarge);
        return names;
    }
}

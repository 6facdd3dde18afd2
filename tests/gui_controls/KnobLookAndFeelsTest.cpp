/*
 * Checks the real knob look-and-feels: their picture sizes and sharing, their angle rules, and
 * what they draw on a control. Most tests take an entry from the class table, build a matching
 * control around it, set the live and stored positions and examine a snapshot by colour. Expected
 * marker angles come from the look-and-feel's own angleFor, which a separate test compares with
 * fixed numbers. Two tests wrap an existing look-and-feel in a small subclass, to draw one layer
 * alone and to count how often pictures are loaded.
 */
#include "KnobClasses.h"
#include "KnobTestSupport.h"
#include "controls/VeskKnob.h"
#include "controls/VeskRotary.h"

using namespace knobtest;

namespace
{
    // the stored-position mark of every knob picture: magenta-pink
    bool isMarkerPink (juce::Colour c)
    {
        // Green must be well below red, which keeps out white and grey highlights, where the
        // channels are about equal. The alpha limit drops faint edge pixels. The channels are
        // promoted to int, so subtracting 50 cannot wrap.
        return c.getAlpha() > 160 && c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() < c.getRed() - 50;
    }

    bool isRingYellow (juce::Colour c)
    {
        // Accepts much fainter pixels than the marker test does, so the soft parts of the ring
        // count too. Blue far below green separates yellow from white and grey.
        return c.getAlpha() > 40 && c.getRed() > 150 && c.getGreen() > 130 && c.getBlue() < c.getGreen() - 80;
    }

    /** One display control of the right type for a knob class, set up as the
        editors set up their pots.
    */
    struct KnobOnControl
    {
        explicit KnobOnControl (const KnobClass& k)
            : lookAndFeel (k.make())
        {
            // The family decides the control type, and compressor pots share VeskKnob with the
            // detent switches.
            if (k.family == Family::sweep)
                control = std::make_unique<VeskRotary> ("Pot");
            else
                control = std::make_unique<VeskKnob> ("Pot");

            control->setSliderStyle (juce::Slider::Rotary);
            control->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            control->setLookAndFeel (lookAndFeel.get());
            control->setBounds (0, 0, k.pictureSize, k.pictureSize);
        }

        // Detaches before the members go. The look-and-feel is also declared before the control,
        // so it outlives it.
        ~KnobOnControl()    { control->setLookAndFeel (nullptr); }

        void set (int live, int stored, bool highlighted = false)
        {
            // The control is held as a plain juce::Slider, which has no display fields, so the
            // actual type has to be found before they can be set. Positions are narrowed to a
            // byte.
            if (auto* r = dynamic_cast<VeskRotary*> (control.get()))
            {
                r->liveValue = (juce::uint8) live;
                r->storedValue = (juce::uint8) stored;
                r->highlighted = highlighted;
            }
            else if (auto* knob = dynamic_cast<VeskKnob*> (control.get()))
            {
                knob->liveValue = (juce::uint8) live;
                knob->storedValue = (juce::uint8) stored;
                knob->highlighted = highlighted;
            }
        }

        juce::Point<float> centre() const   { return control->getLocalBounds().toFloat().getCentre(); }

        std::unique_ptr<KnobLookAndFeel> lookAndFeel;
        std::unique_ptr<juce::Slider> control;
    };
}

TEST (KnobLookAndFeels, EveryClassHoldsSquarePicturesOfItsSize)
{
    for (auto& k : allKnobClasses())
    {
        SCOPED_TRACE (k.name);
        const auto lnf = k.make();
        // Detent switches are built from five layers, the sweep and compressor pot knobs from
        // three.
        const auto expectedLayers = k.family == Family::detentSwitch ? 5u : 3u;
        ASSERT_EQ (lnf->getLayers().size(), expectedLayers);
        EXPECT_EQ (lnf->getPictureSize(), k.pictureSize);

        // The ring is checked with the layers because it takes the marker's place in the same
        // square, so it needs the same size and a transparent background.
        auto pictures = std::vector<juce::Image> { lnf->getRing() };

        for (auto& layer : lnf->getLayers())
            pictures.push_back (layer.picture);

        for (auto& p : pictures)
        {
            ASSERT_TRUE (p.isValid());
            EXPECT_EQ (p.getWidth(), k.pictureSize);
            EXPECT_EQ (p.getHeight(), k.pictureSize);
            EXPECT_TRUE (p.hasAlphaChannel());
        }
    }
}

TEST (KnobLookAndFeels, PicturesAreDecodedOnceAndShared)
{
    // Comparing two juce::Image objects tells whether they share the same pixel data, not whether
    // they look alike. Equality here therefore shows that a picture was loaded once and reused
    // across classes.
    const BlueKnobSmallLnF blue;
    const RedKnobSmallLnF red;
    const VeskKnobPotMeter_S_LnF potMeter;
    const GreyKnobSmallLnF grey;

    // lighting, marker and ring are one image for every colour
    for (size_t layer : { 1u, 2u })
        EXPECT_EQ (blue.getLayers()[layer].picture, red.getLayers()[layer].picture);

    EXPECT_EQ (blue.getRing(), red.getRing());

    // the pot knobs draw the grey sweep knob's very pictures
    EXPECT_EQ (potMeter.getLayers()[0].picture, grey.getLayers()[0].picture);
}

TEST (KnobLookAndFeels, EachClassTurnsByItsOwnRule)
{
    struct RuleCase { const char* knobClass; int position; float degrees; };

    // Includes positions beyond the detent tables, such as 9 on a three-position knob and 40 on a
    // 17-position one. Both must give the angle of the last detent.
    const RuleCase cases[] = {
        { "BlueKnobSmallLnF", 24, 210.0f },          { "RedKnobLargeLnF", 131, 360.0f },
        { "GreyKnobLargeLnF", 238, 150.0f },
        { "VeskKnobPotMeter_S_LnF", 0, 330.0f },     { "VeskKnobPotMeter_L_LnF", 2, 30.0f },
        { "VeskKnobPotMeter_S_LnF", 9, 30.0f },
        { "VeskKnobFastAttack_S_LnF", 127, 0.42857f }, { "VeskKnobFastAttack_L_LnF", 255, 183.286f },
        { "VeskKnobLimitLevel_S_LnF", 16, 120.0f },  { "VeskKnobLimitLevel_L_LnF", 40, 120.0f },
        { "VeskKnobLimitRecovery_S_LnF", 0, 315.0f }, { "VeskKnobCompressRecovery_L_LnF", 3, 45.0f },
        { "VeskKnobCompressRatio_S_LnF", 2, 0.0f },  { "VeskKnobCompressRatio_L_LnF", 4, 60.0f },
        { "VeskKnobCompressThreshold_S_LnF", 0, 240.0f }, { "VeskKnobCompressThreshold_L_LnF", 15, 105.0f },
        { "VeskKnobGainMakeup_S_LnF", 5, 0.0f },     { "VeskKnobGainMakeup_L_LnF", 10, 150.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.knobClass) + " at " + std::to_string (c.position));
        KnobOnControl knob (knobClassNamed (c.knobClass));
        // angleFor also takes the slider, so it is given a control of the type that belongs to
        // this class.
        EXPECT_NEAR (knob.lookAndFeel->angleFor (*knob.control, (juce::uint8) c.position), c.degrees, 0.01f);
    }
}

TEST (KnobLookAndFeels, TheMarkerStandsAtTheStoredAngle)
{
    struct MarkerCase { const char* knobClass; int stored; };

    // The angles are spread round the dial: position 200 on a sweep knob is 176 * 300 / 214 + 210
    // - 360, about 96.7 degrees, and position 3 of the limit level is 240 + 3 * 15 = 285.
    const MarkerCase cases[] = {
        { "BlueKnobSmallLnF", 24 },  { "RedKnobLargeLnF", 200 },
        { "VeskKnobPotMeter_S_LnF", 0 }, { "VeskKnobFastAttack_L_LnF", 60 },
        { "VeskKnobLimitLevel_S_LnF", 3 }, { "VeskKnobGainMakeup_L_LnF", 9 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.knobClass);
        KnobOnControl knob (knobClassNamed (c.knobClass));
        knob.set (c.stored, c.stored);

        const auto marker = findColour (snapshot (*knob.control), isMarkerPink);
        // Guards the angle check, since the centroid of no pixels or a few stray ones would say
        // nothing about the marker.
        ASSERT_GT (marker.count, 3);
        const auto expected = knob.lookAndFeel->angleFor (*knob.control, (juce::uint8) c.stored);
        EXPECT_LT (angleBetween (clockwiseAngle (knob.centre(), marker.centroid), expected), 4.0f);
    }
}

TEST (KnobLookAndFeels, HighlightSwapsMarkerForRingAndBack)
{
    for (auto* name : { "GreyKnobSmallLnF", "BlueKnobLargeLnF", "VeskKnobCompressThreshold_S_LnF", "VeskKnobLimitLevel_L_LnF" })
    {
        SCOPED_TRACE (name);
        KnobOnControl knob (knobClassNamed (name));
        // Keeps the pointer away from the mark on all four knobs. On the two switches 60 is past
        // the table and draws at the last detent, 105 or 120 degrees, while 8 is straight up. On a
        // sweep knob they give about 260 and 186 degrees.
        knob.set (60, 8);
        const auto plain = snapshot (*knob.control);

        knob.set (60, 8, true);
        const auto lit = snapshot (*knob.control);
        EXPECT_EQ (findColour (plain, isRingYellow).count, 0);
        // Using the width as the limit lets one check serve both sizes, as a ring round the knob
        // covers more pixels than the control is wide.
        EXPECT_GT (findColour (lit, isRingYellow).count, knob.control->getWidth());

        // the ring carries the mark at the same stored angle
        const auto mark = findColour (lit, isMarkerPink);
        ASSERT_GT (mark.count, 3);
        const auto expected = knob.lookAndFeel->angleFor (*knob.control, 8);
        EXPECT_LT (angleBetween (clockwiseAngle (knob.centre(), mark.centroid), expected), 4.0f);

        knob.set (60, 8, false);
        EXPECT_TRUE (samePixels (snapshot (*knob.control), plain));
    }
}

// Limit and compress recovery are separate classes that must give identical pixels in both sizes.
TEST (KnobLookAndFeels, BothRecoveryKindsDrawAlike)
{
    for (auto size : { "_S_LnF", "_L_LnF" })
    {
        KnobOnControl limit (knobClassNamed (juce::String ("VeskKnobLimitRecovery") + size));
        KnobOnControl compress (knobClassNamed (juce::String ("VeskKnobCompressRecovery") + size));

        for (int position = 0; position < 4; ++position)
        {
            // Runs the stored position against the live one, giving the pairs 0 and 3, 1 and 2, 2
            // and 1, 3 and 0, so both layers pass through all four detents.
            limit.set (position, 3 - position);
            compress.set (position, 3 - position);
            EXPECT_TRUE (samePixels (snapshot (*limit.control), snapshot (*compress.control))) << size << position;
        }
    }
}

TEST (KnobLookAndFeels, TheBarShadowStaysBelowAndRightOfTheCentre)
{
    // the switch knob's shadow layer alone, drawn through the real draw path
    struct ShadowOnly  : public KnobLookAndFeel
    {
        // Takes the second layer of the source and adds a stored layer and a ring without
        // pictures, so the shadow is the only image it is given. The angle rule refers back to the
        // source, which has to outlive this object.
        ShadowOnly (const KnobLookAndFeel& from)
            : KnobLookAndFeel ({ from.getLayers()[1], { LayerKind::storedLayer, {}, {} } }, {},
                               [&from] (const juce::Slider& s, juce::uint8 p) { return from.angleFor (s, p); })
        {
        }
    };

    for (auto* name : { "VeskKnobLimitLevel_S_LnF", "VeskKnobLimitLevel_L_LnF" })
    {
        SCOPED_TRACE (name);
        KnobOnControl knob (knobClassNamed (name));
        ShadowOnly shadow (*knob.lookAndFeel);
        knob.control->setLookAndFeel (&shadow);

        // Covers all 17 detents, 240 degrees of travel. A shadow that was fixed to the bar and
        // swung round with it would reach other sides of the centre, whereas this one must stay at
        // the lower right throughout.
        for (int position = 0; position <= 16; ++position)
        {
            // Live and stored are equal, so the result does not depend on which of them the layer
            // follows.
            knob.set (position, position);
            const auto blob = findColour (snapshot (*knob.control), [] (juce::Colour c) { return c.getAlpha() > 20; });
            ASSERT_GT (blob.count, 0);
            EXPECT_GT (blob.centroid.x, knob.centre().x + 1.0f) << "position " << position;
            EXPECT_GT (blob.centroid.y, knob.centre().y + 1.0f) << "position " << position;
        }

        // The shadow look-and-feel is destroyed at the end of this pass, before the control, so it
        // has to be detached here.
        knob.control->setLookAndFeel (nullptr);
    }
}

TEST (KnobLookAndFeels, PicturesAreDecodedAtTheirFirstUseAndOnlyThen)
{
    // a look-and-feel of the large window must not decode before it draws
    struct Counted  : public KnobLookAndFeel
    {
        // Uses the base constructor that takes a loading function instead of finished pictures,
        // and counts its calls. It keeps references to the source and the counter, so both must
        // outlive it.
        Counted (const KnobLookAndFeel& from, int& loads)
            : KnobLookAndFeel ([&from, &loads] { ++loads; return Pictures { from.getLayers(), from.getRing() }; },
                               [&from] (const juce::Slider& s, juce::uint8 p) { return from.angleFor (s, p); })
        {
        }
    };

    KnobOnControl knob (knobClassNamed ("BlueKnobLargeLnF"));
    // Drawn with the original look-and-feel before the swap. The control's fields are not touched
    // afterwards, so both snapshots show the same positions.
    const auto reference = snapshot (*knob.control);
    int loads = 0;
    Counted counted (*knob.lookAndFeel, loads);
    EXPECT_EQ (loads, 0);

    knob.control->setLookAndFeel (&counted);
    const auto drawn = snapshot (*knob.control);
    EXPECT_EQ (loads, 1);
    EXPECT_TRUE (samePixels (drawn, reference)) << "the late pictures draw as the early ones";

    // Draws again and asks for the picture size, two uses that could each trigger another load.
    // The count must still be 1 after them.
    snapshot (*knob.control);
    EXPECT_EQ (counted.getPictureSize(), knob.lookAndFeel->getPictureSize());
    EXPECT_EQ (loads, 1);
    knob.control->setLookAndFeel (nullptr);
}

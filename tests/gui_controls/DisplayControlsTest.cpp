/*
 * Checks how VeskKnob and VeskRotary turn liveValue, storedValue and highlighted into a picture,
 * and that mouse input changes none of it. A fixture gives the control a look-and-feel made of
 * plain coloured shapes, with a rule that makes one position one degree. A test can then set a
 * field, take a snapshot, find a colour's centroid and read its angle back as the position. Typed
 * tests run once per control type, while the plain ones cover start values, the pivot offset and
 * an ordinary slider. A look-and-feel has to be detached with nullptr before it is destroyed, so
 * the fixture and the tests that bring their own both do this.
 */
#include "KnobTestSupport.h"
#include "controls/KnobLookAndFeel.h"
#include "controls/VeskKnob.h"
#include "controls/VeskRotary.h"

using namespace knobtest;

namespace
{
    // Pictures drawn for the test, so the checks don't depend on the artwork:
    // a red pointer and a green marker at 12 o'clock, a cyan mark on a yellow
    // ring, a blue corner on the static layer.
    const auto pointerColour = juce::Colour (0xffff0000);
    const auto markerColour  = juce::Colour (0xff00ff00);
    const auto ringColour    = juce::Colour (0xffffff00);
    // The ring's mark is the same rectangle as the plain marker, so only its different colour
    // tells a test which of the two was drawn.
    const auto ringMarkColour = juce::Colour (0xff00ffff);
    const auto staticColour  = juce::Colour (0xff0000ff);
    // The centre is (30, 30). The pointer lies 14 to 24 px from it and the marker 25 to 30 px, so
    // neither hides the other at any pair of angles. The static corner starts more than 33 px out
    // and stays clear of both.
    constexpr int side = 60;

    // Runs the drawing function on a square that starts fully transparent, so that layers
    // underneath show through wherever it paints nothing.
    juce::Image picture (std::function<void (juce::Graphics&)> draw)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    class TestKnobLookAndFeel  : public KnobLookAndFeel
    {
    public:
        // Passes the base class its layers in the order live, static, stored, then the ring and
        // the angle rule. The pivot offset goes to the live layer alone; the static and stored
        // layers keep a zero offset.
        explicit TestKnobLookAndFeel (AngleRule rule, juce::Point<float> pivotOffset = {})
            : KnobLookAndFeel ({ { LayerKind::liveLayer,
                                   picture ([] (auto& g) { g.setColour (pointerColour); g.fillRect (28, 6, 4, 10); }),
                                   pivotOffset },
                                 { LayerKind::staticLayer,
                                   picture ([] (auto& g) { g.setColour (staticColour); g.fillRect (0, 0, 6, 6); }),
                                   {} },
                                 { LayerKind::storedLayer,
                                   picture ([] (auto& g) { g.setColour (markerColour); g.fillRect (28, 0, 4, 5); }),
                                   {} } },
                               picture ([] (auto& g)
                               {
                                   g.setColour (ringColour);
                                   g.drawEllipse (2.0f, 2.0f, 56.0f, 56.0f, 3.0f);
                                   g.setColour (ringMarkColour);
                                   g.fillRect (28, 0, 4, 5);
                               }),
                               std::move (rule))
        {
        }
    };

    // one degree per position step, so any picture angle maps back to a position
    float degreesRule (const juce::Slider&, juce::uint8 position)    { return (float) position; }

    // Holds one control of the given type with the test look-and-feel attached. The slider's own
    // value is set to 100, which differs from the display values used in the tests, so a picture
    // that followed it by mistake would be noticed.
    template <typename Control>
    struct DisplayFixture
    {
        DisplayFixture()
        {
            control.setSliderStyle (juce::Slider::Rotary);
            control.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            control.setLookAndFeel (&lookAndFeel);
            control.setBounds (0, 0, side, side);
            control.setRange (0.0, 255.0, 1.0);
            control.setValue (100.0, juce::dontSendNotification);
        }

        // Detaches first, because the control must not be left pointing at a look-and-feel that is
        // going away.
        ~DisplayFixture()   { control.setLookAndFeel (nullptr); }

        // Measures clockwise from 12 o'clock about (30, 30), so it fits a control of the standard
        // size without a pivot offset. Tests that resize the control compare centroids instead. It
        // returns a value, which rules out ASSERT, so a missing colour is reported with EXPECT and
        // the function carries on.
        float angleOf (juce::Colour colour)
        {
            const auto blob = findColour (snapshot (control), near (colour));
            EXPECT_GT (blob.count, 0);
            return clockwiseAngle ({ side * 0.5f, side * 0.5f }, blob.centroid);
        }

        // Declared before the control, so it is built first and destroyed last.
        TestKnobLookAndFeel lookAndFeel { degreesRule };
        Control control { "Pot1IPGain" };
    };

    template <typename Control>
    class DisplayControls  : public ::testing::Test, public DisplayFixture<Control> {};

    using ControlTypes = ::testing::Types<VeskKnob, VeskRotary>;
    TYPED_TEST_SUITE (DisplayControls, ControlTypes);

    // Builds an event that can be handed straight to a component's handler, without a real mouse
    // or the message loop. Positions are relative to the component, which serves as both target
    // and origin, and the press time equals the event time.
    juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                 juce::ModifierKeys mods, int clicks = 1, bool dragged = false)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, downPos, now, clicks, dragged);
    }
}

// Runs the actions one after another on the same control without resetting it, so every check
// compares with the state from before the first action. The base class depends on the template
// type, which is why the control is reached through this.
TYPED_TEST (DisplayControls, MouseActionsChangeNeitherValueNorPicture)
{
    auto& control = this->control;
    control.liveValue = 40;
    control.storedValue = 90;
    const auto before = snapshot (control);
    // Press and drag events carry the left button. Release events pass empty modifiers, since the
    // button is up by then.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct Action { const char* what; std::function<void()> run; };

    const Action actions[] = {
        { "click", [&]
          {
              control.mouseDown (mouseEvent (control, { 50, 30 }, { 50, 30 }, left));
              control.mouseUp (mouseEvent (control, { 50, 30 }, { 50, 30 }, {}));
          } },
        { "drag round the knob", [&]
          {
              control.mouseDown (mouseEvent (control, { 30, 5 }, { 30, 5 }, left));

              // Goes clockwise from near the top to the lower left, the path that would turn a
              // rotary slider following the mouse in a circle.
              for (auto p : { juce::Point<float> (50, 10), { 58, 30 }, { 50, 50 }, { 30, 58 }, { 10, 50 } })
                  control.mouseDrag (mouseEvent (control, p, { 30, 5 }, left, 1, true));

              control.mouseUp (mouseEvent (control, { 10, 50 }, { 30, 5 }, {}, 1, true));
          } },
        { "drag up and down", [&]
          {
              control.mouseDown (mouseEvent (control, { 30, 30 }, { 30, 30 }, left));
              // Leaves the 60 px control by a wide margin in both directions, so even a slider
              // with low drag sensitivity would move away from 100.
              control.mouseDrag (mouseEvent (control, { 30, -200 }, { 30, 30 }, left, 1, true));
              control.mouseDrag (mouseEvent (control, { 300, 400 }, { 30, 30 }, left, 1, true));
              control.mouseUp (mouseEvent (control, { 300, 400 }, { 30, 30 }, {}, 1, true));
          } },
        { "double click", [&]
          {
              control.mouseDoubleClick (mouseEvent (control, { 30, 30 }, { 30, 30 }, left, 2));
          } },
        { "mouse wheel", [&]
          {
              juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };

              for (int i = 0; i < 5; ++i)
                  control.mouseWheelMove (mouseEvent (control, { 30, 30 }, { 30, 30 }, {}), wheel);

              // The five steps up are followed by a larger one down. A slider that answered the
              // wheel would move from 100 in at least one direction.
              wheel.deltaY = -3.0f;
              control.mouseWheelMove (mouseEvent (control, { 30, 30 }, { 30, 30 }, {}), wheel);
          } } };

    for (auto& action : actions)
    {
        SCOPED_TRACE (action.what);
        action.run();
        EXPECT_EQ (control.getValue(), 100.0);
        EXPECT_EQ (control.liveValue, 40);
        EXPECT_EQ (control.storedValue, 90);
        EXPECT_TRUE (samePixels (snapshot (control), before));
    }
}

// Takes a reference picture, changes everything a normal rotary slider draws from, and expects
// identical pixels. The last step then changes liveValue.
TYPED_TEST (DisplayControls, OnlyTheDisplayFieldsAreDrawn)
{
    auto& control = this->control;
    control.liveValue = 30;
    control.storedValue = 200;
    const auto before = snapshot (control);

    // the slider's own value and range play no part in the picture
    control.setRange (22.0, 236.0, 1.0);
    control.setValue (236.0, juce::dontSendNotification);
    control.setRotaryParameters (0.0f, 1.0f, true);
    EXPECT_TRUE (samePixels (snapshot (control), before));

    // One position is one degree here. Seeing a difference for so small a step shows that the
    // equality check above is able to fail.
    control.liveValue = 31;
    EXPECT_FALSE (samePixels (snapshot (control), before));
}

// Covers equal and unequal pairs. The two fields must act independently, as with live 90 and
// stored 250, and must agree to within a degree when they are equal.
TYPED_TEST (DisplayControls, LiveTurnsThePointerAndStoredTheMarker)
{
    struct Case { int live, stored; };

    for (auto c : { Case { 0, 0 }, Case { 45, 45 }, Case { 200, 200 }, Case { 30, 44 }, Case { 90, 250 } })
    {
        SCOPED_TRACE ("live " + std::to_string (c.live) + ", stored " + std::to_string (c.stored));
        this->control.liveValue = (juce::uint8) c.live;
        this->control.storedValue = (juce::uint8) c.stored;

        const auto pointer = this->angleOf (pointerColour);
        const auto marker = this->angleOf (markerColour);
        // The pointer's centroid is 19 px from the centre, so 2 degrees allow about 0.7 px of
        // error from smoothing and rounding.
        EXPECT_LT (angleBetween (pointer, (float) c.live), 2.0f);
        EXPECT_LT (angleBetween (marker, (float) c.stored), 2.0f);

        if (c.live == c.stored)
        {
            EXPECT_LT (angleBetween (pointer, marker), 1.0f) << "marker on the pointer line";
        }
    }
}

// Highlighting replaces the stored layer's picture with the ring's and turns it by the same stored
// angle. The pointer is not affected, and clearing the flag must restore the first picture
// exactly.
TYPED_TEST (DisplayControls, TheRingReplacesTheMarkerWhileHighlighted)
{
    auto& control = this->control;
    control.liveValue = 10;
    control.storedValue = 120;
    const auto plain = snapshot (control);

    control.highlighted = true;
    const auto lit = snapshot (control);
    EXPECT_EQ (findColour (lit, near (markerColour, 30)).count, 0) << "no plain marker under the ring";
    // The ring is a 3 px line of radius 28, roughly 500 pixels in full, so 100 leaves plenty of
    // room for pixels lost to smoothing and to the mark.
    EXPECT_GT (findColour (lit, near (ringColour, 30)).count, 100);
    EXPECT_LT (angleBetween (this->angleOf (ringMarkColour), 120.0f), 2.0f) << "the ring's mark at the stored angle";
    EXPECT_LT (angleBetween (this->angleOf (pointerColour), 10.0f), 2.0f) << "the knob still follows live";

    control.highlighted = false;
    EXPECT_TRUE (samePixels (snapshot (control), plain));
}

// Doubles the control to 120 px while the pictures stay at 60 px. The static layer stretches over
// the whole control, but the turned layers are drawn at their own size.
TYPED_TEST (DisplayControls, StaticLayerFillsTheControlTurnedLayersKeepTheirSize)
{
    auto& control = this->control;
    control.setBounds (0, 0, side * 2, side * 2);
    control.liveValue = 0;
    control.storedValue = 0;
    const auto image = snapshot (control);

    const auto corner = findColour (image, near (staticColour, 30));
    EXPECT_NEAR (corner.count, 144, 30) << "the 6 px corner scaled to 12 px";

    // the pointer stays in the top-left picture-sized square
    const auto pointer = findColour (image, near (pointerColour, 30));
    // At angle 0 the pointer's centroid is (30, 11). Had the layer been scaled with the control,
    // it would be near (60, 22) and both checks would fail.
    EXPECT_NEAR (pointer.centroid.x, 30.0f, 1.0f);
    EXPECT_LT (pointer.centroid.y, 20.0f);
}

// A new control has equal live and stored values, so the marker starts on the pointer line. The
// two types start at different positions, 132 for VeskRotary and 0 for VeskKnob.
TEST (DisplayControls, StartValuesPutKnobAndMarkerTogether)
{
    VeskRotary rotary ("Pot1IPGain");
    EXPECT_EQ (rotary.storedValue, 132);
    EXPECT_EQ (rotary.liveValue, 132);
    EXPECT_FALSE (rotary.highlighted);
    EXPECT_FLOAT_EQ (rotary.sweepDegrees, 300.0f);
    EXPECT_EQ (rotary.getName(), "Pot1IPGain");

    VeskKnob knob ("LimiterLevel");
    EXPECT_EQ (knob.storedValue, 0);
    EXPECT_EQ (knob.liveValue, 0);
    EXPECT_FALSE (knob.highlighted);
    EXPECT_EQ (knob.getName(), "LimiterLevel");
}

TEST (DisplayControls, PivotOffsetMovesTheTurningCentre)
{
    DisplayFixture<VeskKnob> f;
    TestKnobLookAndFeel offset (degreesRule, { 7.0f, 7.0f });
    f.control.setLookAndFeel (&offset);
    // The turned pointer reaches from y = 58 to y = 68, which a 60 px control would cut off and so
    // shift the centroid.
    f.control.setBounds (0, 0, 80, 80);

    // turned half round about (37, 37), the pointer at (30, 11) lands near (44, 63)
    f.control.liveValue = 180;
    const auto pointer = findColour (snapshot (f.control), near (pointerColour, 30));
    ASSERT_GT (pointer.count, 0);
    EXPECT_NEAR (pointer.centroid.x, 44.0f, 1.5f);
    EXPECT_NEAR (pointer.centroid.y, 63.0f, 1.5f);

    // This look-and-feel was declared after the fixture and is destroyed before it, so the
    // fixture's own detaching would come too late.
    f.control.setLookAndFeel (nullptr);
}

// An ordinary juce::Slider has no display fields to draw from. With this look-and-feel attached it
// must leave the snapshot fully transparent, which is why any pixel with some alpha counts.
TEST (DisplayControls, APlainSliderIsNotDrawn)
{
    TestKnobLookAndFeel lookAndFeel (degreesRule);
    juce::Slider slider;
    slider.setSliderStyle (juce::Slider::Rotary);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setBounds (0, 0, side, side);

    EXPECT_EQ (findColour (snapshot (slider), [] (juce::Colour c) { return c.getAlpha() > 0; }).count, 0);
    slider.setLookAndFeel (nullptr);
}

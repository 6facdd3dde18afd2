/*
 * Checks the vertices and indices that the knob and fader strip builders produce, without opening
 * a window or a GL context. Each test fills a FrameState, runs a static builder through a small
 * helper into a Quads, and compares corners, texture coordinates, turn angles and draw order with
 * numbers worked out by hand. Two tests also load the atlas picture, to show that quads cut down
 * to their visible part lose no picture texels. The tests address quads by position, so the order
 * in which the builders append layers is part of what is fixed here.
 */
#include <gtest/gtest.h>
#include "controls/OpenGLComponent.h"
#include "resources/Pictures.h"

namespace
{
    // Slack for positions and texture coordinates. The expected positions are mostly written to
    // four decimals, so exact equality would fail on rounding alone.
    constexpr float tolerance = 1.0e-4f;

    // One builder result. Quad n owns vertices 4n to 4n + 3 and the index set n; the corners run
    // top-left, top-right, bottom-right, bottom-left when the quad is upright.
    struct Quads
    {
        juce::Array<QuadVertex> vertices;
        juce::Array<QuadIndices> indices;

        // Counts index sets, one per quad, so it says nothing about the vertices; tests that
        // depend on both check vertices.size() as well.
        int size() const    { return indices.size(); }
        const QuadVertex& corner (int quad, int vertex) const   { return vertices.getReference (quad * 4 + vertex); }

        juce::Point<float> centre (int quad) const
        {
            // vertices 0 and 2 are opposite corners
            return { (corner (quad, 0).x + corner (quad, 2).x) * 0.5f,
                     (corner (quad, 0).y + corner (quad, 2).y) * 0.5f };
        }
    };

    // The view's size matters because positions are in clip units, -1 to 1 both ways, and the
    // builder has to stretch y by width / height to keep a knob round. The default is a square
    // view, where no stretch shows.
    Quads knobQuads (const OpenGLComponent::FrameState& state, float width = 400.0f, float height = 400.0f)
    {
        Quads q;
        OpenGLComponent::buildKnobQuads (state, width, height, q.vertices, q.indices);
        return q;
    }

    Quads faderQuads (const OpenGLComponent::FrameState& state)
    {
        Quads q;
        OpenGLComponent::buildFaderStripQuads (state, q.vertices, q.indices);
        return q;
    }

    /** Degrees a knob layer's quad stands turned clockwise from upright, read
        back from its first corner (upper left when upright).
    */
    float turnOf (const Quads& q, int quad, float width = 400.0f, float height = 400.0f)
    {
        // 1.4 is the distance from the centre to a corner in clip units. Dividing y by the
        // stretched value takes the aspect ratio out again, so that the angle is a true one in a
        // view that isn't square.
        const auto sx = 1.4f, sy = 1.4f * width / height;
        const auto c = q.centre (quad);
        // Measured from the centre, the upper left corner of an upright quad gives cosine and sine
        // 0.7071, so atan2 yields 45 and the turn is 0. Turning clockwise lifts that corner, which
        // raises the angle: a turn of 20 reads as 65 - 45.
        const auto cosTheta = -(q.corner (quad, 0).x - c.x) / sx;
        const auto sinTheta = (q.corner (quad, 0).y - c.y) / sy;
        auto turn = juce::radiansToDegrees (std::atan2 (sinTheta, cosTheta)) - 45.0f;

        while (turn <= -180.0f) turn += 360.0f;
        while (turn > 180.0f)   turn -= 360.0f;

        // The result lies above -180 and up to 180, so expected turns must be written in that
        // range too.
        return turn;
    }

    // Angles are in degrees with 180 meaning upright: a start and end angle of 180 hold the knob
    // upright whatever the value. The render mode keeps its default, since the knob builder is
    // called directly.
    OpenGLComponent::FrameState knob (int kind, int minValue, int maxValue, int startAngle, int endAngle,
                                      int live, int stored)
    {
        OpenGLComponent::FrameState s;
        s.hasValues = true;
        s.knobKind = kind;
        s.minValue = minValue;
        s.maxValue = maxValue;
        s.startAngle = startAngle;
        s.endAngle = endAngle;
        s.liveValue = (juce::uint8) live;
        s.storedValue = (juce::uint8) stored;
        return s;
    }

    void expectIndicesOfQuad (const Quads& q, int quad)
    {
        // Two triangles share the diagonal from corner 0 to corner 2. Quad 2, for instance, must
        // use 8, 9, 10 and 8, 10, 11; a wrong offset would draw another quad's corners.
        const auto b = (juce::uint32) quad * 4;
        const juce::uint32 expected[] = { b, b + 1, b + 2, b, b + 2, b + 3 };

        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (q.indices.getReference (quad).index[k], expected[k]) << "quad " << quad << " index " << k;
    }
}

//==============================================================================
TEST (KnobQuads, LayerCountsAndCellsOfEveryKind)
{
    struct Cell { int column, row; };
    // The cells are listed in drawing order, back to front. Columns count from the left and rows
    // from the top of the atlas, in steps of an eighth of its side.
    struct KindCase { int kind; std::vector<Cell> cells; };

    const KindCase cases[] = {
        { OpenGLComponent::plainKnob,  { { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 }, { 4, 0 } } },
        { OpenGLComponent::switchKnob, { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 4, 1 }, { 3, 1 }, { 5, 1 } } },
        { OpenGLComponent::blueKnob,   { { 5, 2 }, { 0, 2 }, { 3, 2 }, { 4, 2 } } },
        { OpenGLComponent::redKnob,    { { 5, 2 }, { 1, 2 }, { 3, 2 }, { 4, 2 } } },
        { OpenGLComponent::greyKnob,   { { 5, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 } } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("knobKind " + std::to_string (c.kind));
        // With both angles at 180 the turn is 0, and live and stored agree, so only the choice of
        // cells differs between the cases.
        const auto q = knobQuads (knob (c.kind, 0, 100, 180, 180, 50, 50));
        // Asserted, not just expected, because the loop below reads c.cells by the quad's number.
        ASSERT_EQ (q.size(), (int) c.cells.size());
        ASSERT_EQ (q.vertices.size(), q.size() * 4);

        for (int i = 0; i < q.size(); ++i)
        {
            // texture origin at the cell's lower left, up to the small nudges of some layers
            const auto u0 = q.corner (i, 3).u, v0 = q.corner (i, 3).v;
            // The wide slack of 0.011 is for the nudged layers; it is still far below the cell
            // width of 0.125, so a neighbouring cell can't pass.
            EXPECT_NEAR (u0, c.cells[(size_t) i].column * 0.125f, 0.011f) << "layer " << i;
            // v grows upwards while rows count down, so the lower edge of row 0 is at 0.875 and
            // that of row 2 at 0.625.
            EXPECT_NEAR (v0, 0.875f - c.cells[(size_t) i].row * 0.125f, 0.0003f) << "layer " << i;
            EXPECT_NEAR (q.corner (i, 1).u - u0, 0.125f, tolerance);
            EXPECT_NEAR (q.corner (i, 1).v - v0, 0.125f, tolerance);
            expectIndicesOfQuad (q, i);
        }
    }
}

TEST (KnobQuads, FixedLayerIsUprightAndNearlyFillsASquareView)
{
    const auto q = knobQuads (knob (OpenGLComponent::blueKnob, 0, 100, 180, 180, 50, 50));
    // Half the side of the square: its corner lies 1.4 from the centre on the diagonal, which
    // leaves a margin of about 0.01 to the view's edge.
    const auto h = 1.4f * std::cos (juce::MathConstants<float>::pi / 4.0f);   // 0.98995

    // shadow layer: corners top-left, top-right, bottom-right, bottom-left with the cell's corners
    const QuadVertex expected[] = { { -h,  h, 0.625f, 0.75f },
                                    {  h,  h, 0.75f,  0.75f },
                                    {  h, -h, 0.75f,  0.625f },
                                    { -h, -h, 0.625f, 0.625f } };

    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR (q.corner (0, v).x, expected[v].x, tolerance) << "vertex " << v;
        EXPECT_NEAR (q.corner (0, v).y, expected[v].y, tolerance) << "vertex " << v;
        EXPECT_NEAR (q.corner (0, v).u, expected[v].u, tolerance) << "vertex " << v;
        EXPECT_NEAR (q.corner (0, v).v, expected[v].v, tolerance) << "vertex " << v;
    }
}

TEST (KnobQuads, MovingLayersTurnByTheValueMapping)
{
    // The turn is startAngle + (value - minValue) / (maxValue - minValue) * (endAngle -
    // startAngle) - 180. For value 0 in 23..238 over 20..340 that is 20 - 34.23 - 180 = -194.23,
    // which turnOf reports as 165.77, hence the added 360.
    struct TurnCase { const char* what; int minValue, maxValue, startAngle, endAngle, value; float turn; };

    const TurnCase cases[] = {
        { "sweep pot at its minimum",  23, 238, 20, 340, 23, -160.0f },
        { "sweep pot at its maximum",  23, 238, 20, 340, 238, 160.0f },
        { "sweep pot below its range", 23, 238, 20, 340, 0, -194.23f + 360.0f },   // not clamped
        { "three-way pot, left",       0, 2, 143, 217, 0, -37.0f },
        { "three-way pot, middle",     0, 2, 143, 217, 1, 0.0f },
        { "three-way pot, right",      0, 2, 143, 217, 2, 37.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Live and stored get the same value, so the knob and marker layers must turn alike here;
        // the next test tells the two apart.
        const auto q = knobQuads (knob (OpenGLComponent::blueKnob, c.minValue, c.maxValue, c.startAngle, c.endAngle, c.value, c.value));
        EXPECT_NEAR (turnOf (q, 1), c.turn, 0.01f) << "knob layer";
        EXPECT_NEAR (turnOf (q, 3), c.turn, 0.01f) << "marker layer";
        EXPECT_NEAR (turnOf (q, 0), 0.0f, 0.01f) << "shadow stays";
        EXPECT_NEAR (turnOf (q, 2), 0.0f, 0.01f) << "lighting stays";
    }
}

TEST (KnobQuads, MarkerFollowsStoredAndTheRestFollowsLive)
{
    // 3190 detent switch 0..3 over 135..225 degrees: live 0, stored 3
    const auto q = knobQuads (knob (OpenGLComponent::switchKnob, 0, 3, 135, 225, 0, 3));
    // Live 0 gives 135 - 180 = -45 and stored 3 gives 225 - 180 = 45. Layers 0 and 3 stand still,
    // layers 1, 2 and 4 follow the live value, and only the last one, the marker, follows the
    // stored value.
    const float expected[] = { 0.0f, -45.0f, -45.0f, 0.0f, -45.0f, 45.0f };

    for (int i = 0; i < q.size(); ++i)
        EXPECT_NEAR (turnOf (q, i), expected[i], 0.01f) << "layer " << i;
}

TEST (KnobQuads, PlainKnobShowsNoStoredValue)
{
    // Only the stored value differs, 10 against 90. If any layer used it, that layer's corners
    // would move and the comparison below would fail.
    const auto a = knobQuads (knob (OpenGLComponent::plainKnob, 0, 100, 40, 320, 30, 10));
    const auto b = knobQuads (knob (OpenGLComponent::plainKnob, 0, 100, 40, 320, 30, 90));

    ASSERT_EQ (a.vertices.size(), b.vertices.size());

    for (int i = 0; i < a.vertices.size(); ++i)
    {
        EXPECT_FLOAT_EQ (a.vertices[i].x, b.vertices[i].x);
        EXPECT_FLOAT_EQ (a.vertices[i].y, b.vertices[i].y);
    }
}

TEST (KnobQuads, ShadowOfTheSwitchKnobSitsRightOfAndBelowTheCentre)
{
    for (auto [w, h] : { std::pair (400.0f, 400.0f), std::pair (600.0f, 300.0f) })
    {
        // Value 2 turns the knob by 135 + 60 - 180 = 15 degrees, so the check also shows that the
        // shadow's offset does not turn with the knob.
        const auto q = knobQuads (knob (OpenGLComponent::switchKnob, 0, 3, 135, 225, 2, 2), w, h);
        EXPECT_NEAR (q.centre (1).x, 0.07f, tolerance);
        // In the 600 by 300 view this is -0.14. Clip units there are 300 pixels wide and 150 high,
        // so the shadow moves 21 pixels right and 21 down, the same distance both ways.
        EXPECT_NEAR (q.centre (1).y, -0.07f * w / h, tolerance);
        EXPECT_NEAR (q.centre (2).x, 0.0f, tolerance);
    }
}

TEST (KnobQuads, AWideViewKeepsTheKnobRound)
{
    const auto w = 600.0f, h = 300.0f;
    const auto q = knobQuads (knob (OpenGLComponent::greyKnob, 0, 100, 180, 180, 50, 50), w, h);

    // half-extents in pixels equal both ways
    const auto halfWidthPx = (q.corner (0, 1).x - q.corner (0, 0).x) * 0.5f * w * 0.5f;
    // Half the quad's height in clip units times half the view's height in pixels: 1.9799 * 150 is
    // about 297, the same as 0.98995 * 300 across.
    const auto halfHeightPx = (q.corner (0, 0).y - q.corner (0, 3).y) * 0.5f * h * 0.5f;
    EXPECT_NEAR (halfWidthPx, halfHeightPx, 0.01f);
    EXPECT_GT (q.corner (0, 0).y, 1.0f);   // taller than the view: top and bottom cut off
}

TEST (KnobQuads, UndrawableSettingsGiveNoQuadsAndNoNonsense)
{
    // Kinds without a layer list and a view without a size must give an empty result; the height
    // is a divisor in the aspect ratio.
    EXPECT_EQ (knobQuads (knob (7, 0, 100, 180, 180, 50, 50)).size(), 0);
    EXPECT_EQ (knobQuads (knob (-1, 0, 100, 180, 180, 50, 50)).size(), 0);
    EXPECT_EQ (knobQuads (knob (OpenGLComponent::blueKnob, 0, 100, 180, 180, 50, 50), 0.0f, 0.0f).size(), 0);

    // an empty value range stands the knob at its start angle instead of dividing by zero
    const auto q = knobQuads (knob (OpenGLComponent::blueKnob, 5, 5, 200, 300, 90, 90));
    ASSERT_EQ (q.size(), 4);

    for (auto& v : q.vertices)
        EXPECT_TRUE (std::isfinite (v.x) && std::isfinite (v.y));

    // Start angle 200 minus 180 is a turn of 20, although the value 90 lies far from the range
    // 5..5.
    EXPECT_NEAR (turnOf (q, 1), 20.0f, 0.01f);
}

namespace
{
    float areaOf (const Quads& q, int quad)
    {
        const auto& p0 = q.corner (quad, 0);
        const auto& p2 = q.corner (quad, 2);
        const auto& p3 = q.corner (quad, 3);
        // The cross product of the two edges that leave corner 3, which is the area of a
        // parallelogram at any turn. The absolute value makes the winding irrelevant.
        return std::abs ((p2.x - p3.x) * (p0.y - p3.y) - (p2.y - p3.y) * (p0.x - p3.x));
    }

    /** The view draws quads cut down to where their pictures lie: what a cut
        leaves out must be clear texels only, and what it keeps must sample
        the atlas where the whole quad does. Gives the cut's share of the
        whole quads' area. */
    float expectCutsLeaveOutOnlyClearTexels (const juce::Image& atlas, const Quads& whole, const Quads& cut)
    {
        const auto side = atlas.getWidth();
        // Looks at the 3 by 3 texels around the sampled one, because linear filtering mixes in
        // neighbours: a clear texel beside a visible one would still show some colour. Image rows
        // run from the top, hence 1 - v.
        const auto clearAround = [&atlas, side] (float u, float v)
        {
            const auto tx = (int) std::floor (u * (float) side), ty = (int) std::floor ((1.0f - v) * (float) side);

            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (atlas.getPixelAt (tx + dx, ty + dy).getAlpha() != 0)
                        return false;

            return true;
        };

        EXPECT_EQ (cut.size(), whole.size());
        float wholeArea = 0, cutArea = 0;

        // A differing quad count has already failed above but does not stop the function, so the
        // loop keeps to the quads both sides have.
        for (int q = 0; q < juce::jmin (whole.size(), cut.size()); ++q)
        {
            // each quad is a parallelogram: P = v3 + a (v2 - v3) + b (v0 - v3)
            const auto& w0 = whole.corner (q, 0);
            const auto& w2 = whole.corner (q, 2);
            const auto& w3 = whole.corner (q, 3);
            const auto& c0 = cut.corner (q, 0);
            const auto& c2 = cut.corner (q, 2);
            const auto& c3 = cut.corner (q, 3);
            wholeArea += areaOf (whole, q);
            cutArea += areaOf (cut, q);

            int leftOut = 0;

            // Odd steps over 200 give 100 by 100 points from 0.005 to 0.995, the middles of a
            // regular grid, so no sample falls on the whole quad's own edge.
            for (int i = 1; i < 200; i += 2)
                for (int j = 1; j < 200; j += 2)
                {
                    const auto a = (float) i / 200.0f, b = (float) j / 200.0f;
                    const auto x = w3.x + a * (w2.x - w3.x) + b * (w0.x - w3.x);
                    const auto y = w3.y + a * (w2.y - w3.y) + b * (w0.y - w3.y);
                    const auto u = w3.u + a * (w2.u - w3.u) + b * (w0.u - w3.u);
                    const auto v = w3.v + a * (w2.v - w3.v) + b * (w0.v - w3.v);

                    // where this point lies in the cut quad, if it does
                    const auto ax = c2.x - c3.x, ay = c2.y - c3.y, bx = c0.x - c3.x, by = c0.y - c3.y;
                    // Solves the parallelogram equation for the two weights of the point in the
                    // cut quad. A layer cut down to nothing has det 0; the weights then become -1,
                    // so its points count as left out and must all be clear.
                    const auto det = ax * by - ay * bx;
                    const auto ca = det != 0.0f ? ((x - c3.x) * by - (y - c3.y) * bx) / det : -1.0f;
                    const auto cb = det != 0.0f ? (ax * (y - c3.y) - ay * (x - c3.x)) / det : -1.0f;

                    if (ca >= 0.0f && ca <= 1.0f && cb >= 0.0f && cb <= 1.0f)
                    {
                        // A kept point must read the same place in the atlas as before. A cut that
                        // moved the corners but not their texture coordinates in step would shift
                        // or stretch the picture, and fails here.
                        EXPECT_NEAR (c3.u + ca * (c2.u - c3.u) + cb * (c0.u - c3.u), u, tolerance);
                        EXPECT_NEAR (c3.v + ca * (c2.v - c3.v) + cb * (c0.v - c3.v), v, tolerance);
                    }
                    else if (! clearAround (u, v))
                    {
                        // Counted and reported once per quad; an expectation at this spot could
                        // print thousands of failures for one bad cut.
                        ++leftOut;
                    }
                }

            EXPECT_EQ (leftOut, 0) << "quad " << q << " loses picture texels";
        }

        // Above 0 and below 1 when something was cut. No area at all gives 1, meaning nothing
        // saved, instead of a division by zero.
        return wholeArea > 0 ? cutArea / wholeArea : 1.0f;
    }
}

TEST (KnobQuads, CuttingToWhereThePictureLiesLeavesOutOnlyClearTexels)
{
    const auto atlas = vesk::pictures::get ("gl_atlas.png");
    ASSERT_TRUE (atlas.isValid());

    for (auto kind : { OpenGLComponent::plainKnob, OpenGLComponent::switchKnob, OpenGLComponent::blueKnob,
                       OpenGLComponent::redKnob, OpenGLComponent::greyKnob })
    {
        // Depends on the atlas and the kind but not on the values, so one set of extents serves
        // all the turns below.
        const auto extents = OpenGLComponent::layerExtents (atlas, kind);

        for (int live : { 0, 37, 128, 201, 255 })
        {
            SCOPED_TRACE ("kind " + std::to_string (kind) + ", live " + std::to_string (live));
            // The stored value runs against the live one, so the marker is cut at another angle
            // than the knob, except near the middle of the range.
            const auto whole = knobQuads (knob (kind, 0, 255, 20, 340, live, 255 - live));
            auto cut = whole;
            // Works in place on the vertices, with one extent per layer in the builder's order.
            // The copy keeps the whole quads for comparison, and the indices stay as they are.
            OpenGLComponent::tightenQuads (extents, cut.vertices);
            ASSERT_EQ ((int) extents.size(), whole.size());

            // most of a knob layer's square is clear: the cut saves fragments
            EXPECT_LT (expectCutsLeaveOutOnlyClearTexels (atlas, whole, cut), 0.95f);
        }
    }
}

//==============================================================================
TEST (FaderStripQuads, AllFlagsOffGivesThePanelAndSeventeenWhiteLamps)
{
    // A default FrameState hides the caps and markers and has lamp state 0, which leaves the panel
    // as quad 0 and the lamps as quads 1 to 17.
    const auto q = faderQuads ({});
    ASSERT_EQ (q.size(), 18);

    const QuadVertex panel[] = { { -1.0f,  1.0f, 0.0f, 0.36669921875f },
                                 {  1.0f,  1.0f, 1.0f, 0.36669921875f },
                                 {  1.0f, -1.0f, 1.0f, 0.0f },
                                 { -1.0f, -1.0f, 0.0f, 0.0f } };

    for (int v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ (q.corner (0, v).x, panel[v].x);
        EXPECT_FLOAT_EQ (q.corner (0, v).y, panel[v].y);
        EXPECT_FLOAT_EQ (q.corner (0, v).u, panel[v].u);
        EXPECT_FLOAT_EQ (q.corner (0, v).v, panel[v].v);
    }

    for (int j = 0; j < 17; ++j)
    {
        // The lamps come last in the strip; here they start at 1 because no marker or cap quads
        // stand between them and the panel.
        const auto quad = 1 + j;
        EXPECT_FLOAT_EQ (q.corner (quad, 0).u, 0.0f) << "lamp " << j;
        EXPECT_FLOAT_EQ (q.corner (quad, 1).u, 0.1f) << "lamp " << j;
        EXPECT_FLOAT_EQ (q.corner (quad, 0).v, 0.5f);
        EXPECT_FLOAT_EQ (q.corner (quad, 3).v, 0.4f);
        EXPECT_FLOAT_EQ (q.corner (quad, 0).y, 0.8f);
        EXPECT_FLOAT_EQ (q.corner (quad, 3).y, 0.51f);
        expectIndicesOfQuad (q, quad);
    }
}

TEST (FaderStripQuads, LampsStandInGroupsAndShowTheirState)
{
    OpenGLComponent::FrameState s;
    // The 9 at index 12 is no known state and must fall back to the first picture, not read past
    // the lamp cells.
    s.buttonStates = { 0, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 2 };
    const auto q = faderQuads (s);

    // Lamp j stands at -0.84 + 0.0829 * j plus a shift that grows from group to group and is
    // counted from the first group. The master lamp has -0.84 + 1.3264 + 0.046 = 0.5324.
    const float leftOf[] = { -0.84f, -0.7571f, -0.6742f, -0.5913f,       // channels 1..4
                             -0.4974f, -0.4145f, -0.3316f, -0.2487f,     // 5..8, 0.011 further
                             -0.1528f, -0.0699f, 0.013f, 0.0959f,        // 9..12
                             0.1908f, 0.2737f, 0.3566f, 0.4395f,         // 13..16
                             0.5324f };                                  // master, 0.046 further
    const float uOf[] = { 0, 0.125f, 0.25f };

    for (int j = 0; j < 17; ++j)
    {
        const auto state = s.buttonStates[(size_t) j];
        const auto expectedU = state >= 0 && state <= 2 ? uOf[state] : 0.0f;   // unknown: unlit
        EXPECT_NEAR (q.corner (1 + j, 0).x, leftOf[j], tolerance) << "lamp " << j;
        EXPECT_NEAR (q.corner (1 + j, 1).x - q.corner (1 + j, 0).x, 0.105f, tolerance);
        EXPECT_NEAR (q.corner (1 + j, 0).u, expectedU, tolerance) << "lamp " << j;
        EXPECT_NEAR (q.corner (1 + j, 1).u, expectedU + 0.1f, tolerance) << "lamp " << j;
    }
}

TEST (FaderStripQuads, CapsAndMarkersStandAtTheirLevelsInOrder)
{
    // Visible entries are picked at both ends and within the groups, and the set of caps differs
    // from that of markers, so a mix-up of the two arrays or a quad for a hidden entry shows up.
    OpenGLComponent::FrameState s;
    s.faderCapVisible[0] = true;   s.faderLiveLevels[0] = 214;
    s.faderCapVisible[5] = true;   s.faderLiveLevels[5] = 0;
    s.faderCapVisible[17] = true;  s.faderLiveLevels[17] = 100;
    s.faderMarkerVisible[0] = true;  s.faderStoredLevels[0] = 214;
    s.faderMarkerVisible[16] = true; s.faderStoredLevels[16] = 0;
    s.faderMarkerVisible[17] = true; s.faderStoredLevels[17] = 107;

    const auto q = faderQuads (s);
    // Panel, three markers, three caps, seventeen lamps. Hidden entries take no quad, so a
    // marker's or cap's position depends on how many visible ones come before it.
    ASSERT_EQ (q.size(), 1 + 3 + 3 + 17);

    struct Expected { const char* what; float left, right, top, bottom, leftU, rightU, topV, bottomV; };

    // A cap's top is level * 0.00535 - 0.54, so level 214 gives 0.6049 and level 0 gives -0.54. A
    // marker uses the same scale but starts 0.132 lower and is only 0.023 high.
    const Expected expected[] = {
        // markers first, ascending
        { "marker 1",  -0.8475f, -0.7725f, 0.6049f - 0.132f, 0.6049f - 0.155f, 0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f },
        { "marker L",   0.6659f,  0.7409f, -0.54f - 0.132f, -0.54f - 0.155f,    0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f },
        { "marker R",   0.7998f,  0.8748f, 107 * 0.00535f - 0.672f, 107 * 0.00535f - 0.695f,
                                                                             0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f },
        // then the caps over them: white line on channels, red on the main mix
        { "cap 1",     -0.861f, -0.711f, 0.6049f, 0.2149f,   0.375f, 0.5f,   0.5f, 0.375f },
        { "cap 6",     -0.4355f, -0.2855f, -0.54f, -0.93f,   0.375f, 0.5f,   0.5f, 0.375f },
        { "cap R",      0.7863f, 0.9363f, 100 * 0.00535f - 0.54f, 100 * 0.00535f - 0.93f, 0.5f, 0.625f, 0.5f, 0.375f } };

    for (int i = 0; i < 6; ++i)
    {
        // The six expected rows match quads 1 to 6; quad 0 is the panel.
        SCOPED_TRACE (expected[i].what);
        const auto quad = 1 + i;
        auto& e = expected[i];
        EXPECT_NEAR (q.corner (quad, 0).x, e.left, tolerance);
        EXPECT_NEAR (q.corner (quad, 1).x, e.right, tolerance);
        EXPECT_NEAR (q.corner (quad, 0).y, e.top, tolerance);
        EXPECT_NEAR (q.corner (quad, 2).y, e.bottom, tolerance);
        EXPECT_NEAR (q.corner (quad, 0).u, e.leftU, tolerance);
        EXPECT_NEAR (q.corner (quad, 2).u, e.rightU, tolerance);
        EXPECT_NEAR (q.corner (quad, 0).v, e.topV, tolerance);
        EXPECT_NEAR (q.corner (quad, 2).v, e.bottomV, tolerance);

        // corners run top-left, top-right, bottom-right, bottom-left
        EXPECT_FLOAT_EQ (q.corner (quad, 1).y, q.corner (quad, 0).y);
        EXPECT_FLOAT_EQ (q.corner (quad, 2).x, q.corner (quad, 1).x);
        EXPECT_FLOAT_EQ (q.corner (quad, 3).x, q.corner (quad, 0).x);
        EXPECT_FLOAT_EQ (q.corner (quad, 3).y, q.corner (quad, 2).y);
        expectIndicesOfQuad (q, quad);
    }
}

TEST (FaderStripQuads, CutCapsMarkersAndLampsLeaveOutOnlyClearTexels)
{
    const auto atlas = vesk::pictures::get ("gl_atlas.png");
    ASSERT_TRUE (atlas.isValid());
    const auto extents = OpenGLComponent::stripExtents (atlas);

    OpenGLComponent::FrameState s;
    s.renderMode = 3;
    s.hasValues = true;

    for (int i = 0; i < 18; ++i)
    {
        // Multiplying by 37 and wrapping at 215 spreads the caps over the levels 0..214 without
        // leaving that range; the markers get a different spread.
        s.faderLiveLevels[(size_t) i] = (i * 37) % 215;
        s.faderStoredLevels[(size_t) i] = 214 - (i * 23) % 215;
        s.faderCapVisible[(size_t) i] = true;
        s.faderMarkerVisible[(size_t) i] = true;
    }

    for (int j = 0; j < 17; ++j)
        s.buttonStates[(size_t) j] = j % 4;   // 3: unknown, drawn white

    const auto whole = faderQuads (s);
    Quads cut;
    // The strip is cut while it is built, through the optional extents argument, whereas the knob
    // layers are cut afterwards by tightenQuads.
    OpenGLComponent::buildFaderStripQuads (s, cut.vertices, cut.indices, &extents);
    ASSERT_EQ (cut.size(), whole.size());
    // The returned share is not used, as the uncut panel makes up much of the area; single quads
    // are measured below instead.
    expectCutsLeaveOutOnlyClearTexels (atlas, whole, cut);

    // the panel stays whole; a cap keeps under half its square, a lamp well under
    EXPECT_FLOAT_EQ (areaOf (cut, 0), areaOf (whole, 0));
    // With everything visible, quad 0 is the panel, 1 to 18 the markers, 19 to 36 the caps and 37
    // to 53 the lamps.
    const auto firstCap = 1 + 18, firstLamp = 1 + 18 + 18;
    EXPECT_LT (areaOf (cut, firstCap), 0.5f * areaOf (whole, firstCap));
    EXPECT_LT (areaOf (cut, firstCap + 17), 0.5f * areaOf (whole, firstCap + 17));
    EXPECT_LT (areaOf (cut, firstLamp), 0.6f * areaOf (whole, firstLamp));

    for (int q = 0; q < cut.size(); ++q)
        expectIndicesOfQuad (cut, q);
}

TEST (FaderStripQuads, RebuildingReplacesTheLastFrame)
{
    OpenGLComponent::FrameState s;
    s.faderCapVisible.fill (true);
    juce::Array<QuadVertex> vertices;
    juce::Array<QuadIndices> indices;

    // The arrays are reused on purpose: the first build leaves 36 quads in them, and a builder
    // that only appended would end the second one with 54.
    OpenGLComponent::buildFaderStripQuads (s, vertices, indices);
    EXPECT_EQ (indices.size(), 1 + 18 + 17);

    OpenGLComponent::buildFaderStripQuads ({}, vertices, indices);
    EXPECT_EQ (indices.size(), 18);
    EXPECT_EQ (vertices.size(), 18 * 4);
    // The last of 18 quads starts at vertex 68, so the numbering has begun again at 0 along with
    // the arrays.
    EXPECT_EQ (indices.getLast().index[0], 17u * 4);
}

#include "KnobTestSupport.h"
#include "MessageLoop.h"
#include "WaitUntil.h"
#include "controls/OpenGLComponent.h"
#include "resources/Pictures.h"
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace juce::gl;

namespace
{
    // The program is a standalone JUCE application, so JUCE readies Xlib for
    // the render thread and installs its X error handlers when the first
    // window appears. This process must look the same before that happens.
    [[maybe_unused]] const bool looksLikeTheProgram = []
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        return true;
    }();

    const auto pageColour = juce::Colour (0xFFF3F3F3);

    /** The real view, with each frame's pixels read back on request. */
    class CapturingView  : public OpenGLComponent
    {
    public:
        ~CapturingView() override
        {
            openGLContext.detach();   // before this class's parts go
        }

        void renderOpenGL() override
        {
            waitWhileHeld();

            // asked before the frame reads the fields, so it sees every write made before asking
            const auto wanted = captureRequested.exchange (false);
            OpenGLComponent::renderOpenGL();
            ++frames;

            if (! wanted)
                return;

            const auto w = captureWidth.load(), h = captureHeight.load();
            std::vector<juce::uint8> rgba ((size_t) (w * h * 4));
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

            const std::scoped_lock lock (pixelLock);
            pixels = std::move (rgba);
            captured = true;
        }

        /** The next whole frame as a picture (rows top first), or an invalid
            image when no frame comes.
        */
        juce::Image captureFrame()
        {
            captureWidth = getWidth();
            captureHeight = getHeight();
            captured = false;
            captureRequested = true;
            repaint();   // a frame even when nothing changed since the last

            // the first frame compiles the shaders and waits for the atlas:
            // slow under the sanitizers on busy cores
            if (! messageloop::pumpUntil ([this] { return captured.load(); }, 60000))
                return {};

            const std::scoped_lock lock (pixelLock);
            const auto w = captureWidth.load(), h = captureHeight.load();
            juce::Image image (juce::Image::RGB, w, h, false);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    auto* p = pixels.data() + ((size_t) (h - 1 - y) * (size_t) w + (size_t) x) * 4;
                    image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2]));
                }

            return image;
        }

        std::atomic<int> frames { 0 };

        /** Holds back the next frame before it reads the fields, until
            releaseFrame(): a render thread that comes late. */
        void holdNextFrame()
        {
            const std::scoped_lock lock (holdLock);
            holding = true;
            heldNow = false;
        }

        bool isFrameHeld()
        {
            const std::scoped_lock lock (holdLock);
            return heldNow;
        }

        void releaseFrame()
        {
            {
                const std::scoped_lock lock (holdLock);
                holding = false;
            }

            holdChanged.notify_all();
        }

    private:
        void waitWhileHeld()
        {
            std::unique_lock lock (holdLock);
            heldNow = holding;
            // bounded, so that a failing test cannot hang the render thread for good
            holdChanged.wait_for (lock, std::chrono::seconds (60), [this] { return ! holding; });
            heldNow = false;
        }

        std::mutex holdLock;
        std::condition_variable holdChanged;
        bool holding = false, heldNow = false;

        std::atomic<bool> captureRequested { false }, captured { false };
        std::atomic<int> captureWidth { 0 }, captureHeight { 0 };
        std::mutex pixelLock;
        std::vector<juce::uint8> pixels;
    };

    /** A desktop window holding one view, as an editor holds its glView. */
    struct ViewFixture  : public ::testing::Test
    {
        void show (int width, int height)
        {
            window.setBounds (0, 0, width, height);
            window.addToDesktop (0);
            window.setVisible (true);
            window.addAndMakeVisible (view);
            view.setBounds (0, 0, width, height);
        }

        /** The view has done what the fields as they are ask of it: the
            news of a change delivered, and a frame held back to keep the
            frame rate (at most a frame's time) asked for. */
        static ::testing::AssertionResult viewCaughtUp()
        {
            auto done = messagesDelivered();

            if (done)
                done = outlastTimers (3 * 17, "a frame held back for the frame rate");

            return done ? messagesDelivered() : done;
        }

        ~ViewFixture() override
        {
            window.removeChildComponent (&view);
            window.removeFromDesktop();
        }

        juce::Component window;
        CapturingView view;
    };

    /** What the quads and the atlas say a pixel must show: every
        quad covering it, in order, blended over the page colour as the view's
        blending does (the texture holds premultiplied colour). Gives nothing
        where a quad edge or a detail of the atlas is too close to say.
    */
    std::optional<juce::Colour> expectedPixel (const juce::Array<QuadVertex>& vertices, const juce::Image& atlas,
                                               float x, float y)
    {
        float rgb[3] = { pageColour.getFloatRed(), pageColour.getFloatGreen(), pageColour.getFloatBlue() };
        const auto side = atlas.getWidth();

        for (int q = 0; q < vertices.size() / 4; ++q)
        {
            auto& v0 = vertices.getReference (q * 4);
            auto& v2 = vertices.getReference (q * 4 + 2);
            auto& v3 = vertices.getReference (q * 4 + 3);

            // P = v3 + a (v2 - v3) + b (v0 - v3): every quad is a parallelogram
            const auto ax = v2.x - v3.x, ay = v2.y - v3.y, bx = v0.x - v3.x, by = v0.y - v3.y;
            const auto det = ax * by - ay * bx;
            const auto px = x - v3.x, py = y - v3.y;
            const auto a = (px * by - py * bx) / det;
            const auto b = (ax * py - ay * px) / det;

            if (a < -0.02f || a > 1.02f || b < -0.02f || b > 1.02f)
                continue;

            if (a < 0.02f || a > 0.98f || b < 0.02f || b > 0.98f)
                return {};   // too near an edge to say

            const auto u = v3.u + a * (v2.u - v3.u) + b * (v0.u - v3.u);
            const auto v = v3.v + a * (v2.v - v3.v) + b * (v0.v - v3.v);
            const auto tx = (int) std::floor (u * (float) side);
            const auto ty = (int) std::floor ((1.0f - v) * (float) side);
            const auto texel = atlas.getPixelAt (tx, ty);

            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const auto n = atlas.getPixelAt (tx + dx, ty + dy);

                    if (std::abs (n.getAlpha() - texel.getAlpha()) > 6
                        || std::abs (n.getRed() - texel.getRed()) > 6
                        || std::abs (n.getGreen() - texel.getGreen()) > 6
                        || std::abs (n.getBlue() - texel.getBlue()) > 6)
                        return {};   // linear filtering would blur a detail
                }

            const auto alpha = texel.getFloatAlpha();
            const float src[3] = { texel.getFloatRed() * alpha, texel.getFloatGreen() * alpha, texel.getFloatBlue() * alpha };

            for (int c = 0; c < 3; ++c)
                rgb[c] = src[c] * alpha + rgb[c] * (1.0f - alpha);
        }

        return juce::Colour::fromFloatRGBA (rgb[0], rgb[1], rgb[2], 1.0f);
    }

    struct Comparison
    {
        int compared = 0, showingPictures = 0, wrong = 0;
        juce::String firstWrong;
    };

    Comparison compareWithAtlas (const juce::Image& frame, const juce::Array<QuadVertex>& vertices)
    {
        const auto atlas = vesk::pictures::get ("gl_atlas.png");
        Comparison result;
        const auto w = frame.getWidth(), h = frame.getHeight();

        for (int py = 2; py < h; py += 5)
            for (int px = 2; px < w; px += 5)
            {
                const auto x = ((float) px + 0.5f) / (float) w * 2.0f - 1.0f;
                const auto y = 1.0f - ((float) py + 0.5f) / (float) h * 2.0f;
                const auto expected = expectedPixel (vertices, atlas, x, y);

                if (! expected.has_value())
                    continue;

                const auto actual = frame.getPixelAt (px, py);
                ++result.compared;

                if (*expected != pageColour)
                    ++result.showingPictures;

                if (std::abs (actual.getRed() - expected->getRed()) > 10
                    || std::abs (actual.getGreen() - expected->getGreen()) > 10
                    || std::abs (actual.getBlue() - expected->getBlue()) > 10)
                {
                    if (result.wrong++ == 0)
                        result.firstWrong << "at (" << px << ", " << py << ") expected " << expected->toDisplayString (false)
                                          << ", drawn " << actual.toDisplayString (false);
                }
            }

        return result;
    }

    void keepPicture (const juce::Image& image, const juce::String& fileName)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VESK_SHOT_DIR", {});

        if (dir.isEmpty() || ! image.isValid())
            return;

        juce::File file (juce::File (dir).getChildFile (fileName));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST_F (ViewFixture, WithoutValuesOnlyThePageColourShows)
{
    show (400, 400);

    for (auto mode : { 1, 3 })
    {
        SCOPED_TRACE ("renderMode " + std::to_string (mode));
        view.renderMode = mode;
        view.hasValues = false;
        view.faderCapVisible[3] = true;

        const auto frame = view.captureFrame();
        ASSERT_TRUE (frame.isValid()) << "no frame rendered";

        const auto other = knobtest::findColour (frame, [] (juce::Colour c)
        {
            return std::abs (c.getRed() - 0xF3) > 1 || std::abs (c.getGreen() - 0xF3) > 1 || std::abs (c.getBlue() - 0xF3) > 1;
        });
        EXPECT_EQ (other.count, 0);
    }
}

TEST_F (ViewFixture, TheBigKnobShowsTheAtlasCellsTurned)
{
    show (400, 400);

    struct KnobCase { const char* what; int kind, minValue, maxValue, startAngle, endAngle, live, stored, renderMode; };

    const KnobCase cases[] = {
        { "blue sweep pot apart from its store", OpenGLComponent::blueKnob, 23, 238, 20, 340, 60, 200, 1 },
        { "grey sweep pot on its store, mode 2", OpenGLComponent::greyKnob, 23, 238, 20, 340, 131, 131, 2 },
        { "detent switch",                      OpenGLComponent::switchKnob, 0, 15, 50, 295, 2, 12, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        view.knobKind = c.kind;
        view.minValue = c.minValue;
        view.maxValue = c.maxValue;
        view.startAngle = c.startAngle;
        view.endAngle = c.endAngle;
        view.liveValue = (juce::uint8) c.live;
        view.storedValue = (juce::uint8) c.stored;
        view.renderMode = c.renderMode;   // anything but 3 is knob mode
        view.hasValues = true;

        const auto frame = view.captureFrame();
        ASSERT_TRUE (frame.isValid()) << "no frame rendered";
        keepPicture (frame, juce::String ("glknob_") + std::to_string (c.kind) + ".png");

        juce::Array<QuadVertex> vertices;
        juce::Array<QuadIndices> indices;
        OpenGLComponent::buildKnobQuads (view.readFields(), 400.0f, 400.0f, vertices, indices);

        const auto result = compareWithAtlas (frame, vertices);
        EXPECT_GT (result.compared, 1000);
        EXPECT_GT (result.showingPictures, 500);
        EXPECT_LT (result.wrong, result.compared / 100 + 1) << result.firstWrong;
    }
}

TEST_F (ViewFixture, TheFaderStripShowsPanelCapsMarkersAndLamps)
{
    show (1184, 434);

    view.renderMode = 3;

    for (int i = 0; i < 18; ++i)
    {
        view.faderLiveLevels[(size_t) i] = i * 12;
        view.faderStoredLevels[(size_t) i] = 214 - i * 12;
        view.faderCapVisible[(size_t) i] = i % 3 != 1;
        view.faderMarkerVisible[(size_t) i] = i % 3 != 2;
    }

    for (int j = 0; j < 17; ++j)
        view.buttonStates[(size_t) j] = j % 3;

    view.hasValues = true;

    const auto frame = view.captureFrame();
    ASSERT_TRUE (frame.isValid()) << "no frame rendered";
    keepPicture (frame, "glfaders.png");

    juce::Array<QuadVertex> vertices;
    juce::Array<QuadIndices> indices;
    OpenGLComponent::buildFaderStripQuads (view.readFields(), vertices, indices);

    const auto result = compareWithAtlas (frame, vertices);
    EXPECT_GT (result.compared, 5000);
    EXPECT_GT (result.showingPictures, 5000);
    EXPECT_LT (result.wrong, result.compared / 100 + 1) << result.firstWrong;

    // a lamp and a cap checked by eye-level colour as well: the yellow lamp of
    // channel 2 and the red-line cap of main mix R
    const auto lamp = frame.getPixelAt ((int) ((1.0f + (-0.7571f + 0.03f)) * 0.5f * 1184.0f),
                                        (int) ((1.0f - 0.75f) * 0.5f * 434.0f));
    EXPECT_GT (lamp.getRed(), 180);
    EXPECT_GT (lamp.getGreen(), 150);
    EXPECT_LT (lamp.getBlue(), 140);
}

// The view used to render continuously; now it asks for a frame at each
// change of what it shows, and only then. (The window system may ask for a
// redraw of its own, of the same picture, when it lost the window's content.)
TEST_F (ViewFixture, AFrameIsAskedForAtEachChangeAndNoneWithout)
{
    show (400, 400);
    view.knobKind = OpenGLComponent::redKnob;
    view.minValue = 23;
    view.maxValue = 238;
    view.startAngle = 20;
    view.endAngle = 340;
    view.liveValue = 60;
    view.storedValue = 200;
    view.hasValues = true;

    // a frame that shows the fields and is not the first one still being drawn:
    // until the first frame ends, a repeated request for its state is not yet
    // known to be drawn, and on a slow machine that would count as a frame asked
    const auto drawnNow = [this]
    {
        const auto frame = view.getLastDrawnFrame();
        return frame.number > 0 && frame.state == view.readFields();
    };
    ASSERT_TRUE (messageloop::pumpUntil (drawnNow, 60000)) << "the view never showed its values";

    // nothing changes: no frame, also when an editor writes the same values again
    auto asked = view.getFramesAsked();
    ASSERT_TRUE (viewCaughtUp());
    view.liveValue = 60;
    view.hasValues = true;
    ASSERT_TRUE (viewCaughtUp());
    EXPECT_EQ (view.getFramesAsked(), asked);

    // one change: one frame, showing it (a redraw the window system asks
    // for may still come first and show the old value)
    view.liveValue = 61;
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return view.getLastDrawnFrame().state.liveValue == 61; }, 60000))
        << "the change was never drawn";
    ASSERT_TRUE (viewCaughtUp());
    EXPECT_EQ (view.getFramesAsked(), asked + 1);

    // several fields written in one go (as an editor's tick does): one frame
    view.storedValue = 150;
    view.liveValue = 70;
    view.knobKind = OpenGLComponent::blueKnob;
    ASSERT_TRUE (messageloop::pumpUntil (drawnNow, 60000));
    ASSERT_TRUE (viewCaughtUp());
    EXPECT_EQ (view.getFramesAsked(), asked + 2);

    // no values: one frame of the page colour, then none
    view.hasValues = false;
    ASSERT_TRUE (messageloop::pumpUntil (drawnNow, 60000));
    ASSERT_TRUE (viewCaughtUp());
    EXPECT_EQ (view.getFramesAsked(), asked + 3);
    EXPECT_FALSE (view.getLastDrawnFrame().state.hasValues);
}

TEST_F (ViewFixture, AFrameDrawnLateNeverLeavesTheViewOnAnOldValue)
{
    show (400, 400);
    view.knobKind = OpenGLComponent::redKnob;
    view.hasValues = true;
    view.liveValue = 50;
    const auto shows = [this] (int value)
    {
        const auto frame = view.getLastDrawnFrame();
        return frame.number > 0 && frame.state.liveValue == value && frame.state == view.readFields();
    };
    ASSERT_TRUE (messageloop::pumpUntil ([&] { return shows (50); }, 60000)) << "the view never showed its values";

    // 60 is asked for, but its frame reads the fields only once they say 70,
    // before the message thread has heard of the change to 70
    view.holdNextFrame();
    view.liveValue = 60;
    ASSERT_TRUE (messageloop::pumpUntil ([this] { return view.isFrameHeld(); }, 60000)) << "no frame asked for 60";
    const auto before = view.getLastDrawnFrame().number;
    view.liveValue = 70;
    view.releaseFrame();

    for (int waited = 0; view.getLastDrawnFrame().number == before && waited < 60000; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    ASSERT_EQ (view.getLastDrawnFrame().state.liveValue, 70);
    ASSERT_TRUE (viewCaughtUp());

    // back to the value first asked for: the next frame shows it
    view.liveValue = 60;
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return shows (60); }, 60000))
        << "the view still shows " << (int) view.getLastDrawnFrame().state.liveValue;
}

TEST_F (ViewFixture, ValuesChangingFasterThanTheDisplayGiveAtMostSixtyFramesASecond)
{
    show (400, 400);
    view.knobKind = OpenGLComponent::blueKnob;
    view.hasValues = true;
    ASSERT_TRUE (view.captureFrame().isValid()) << "no frame rendered";

    const auto before = view.getFramesAsked();
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // a new live value every millisecond or so, for half a second
    for (int i = 0; juce::Time::getMillisecondCounterHiRes() - start < 500.0; ++i)
    {
        view.liveValue = (juce::uint8) (i % 200);
        messageloop::pump (1);
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto last = view.liveValue.load();

    // and the last value is drawn once the changes stop
    EXPECT_TRUE (messageloop::pumpUntil ([&] { return view.getLastDrawnFrame().state.liveValue == last; }, 60000));
    const auto frames = view.getFramesAsked() - before;
    EXPECT_GT (frames, 0);
    EXPECT_LE (frames, (int) (seconds * 60.0) + 2) << "over " << seconds << " s";
}

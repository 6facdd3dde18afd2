#pragma once

#include <juce_opengl/juce_opengl.h>
#include <array>
#include <atomic>
#include <chrono>

/** One vertex of a quad: position in the view's normalised device
    coordinates (-1..1, y up) and texture coordinates into the atlas
    (v = 0 at the atlas picture's bottom edge).
*/
struct QuadVertex
{
    float x, y, u, v;
};

/** The two triangles of one quad: b, b+1, b+2 and b, b+2, b+3, b being the
    index of the quad's first vertex.
*/
struct QuadIndices
{
    juce::uint32 index[6];
};

/** The editors' big OpenGL view (their glView): either the large knob of the
    pot to turn now (knob mode), or a miniature of the 6440 fader unit with
    caps at the live levels, magenta markers at the stored levels and a lamp
    per cut/solo button (fader-strip mode, renderMode 3).

    Everything is drawn from one 2048 x 2048 atlas picture in a single
    indexed draw per frame. The view renders continuously, paced to about
    the display's frame rate, and handles no input.

    The public fields below are the whole interface: editors write them on
    the message thread at any time, with no setter and no repaint needed;
    the render thread reads them once at the start of each frame. They are
    atomics, so a write is never torn; a frame may mix values from before and
    after an editor's update, and the next frame shows the update whole.
*/
class OpenGLComponent  : public juce::Component,
                         public juce::OpenGLRenderer
{
public:
    OpenGLComponent();
    ~OpenGLComponent() override;

    /** Which knob picture set the big knob draws. The editors use 1 to 4. */
    enum KnobKind
    {
        plainKnob  = 0,
        switchKnob = 1,   // the 3190's detent switches
        blueKnob   = 2,
        redKnob    = 3,
        greyKnob   = 4
    };

    //==============================================================================
    // Knob mode: the pot shown, turned by startAngle - 180 at minValue and by
    // endAngle - 180 at maxValue (degrees clockwise from upright), linearly
    // between and beyond (values are not clamped).
    std::atomic<juce::uint8> storedValue { 50 };   // turns the marker layer
    std::atomic<juce::uint8> liveValue { 50 };     // turns the other moving layers
    std::atomic<int> knobKind { redKnob };         // a KnobKind
    std::atomic<int> minValue { 0 };
    std::atomic<int> maxValue { 100 };

    // While false the view shows only the page colour, in either mode.
    std::atomic<bool> hasValues { false };

    // 3 = fader strip, anything else = knob mode.
    std::atomic<int> renderMode { 1 };

    // Fader-strip mode: index 0..15 the channel faders 1..16, 16 and 17 the
    // main-mix faders L and R; levels 0..214.
    std::array<std::atomic<int>, 18> faderStoredLevels {};
    std::array<std::atomic<int>, 18> faderLiveLevels {};
    std::array<std::atomic<bool>, 18> faderCapVisible {};
    std::array<std::atomic<bool>, 18> faderMarkerVisible {};

    // Lamp of each cut/solo button, 0..15 the channels, 16 the master:
    // 0 white, 1 yellow, 2 red.
    std::array<std::atomic<int>, 17> buttonStates {};

    // Knob mode: degrees at minValue and at maxValue; set them before the
    // first hasValues.
    std::atomic<int> startAngle { 180 };
    std::atomic<int> endAngle { 180 };

    //==============================================================================
    /** Everything one frame is drawn from: the fields above, read once. */
    struct FrameState
    {
        juce::uint8 storedValue = 50, liveValue = 50;
        int knobKind = redKnob, minValue = 0, maxValue = 100;
        int startAngle = 180, endAngle = 180;
        bool hasValues = false;
        int renderMode = 1;
        std::array<int, 18> faderStoredLevels {}, faderLiveLevels {};
        std::array<bool, 18> faderCapVisible {}, faderMarkerVisible {};
        std::array<int, 17> buttonStates {};
    };

    /** Reads every public field once (any thread). */
    FrameState readFields() const;

    /** The quads of the big knob for a view of width x height pixels, first
        quad at the bottom. Pure: it touches no GL and no member.
    */
    static void buildKnobQuads (const FrameState&, float width, float height,
                                juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices);

    /** The quads of the fader-unit miniature: panel, markers, caps, lamps.
        Pure, like buildKnobQuads.
    */
    static void buildFaderStripQuads (const FrameState&,
                                      juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices);

    /** Appends an axis-aligned quad: corners top-left, top-right,
        bottom-right, bottom-left, each with the matching texture corner.
    */
    static void addQuad (juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices,
                         float left, float right, float top, float bottom,
                         float leftU, float rightU, float topV, float bottomV);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

protected:
    /** The view's own context: a subclass that overrides renderOpenGL must
        detach it in its own destructor.
    */
    juce::OpenGLContext openGLContext;

private:
    void waitForNextFrame();

    juce::Image atlasImage;
    std::unique_ptr<juce::OpenGLShaderProgram> shaderProgram;
    juce::Array<QuadVertex> vertices;       // render thread only
    juce::Array<QuadIndices> indices;       // render thread only
    juce::uint32 vertexBuffer = 0, indexBuffer = 0;
    juce::String vertexShaderSource, fragmentShaderSource;
    std::unique_ptr<juce::OpenGLTexture> texture;

    // the size resized() saw, for the render thread
    std::atomic<int> viewWidth { 0 }, viewHeight { 0 };

    // frame pacing where swapping does not wait for the display
    std::chrono::steady_clock::time_point nextFrameTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)
};

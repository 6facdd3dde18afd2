#pragma once

#include <juce_opengl/juce_opengl.h>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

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

class OpenGLComponent;

/** One field of the view that the editors write and the render thread reads:
    atomic, and a write that changes its value tells the view, which then
    draws a new frame. Reads and writes look like those of a plain value.
*/
template <typename T>
class ViewField
{
public:
    ViewField() noexcept = default;
    ViewField (T initial) noexcept : value (initial) {}
    ViewField (const ViewField&) = delete;

    ViewField& operator= (T newValue) noexcept;
    ViewField& operator= (const ViewField&) = delete;

    T load() const noexcept         { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept     { return load(); }

private:
    friend class OpenGLComponent;
    std::atomic<T> value {};
    OpenGLComponent* owner = nullptr;
};

/** The editors' big OpenGL view (their glView): either the large knob of the
    pot to turn now (knob mode), or a miniature of the 6440 fader unit with
    caps at the live levels, magenta markers at the stored levels and a lamp
    per cut/solo button (fader-strip mode, renderMode 3).

    Everything is drawn from one 2048 x 2048 atlas picture. The view draws a
    frame only when something it shows has changed: a write that changes one
    of the public fields below asks for a frame, which follows at once, or,
    when the last frame is less than a display period old, one period after
    it. So the picture is always the one continuous repainting would show,
    at most one frame after the change, and at most 60 frames a second. The
    layers at the bottom that never move (the page colour and the knob's
    shadow or skirt, or the fader unit's panel), and a knob's layers above
    its moving ones that only the stored value turns, are composed once into
    pictures of the view's size, which each frame copies.

    The public fields are the whole interface: editors write them on the
    message thread at any time, with no setter and no repaint needed. They
    are atomic, so a write is never torn; a frame is drawn from all of them
    read once, after the writes that asked for it.
*/
class OpenGLComponent  : public juce::Component,
                         public juce::OpenGLRenderer,
                         private juce::AsyncUpdater,
                         private juce::Timer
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
    ViewField<juce::uint8> storedValue { 50 };   // turns the marker layer
    ViewField<juce::uint8> liveValue { 50 };     // turns the other moving layers
    ViewField<int> knobKind { redKnob };         // a KnobKind
    ViewField<int> minValue { 0 };
    ViewField<int> maxValue { 100 };

    // While false the view shows only the page colour, in either mode.
    ViewField<bool> hasValues { false };

    // 3 = fader strip, anything else = knob mode.
    ViewField<int> renderMode { 1 };

    // Fader-strip mode: index 0..15 the channel faders 1..16, 16 and 17 the
    // main-mix faders L and R; levels 0..214.
    std::array<ViewField<int>, 18> faderStoredLevels {};
    std::array<ViewField<int>, 18> faderLiveLevels {};
    std::array<ViewField<bool>, 18> faderCapVisible {};
    std::array<ViewField<bool>, 18> faderMarkerVisible {};

    // Lamp of each cut/solo button, 0..15 the channels, 16 the master:
    // 0 white, 1 yellow, 2 red.
    std::array<ViewField<int>, 17> buttonStates {};

    // Knob mode: degrees at minValue and at maxValue; set them before the
    // first hasValues.
    ViewField<int> startAngle { 180 };
    ViewField<int> endAngle { 180 };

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

        bool operator== (const FrameState&) const;
        bool operator!= (const FrameState& other) const    { return ! operator== (other); }
    };

    /** Reads every public field once (any thread). */
    FrameState readFields() const;

    /** The quads of the big knob for a view of width x height pixels, first
        quad at the bottom. Pure: it touches no GL and no member.
    */
    static void buildKnobQuads (const FrameState&, float width, float height,
                                juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices);

    /** For each layer of the knob kind, in buildKnobQuads's order, the part
        of the square it samples from the atlas outside which every texel is
        clear, with two texels to spare for the linear filter: x across from
        the left, y up from the bottom, both 0..1 of the square's side (empty
        for a clear square). Nothing for an invalid atlas. */
    static std::vector<juce::Rectangle<float>> layerExtents (const juce::Image& atlas, int knobKind);

    /** Cuts each quad down to the part of it that extentOfQuad gives (in the
        same terms as layerExtents), in place and in the texture alike; quads
        past the list's end keep their size. A layer's picture drawn from the
        cut quad is the same from fewer fragments. */
    static void tightenQuads (const std::vector<juce::Rectangle<float>>& extentOfQuad, juce::Array<QuadVertex>& vertices);

    /** The area the quads cover together, in the view's -1..1 units (the whole view is 4). */
    static float areaOfQuads (const juce::Array<QuadVertex>& vertices, int firstQuad, int numQuads);

    /** Where each fader-strip picture lies in the atlas rectangle its quads
        sample, in layerExtents's terms. Whole rectangles for an invalid atlas. */
    struct StripExtents
    {
        juce::Rectangle<float> marker { 1.0f, 1.0f };
        std::array<juce::Rectangle<float>, 2> cap { { { 1.0f, 1.0f }, { 1.0f, 1.0f } } };       // white line, red line
        std::array<juce::Rectangle<float>, 3> lamp { { { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f } } };   // white, yellow, red
    };

    static StripExtents stripExtents (const juce::Image& atlas);

    /** The quads of the fader-unit miniature: panel, markers, caps, lamps.
        Pure, like buildKnobQuads. With extents, each marker, cap and lamp is
        cut down to where its picture lies, as tightenQuads cuts a knob's. */
    static void buildFaderStripQuads (const FrameState&,
                                      juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices,
                                      const StripExtents* cutTo = nullptr);

    /** How many quads at the bottom of the state's quad list never move
        (a knob kind's leading fixed layers, or the fader unit's panel); they
        are composed once with the page colour, not drawn every frame. */
    static int numUnmovingQuads (const FrameState&);

    /** How many quads at the top of a knob's list the live value does not
        turn (fixed layers and the stored marker); they are composed once
        for each stored value. */
    static int numQuadsAboveLive (const FrameState&);

    /** Appends an axis-aligned quad: corners top-left, top-right,
        bottom-right, bottom-left, each with the matching texture corner.
    */
    static void addQuad (juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices,
                         float left, float right, float top, float bottom,
                         float leftU, float rightU, float topV, float bottomV);

    //==============================================================================
    /** The last frame drawn: its number (counting from 1), what it showed
        and when it was done. For measuring what the user sees. Any thread. */
    struct DrawnFrame
    {
        int number = 0;
        FrameState state;
        std::chrono::steady_clock::time_point drawnAt;
    };

    DrawnFrame getLastDrawnFrame() const;

    /** How many frames the view has asked for because what it shows changed
        (the window system may ask for more, to redraw what it lost). */
    int getFramesAsked() const noexcept     { return framesAsked.load(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

protected:
    /** The view's own context: a subclass that overrides renderOpenGL must
        detach it in its own destructor.
    */
    juce::OpenGLContext openGLContext;

private:
    template <typename T> friend class ViewField;

    /** A field's value changed (any thread): a frame is asked for on the
        message thread. */
    void fieldChanged()                     { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void requestFrame();

    // render thread only: layers composed once into a picture of the view's
    // size, and the quads they were composed from
    struct ComposedLayers
    {
        juce::OpenGLFrameBuffer picture;
        juce::Array<QuadVertex> from;
        int width = 0, height = 0;
    };

    void drawFrame (const FrameState&);
    void drawQuads (int firstQuad, int numQuads);
    bool compose (ComposedLayers&, int firstQuad, int numQuads, int width, int height, bool overPageColour);
    void drawComposed (ComposedLayers&, int copyQuad, bool opaque);

    struct AtlasHolder;
    juce::SharedResourcePointer<AtlasHolder> sharedAtlas;
    juce::Image atlasImage;                 // render thread only, taken at the first context
    std::map<int, std::vector<juce::Rectangle<float>>> extentOfLayers;   // with the atlas, by knob kind
    StripExtents extentOfStrip;                                            // with the atlas
    std::unique_ptr<juce::OpenGLShaderProgram> shaderProgram;
    juce::Array<QuadVertex> vertices;       // render thread only
    juce::Array<QuadIndices> indices;       // render thread only
    juce::uint32 vertexBuffer = 0, indexBuffer = 0;
    juce::String vertexShaderSource, fragmentShaderSource;
    std::unique_ptr<juce::OpenGLTexture> texture;

    ComposedLayers underneath;   // the page colour and the unmoving layers below the moving ones
    ComposedLayers above;        // the layers above them that the live value does not turn

    // the size resized() saw, for the render thread
    std::atomic<int> viewWidth { 0 }, viewHeight { 0 };

    // frame pacing, message thread only
    std::chrono::steady_clock::time_point nextFrameAllowed;
    int framesStartedWhenAsked = -1;        // framesStarted when the last frame was asked for
    std::atomic<int> framesAsked { 0 };

    mutable std::mutex drawnLock;           // guards lastDrawn and framesStarted
    DrawnFrame lastDrawn;
    int framesStarted = 0;                  // frames that have read the fields

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)
};

//==============================================================================
template <typename T>
ViewField<T>& ViewField<T>::operator= (T newValue) noexcept
{
    if (value.exchange (newValue, std::memory_order_relaxed) != newValue && owner != nullptr)
        owner->fieldChanged();

    return *this;
}

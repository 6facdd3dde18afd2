#include "controls/OpenGLComponent.h"
#include "controls/KnobAngles.h"
#include "resources/Pictures.h"
#include <future>

using namespace juce::gl;

static_assert (sizeof (QuadVertex) == 16 && sizeof (QuadIndices) == 24, "the buffers are uploaded as they lie");

namespace
{
    constexpr float cellSize = 0.125f;   // one 256-px cell of the 2048-px atlas

    enum class Turn { fixed, live, stored };

    struct KnobLayer
    {
        int column, row;
        Turn turn;
        float du = 0.0f, dv = 0.0f;   // nudges the texture origin off the cell's corner
        float cx = 0.0f, cy = 0.0f;   // moves the quad's centre, in units of the scale
    };

    // The layers of each KnobKind in drawing order; the stored layer, where
    // there is one, comes last.
    const std::vector<KnobLayer>& layersOf (int knobKind)
    {
        static const std::vector<KnobLayer> plain {
            { 0, 0, Turn::live, -0.0002f, 0.0f },
            { 2, 0, Turn::fixed },
            { 1, 0, Turn::live },
            { 3, 0, Turn::live, -0.0002f, 0.0002f, 0.002f, 0.0f },
            { 4, 0, Turn::fixed } };

        static const std::vector<KnobLayer> detentSwitch {
            { 0, 1, Turn::fixed },
            { 1, 1, Turn::live, 0.01f, 0.0f, 0.05f, -0.05f },
            { 2, 1, Turn::live },
            { 4, 1, Turn::fixed },
            { 3, 1, Turn::live },
            { 5, 1, Turn::stored } };

        auto sweep = [] (int knobColumn)
        {
            return std::vector<KnobLayer> { { 5, 2, Turn::fixed },
                                            { knobColumn, 2, Turn::live },
                                            { 3, 2, Turn::fixed },
                                            { 4, 2, Turn::stored } };
        };

        static const std::vector<KnobLayer> blue = sweep (0), red = sweep (1), grey = sweep (2);
        static const std::vector<KnobLayer> none;

        switch (knobKind)
        {
            case OpenGLComponent::plainKnob:  return plain;
            case OpenGLComponent::switchKnob: return detentSwitch;
            case OpenGLComponent::blueKnob:   return blue;
            case OpenGLComponent::redKnob:    return red;
            case OpenGLComponent::greyKnob:   return grey;
            default:         return none;
        }
    }

    void addIndices (juce::Array<QuadIndices>& indices)
    {
        const auto b = (juce::uint32) indices.size() * 4;
        indices.add ({ { b, b + 1, b + 2, b, b + 2, b + 3 } });
    }

    // fader and lamp columns sit in groups of four with wider gaps between
    float faderGroupOffset (int i)
    {
        static constexpr float offsets[] = { 0.0f, 0.011f, 0.024f, 0.036f };
        return i < 16 ? offsets[i / 4] : (i == 16 ? 0.187f : 0.238f);
    }

    float lampGroupOffset (int j)
    {
        static constexpr float offsets[] = { 0.0f, 0.011f, 0.024f, 0.036f };
        return j < 16 ? offsets[j / 4] : 0.046f;
    }

    float faderHeight (int level)
    {
        return (float) level * 0.00535f - 0.54f;
    }

    const char* const vertexShader =
        "//#version 330 core\n"
        "attribute vec2 position;\n"
        "attribute vec2 vertexUVLogo;\n"
        "varying vec2 UVLogo;\n"
        "void main()\n"
        "{\n"
        "gl_Position = vec4(position,0.0,1.0);//position;\n"
        "UVLogo = vertexUVLogo;\n"
        "}\n";

    const char* const fragmentShader =
        "//#version 330 core\n"
        "varying vec2 UVLogo;\n"
        "uniform sampler2D myTextureSamplerLogo;\n"
        "void main()\n"
        "{\n"
        "gl_FragColor = vec4(texture2D(myTextureSamplerLogo, UVLogo).xyz, texture2D(myTextureSamplerLogo, UVLogo).w);\n"
        "}\n";

    // A rectangle of the atlas that a quad samples, in texture coordinates.
    struct AtlasRect
    {
        float leftU, rightU, topV, bottomV;
    };

    AtlasRect rectOf (const KnobLayer& layer)
    {
        const auto u0 = (float) layer.column * cellSize + layer.du;
        const auto v0 = 0.875f - (float) layer.row * cellSize + layer.dv;
        return { u0, u0 + cellSize, v0 + cellSize, v0 };
    }

    // the fader strip's pictures
    constexpr AtlasRect markerRect { 0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f };

    // the cap a fader shows: 0 the white line of a channel, 1 the red line of the main mix
    int capOf (int fader)     { return fader < 16 ? 0 : 1; }

    AtlasRect capRect (int cap)
    {
        const auto u = 0.375f + (float) cap * cellSize;
        return { u, u + cellSize, 0.5f, 0.375f };
    }

    // the lamp a button state shows: 0 white, 1 yellow, 2 red; anything else white
    int lampOf (int state)    { return state == 1 || state == 2 ? state : 0; }

    AtlasRect lampRect (int lamp)
    {
        const auto u = (float) lamp * cellSize;
        return { u, u + 0.1f, 0.5f, 0.4f };
    }

    // Where in an atlas rectangle its picture lies: the part of it (0..1
    // across, left to right, and 0..1 up, bottom to top) outside which every
    // texel is clear. Most of a knob layer's or a cap's rectangle is clear,
    // and a quad cut down to that part shows the same picture from far fewer
    // fragments, whatever its turn.
    juce::Rectangle<float> extentOf (const juce::Image::BitmapData& atlas, const AtlasRect& r)
    {
        const auto left = r.leftU * (float) atlas.width, right = r.rightU * (float) atlas.width;
        const auto top = (1.0f - r.topV) * (float) atlas.height;   // v = 0 is the picture's bottom edge
        const auto bottom = (1.0f - r.bottomV) * (float) atlas.height;
        const auto width = right - left, height = bottom - top;
        auto x0 = (float) atlas.width, y0 = (float) atlas.height, x1 = 0.0f, y1 = 0.0f;

        for (auto y = juce::jmax (0, (int) top); y < juce::jmin (atlas.height, (int) std::ceil (bottom)); ++y)
            for (auto x = juce::jmax (0, (int) left); x < juce::jmin (atlas.width, (int) std::ceil (right)); ++x)
                if (atlas.getPixelColour (x, y).getAlpha() != 0)
                {
                    x0 = juce::jmin (x0, (float) x);       y0 = juce::jmin (y0, (float) y);
                    x1 = juce::jmax (x1, (float) x + 1.0f); y1 = juce::jmax (y1, (float) y + 1.0f);
                }

        if (x1 <= x0 || y1 <= y0)
            return {};   // nothing to draw

        // two texels more each way for the linear filter's reach into the clear edge
        const auto a0 = juce::jlimit (0.0f, 1.0f, (x0 - 2.0f - left) / width);
        const auto a1 = juce::jlimit (0.0f, 1.0f, (x1 + 2.0f - left) / width);
        const auto b0 = juce::jlimit (0.0f, 1.0f, (bottom - y1 - 2.0f) / height);
        const auto b1 = juce::jlimit (0.0f, 1.0f, (bottom - y0 + 2.0f) / height);
        return { a0, b0, a1 - a0, b1 - b0 };
    }

    // Cuts one quad down to the part e of it, in place and in its texture
    // alike. A quad is a parallelogram: P (a, b) = v3 + a (v2 - v3) + b (v0 - v3).
    void cutQuad (QuadVertex* corner, const juce::Rectangle<float>& e)
    {
        const auto v0 = corner[0], v2 = corner[2], v3 = corner[3];
        const auto at = [&] (float a, float b) -> QuadVertex
        {
            return { v3.x + a * (v2.x - v3.x) + b * (v0.x - v3.x), v3.y + a * (v2.y - v3.y) + b * (v0.y - v3.y),
                     v3.u + a * (v2.u - v3.u) + b * (v0.u - v3.u), v3.v + a * (v2.v - v3.v) + b * (v0.v - v3.v) };
        };

        corner[0] = at (e.getX(), e.getBottom());
        corner[1] = at (e.getRight(), e.getBottom());
        corner[2] = at (e.getRight(), e.getY());
        corner[3] = at (e.getX(), e.getY());
    }

    struct DecodedAtlas
    {
        juce::Image image;
        std::map<int, std::vector<juce::Rectangle<float>>> extents;   // by knob kind, one per layer
        OpenGLComponent::StripExtents stripExtents;
    };

    DecodedAtlas decodeAtlas()
    {
        DecodedAtlas atlas { vesk::pictures::get ("gl_atlas.png"), {}, {} };

        if (atlas.image.isValid())
        {
            for (auto kind : { OpenGLComponent::plainKnob, OpenGLComponent::switchKnob, OpenGLComponent::blueKnob,
                               OpenGLComponent::redKnob, OpenGLComponent::greyKnob })
                atlas.extents[kind] = OpenGLComponent::layerExtents (atlas.image, kind);

            atlas.stripExtents = OpenGLComponent::stripExtents (atlas.image);
        }

        return atlas;
    }

    // The atlas is decoded once for all views, on a thread of its own, as
    // soon as the first view is on screen (or when a view first needs it):
    // the window does not wait for it, and a view's first frame seldom does.
    // It lives while any view does.
    class SharedAtlas
    {
    public:
        void startDecoding()
        {
            std::call_once (started, [this]
            {
                decoded = std::async (std::launch::async, decodeAtlas).share();
            });
        }

        const DecodedAtlas& atlas()
        {
            startDecoding();
            return decoded.get();
        }

    private:
        std::once_flag started;
        std::shared_future<DecodedAtlas> decoded;
    };

    // At most one frame per display period: a change that comes sooner is
    // drawn when the period is up.
    constexpr auto framePeriod = std::chrono::microseconds (16667);

}

struct OpenGLComponent::AtlasHolder : public SharedAtlas {};

//==============================================================================
bool OpenGLComponent::FrameState::operator== (const FrameState& o) const
{
    return storedValue == o.storedValue && liveValue == o.liveValue && knobKind == o.knobKind
        && minValue == o.minValue && maxValue == o.maxValue && startAngle == o.startAngle
        && endAngle == o.endAngle && hasValues == o.hasValues && renderMode == o.renderMode
        && faderStoredLevels == o.faderStoredLevels && faderLiveLevels == o.faderLiveLevels
        && faderCapVisible == o.faderCapVisible && faderMarkerVisible == o.faderMarkerVisible
        && buttonStates == o.buttonStates;
}

//==============================================================================
OpenGLComponent::OpenGLComponent()
{
    for (auto* field : { &storedValue, &liveValue })
        field->owner = this;

    for (auto* field : { &knobKind, &minValue, &maxValue, &renderMode, &startAngle, &endAngle })
        field->owner = this;

    hasValues.owner = this;

    for (auto* levels : { &faderStoredLevels, &faderLiveLevels })
        for (auto& field : *levels)
            field.owner = this;

    for (auto* flags : { &faderCapVisible, &faderMarkerVisible })
        for (auto& field : *flags)
            field.owner = this;

    for (auto& field : buttonStates)
        field.owner = this;

    setOpaque (true);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (false);   // frames come when the fields change
    openGLContext.setComponentPaintingEnabled (false);   // nothing is painted over the GL picture

    // The view tests no depth. Without a depth buffer a software renderer
    // (Mesa's) copies a flat picture into the window row by row instead of
    // shading every fragment of it.
    openGLContext.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 0, 0));
    openGLContext.attachTo (*this);
}

OpenGLComponent::~OpenGLComponent()
{
    stopTimer();
    cancelPendingUpdate();

    // stops the render thread's work for this view before anything it uses goes
    openGLContext.detach();
}

OpenGLComponent::FrameState OpenGLComponent::readFields() const
{
    FrameState s;
    s.storedValue = storedValue;
    s.liveValue = liveValue;
    s.knobKind = knobKind;
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.startAngle = startAngle;
    s.endAngle = endAngle;
    s.hasValues = hasValues;
    s.renderMode = renderMode;

    for (size_t i = 0; i < s.faderStoredLevels.size(); ++i)
    {
        s.faderStoredLevels[i] = faderStoredLevels[i];
        s.faderLiveLevels[i] = faderLiveLevels[i];
        s.faderCapVisible[i] = faderCapVisible[i];
        s.faderMarkerVisible[i] = faderMarkerVisible[i];
    }

    for (size_t j = 0; j < s.buttonStates.size(); ++j)
        s.buttonStates[j] = buttonStates[j];

    return s;
}

OpenGLComponent::DrawnFrame OpenGLComponent::getLastDrawnFrame() const
{
    const std::scoped_lock lock (drawnLock);
    return lastDrawn;
}

//==============================================================================
void OpenGLComponent::handleAsyncUpdate()
{
    requestFrame();
}

void OpenGLComponent::timerCallback()
{
    stopTimer();
    requestFrame();
}

void OpenGLComponent::requestFrame()
{
    // every write that asked for this frame has been made: the state is whole
    const auto state = readFields();

    {
        const std::scoped_lock lock (drawnLock);

        // A frame asked for that has not read the fields yet will read these;
        // otherwise compare with what the latest frame read, whatever was asked
        // for before it: a frame drawn late can show a newer state than the
        // one it was asked for.
        const auto askedAndNotStarted = framesStartedWhenAsked == framesStarted;

        if (askedAndNotStarted || (framesStarted > 0 && state == lastDrawn.state))
            return;
    }

    const auto now = std::chrono::steady_clock::now();

    if (now < nextFrameAllowed)
    {
        if (! isTimerRunning())
            startTimer (juce::jmax (1, (int) std::chrono::ceil<std::chrono::milliseconds> (nextFrameAllowed - now).count()));

        return;
    }

    {
        const std::scoped_lock lock (drawnLock);
        framesStartedWhenAsked = framesStarted;
    }

    nextFrameAllowed = now + framePeriod;
    ++framesAsked;
    openGLContext.triggerRepaint();
}

//==============================================================================
void OpenGLComponent::buildKnobQuads (const FrameState& s, float width, float height,
                                      juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices)
{
    vertices.clearQuick();
    indices.clearQuick();

    if (width <= 0.0f || height <= 0.0f)
        return;

    // the same size in pixels both ways, whatever the view's shape
    const auto sx = 1.4f;
    const auto sy = 1.4f * width / height;

    const auto span = s.maxValue - s.minValue;
    const auto m = span != 0 ? (float) (s.endAngle - s.startAngle) / (float) span : 0.0f;
    const auto liveTerm = (float) ((int) s.liveValue - s.minValue) * m;
    const auto storedTerm = (float) ((int) s.storedValue - s.minValue) * m;
    const auto base = (float) s.startAngle - 135.0f;

    for (auto& layer : layersOf (s.knobKind))
    {
        // 45 degrees stands a quad upright (see the corner table below)
        const auto theta = layer.turn == Turn::fixed  ? 0.7853982f
                         : layer.turn == Turn::stored ? (base + storedTerm) * vesk::knobs::degreesToRadians
                                                      : (base + liveTerm) * vesk::knobs::degreesToRadians;
        const auto c = std::cos (theta);
        const auto sn = std::sin (theta);
        const auto cx = sx * layer.cx;
        const auto cy = sy * layer.cy;
        const auto r = rectOf (layer);

        vertices.add ({ cx - c * sx,  cy + sn * sy, r.leftU,  r.topV });
        vertices.add ({ cx + sn * sx, cy + c * sy,  r.rightU, r.topV });
        vertices.add ({ cx + c * sx,  cy - sn * sy, r.rightU, r.bottomV });
        vertices.add ({ cx - sn * sx, cy - c * sy,  r.leftU,  r.bottomV });
        addIndices (indices);
    }
}

std::vector<juce::Rectangle<float>> OpenGLComponent::layerExtents (const juce::Image& atlas, int knobKind)
{
    std::vector<juce::Rectangle<float>> extents;

    if (! atlas.isValid())
        return extents;

    const juce::Image::BitmapData data (atlas, juce::Image::BitmapData::readOnly);

    for (auto& layer : layersOf (knobKind))
        extents.push_back (extentOf (data, rectOf (layer)));

    return extents;
}

OpenGLComponent::StripExtents OpenGLComponent::stripExtents (const juce::Image& atlas)
{
    StripExtents extents;

    if (! atlas.isValid())
        return extents;

    const juce::Image::BitmapData data (atlas, juce::Image::BitmapData::readOnly);
    extents.marker = extentOf (data, markerRect);

    for (size_t cap = 0; cap < extents.cap.size(); ++cap)
        extents.cap[cap] = extentOf (data, capRect ((int) cap));

    for (size_t lamp = 0; lamp < extents.lamp.size(); ++lamp)
        extents.lamp[lamp] = extentOf (data, lampRect ((int) lamp));

    return extents;
}

void OpenGLComponent::tightenQuads (const std::vector<juce::Rectangle<float>>& extentOfQuad,
                                    juce::Array<QuadVertex>& vertices)
{
    const auto numQuads = juce::jmin ((int) extentOfQuad.size(), vertices.size() / 4);

    for (int q = 0; q < numQuads; ++q)
        cutQuad (vertices.getRawDataPointer() + 4 * q, extentOfQuad[(size_t) q]);
}

float OpenGLComponent::areaOfQuads (const juce::Array<QuadVertex>& vertices, int firstQuad, int numQuads)
{
    float area = 0.0f;

    for (int q = firstQuad; q < firstQuad + numQuads && q < vertices.size() / 4; ++q)
    {
        const auto& v0 = vertices.getReference (4 * q);
        const auto& v2 = vertices.getReference (4 * q + 2);
        const auto& v3 = vertices.getReference (4 * q + 3);
        area += std::abs ((v2.x - v3.x) * (v0.y - v3.y) - (v2.y - v3.y) * (v0.x - v3.x));
    }

    return area;
}

void OpenGLComponent::buildFaderStripQuads (const FrameState& s,
                                            juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices,
                                            const StripExtents* cutTo)
{
    vertices.clearQuick();
    indices.clearQuick();

    const auto addPicture = [&] (float left, float right, float top, float bottom, const AtlasRect& r,
                                 const juce::Rectangle<float>* extent)
    {
        addQuad (vertices, indices, left, right, top, bottom, r.leftU, r.rightU, r.topV, r.bottomV);

        if (cutTo != nullptr)
            cutQuad (vertices.end() - 4, *extent);
    };

    // the panel fills the view: the atlas's bottom 751 rows
    addQuad (vertices, indices, -1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 0.36669921875f, 0.0f);

    for (int i = 0; i < 18; ++i)
    {
        if (! s.faderMarkerVisible[(size_t) i])
            continue;

        const auto left = (float) i * 0.0829f + faderGroupOffset (i) - 0.8475f;
        const auto top = faderHeight (s.faderStoredLevels[(size_t) i]) - 0.132f;
        addPicture (left, left + 0.075f, top, top - 0.023f, markerRect, cutTo != nullptr ? &cutTo->marker : nullptr);
    }

    for (int i = 0; i < 18; ++i)
    {
        if (! s.faderCapVisible[(size_t) i])
            continue;

        const auto left = (float) i * 0.0829f + faderGroupOffset (i) - 0.861f;
        const auto top = faderHeight (s.faderLiveLevels[(size_t) i]);
        const auto cap = capOf (i);
        addPicture (left, left + 0.15f, top, top - 0.39f, capRect (cap),
                    cutTo != nullptr ? &cutTo->cap[(size_t) cap] : nullptr);
    }

    for (int j = 0; j < 17; ++j)
    {
        const auto lamp = lampOf (s.buttonStates[(size_t) j]);
        const auto left = (float) j * 0.0829f + lampGroupOffset (j) - 0.84f;
        addPicture (left, left + 0.105f, 0.8f, 0.51f, lampRect (lamp),
                    cutTo != nullptr ? &cutTo->lamp[(size_t) lamp] : nullptr);
    }
}

int OpenGLComponent::numUnmovingQuads (const FrameState& s)
{
    if (s.renderMode == 3)
        return 1;   // the panel

    int n = 0;

    for (auto& layer : layersOf (s.knobKind))
    {
        if (layer.turn != Turn::fixed)
            break;

        ++n;
    }

    return n;
}

int OpenGLComponent::numQuadsAboveLive (const FrameState& s)
{
    if (s.renderMode == 3)
        return 0;

    auto& layers = layersOf (s.knobKind);
    int n = 0;

    for (auto it = layers.rbegin(); it != layers.rend() && it->turn != Turn::live; ++it)
        ++n;

    return n;
}

void OpenGLComponent::addQuad (juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices,
                               float left, float right, float top, float bottom,
                               float leftU, float rightU, float topV, float bottomV)
{
    vertices.add ({ left,  top,    leftU,  topV });
    vertices.add ({ right, top,    rightU, topV });
    vertices.add ({ right, bottom, rightU, bottomV });
    vertices.add ({ left,  bottom, leftU,  bottomV });
    addIndices (indices);
}

//==============================================================================
void OpenGLComponent::paint (juce::Graphics&)
{
    // the GL picture covers the whole view; the framework paints nothing over it
}

void OpenGLComponent::resized()
{
    viewWidth = getWidth();
    viewHeight = getHeight();
}

void OpenGLComponent::parentHierarchyChanged()
{
    if (getPeer() != nullptr)
        sharedAtlas->startDecoding();
}

//==============================================================================
void OpenGLComponent::newOpenGLContextCreated()
{
    texture = std::make_unique<juce::OpenGLTexture>();

    if (! atlasImage.isValid())
    {
        const auto& atlas = sharedAtlas->atlas();
        atlasImage = atlas.image;
        extentOfLayers = atlas.extents;
        extentOfStrip = atlas.stripExtents;
    }

    if (atlasImage.isValid())
    {
        auto image = atlasImage;

        if (! juce::isPowerOfTwo (image.getWidth()) || ! juce::isPowerOfTwo (image.getHeight()))
            image = image.rescaled (juce::jmin (juce::nextPowerOfTwo (image.getWidth()), 1024),
                                    juce::jmin (juce::nextPowerOfTwo (image.getHeight()), 1024));

        texture->loadImage (image);   // rows bottom first: v = 0 is the picture's bottom edge
    }

    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);

    vertexShaderSource = vertexShader;
    fragmentShaderSource = fragmentShader;

    shaderProgram = std::make_unique<juce::OpenGLShaderProgram> (openGLContext);

    if (shaderProgram->addVertexShader (vertexShaderSource)
         && shaderProgram->addFragmentShader (fragmentShaderSource)
         && shaderProgram->link())
    {
        shaderProgram->use();
    }
    else
    {
        shaderProgram.reset();   // frames then show the page colour only
    }

    openGLContext.setSwapInterval (1);
}

void OpenGLComponent::drawQuads (int firstQuad, int numQuads)
{
    const auto programID = shaderProgram->getProgramID();
    const auto position = glGetAttribLocation (programID, "position");
    const auto uv = glGetAttribLocation (programID, "vertexUVLogo");

    if (position < 0 || uv < 0 || numQuads <= 0)
        return;

    glEnableVertexAttribArray ((GLuint) position);
    glEnableVertexAttribArray ((GLuint) uv);
    glVertexAttribPointer ((GLuint) position, 2, GL_FLOAT, GL_FALSE, sizeof (QuadVertex), nullptr);
    glVertexAttribPointer ((GLuint) uv, 2, GL_FLOAT, GL_FALSE, sizeof (QuadVertex),
                           reinterpret_cast<const void*> (2 * sizeof (float)));

    glDrawElements (GL_TRIANGLES, numQuads * 6, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*> ((size_t) firstQuad * sizeof (QuadIndices)));

    glDisableVertexAttribArray ((GLuint) position);
    glDisableVertexAttribArray ((GLuint) uv);
}

bool OpenGLComponent::compose (ComposedLayers& layers, int firstQuad, int numQuads, int width, int height,
                               bool overPageColour)
{
    const auto* first = vertices.begin() + firstQuad * 4;
    const auto sameQuads = layers.from.size() == numQuads * 4
                        && std::equal (first, first + numQuads * 4, layers.from.begin(),
                                       [] (const QuadVertex& a, const QuadVertex& b)
                                       { return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v; });

    if (sameQuads && layers.width == width && layers.height == height && layers.picture.isValid())
        return true;

    layers.from.clearQuick();

    if (width <= 0 || height <= 0)
        return false;

    if (layers.picture.getWidth() != width || layers.picture.getHeight() != height || ! layers.picture.isValid())
    {
        if (! layers.picture.initialise (openGLContext, width, height))
            return false;

        // texels in the order the atlas and the window keep them (BGRA), so
        // that copying the picture is a plain copy of its rows
        glBindTexture (GL_TEXTURE_2D, layers.picture.getTextureID());
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture (GL_TEXTURE_2D, 0);
    }

    layers.picture.makeCurrentRenderingTarget();
    glViewport (0, 0, width, height);

    glEnable (GL_BLEND);
    glActiveTexture (GL_TEXTURE0);
    texture->bind();

    if (overPageColour)
    {
        // blended as a frame blends them, over the page colour
        juce::OpenGLHelpers::clear (juce::Colour (0xFFF3F3F3));
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        // over nothing, keeping how much of what lies below shows through,
        // so that one blend of the picture gives what blending each did
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glBlendFuncSeparate (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    drawQuads (firstQuad, numQuads);

    layers.picture.releaseAsRenderingTarget();
    glViewport (0, 0, width, height);

    layers.from.addArray (first, numQuads * 4);
    layers.width = width;
    layers.height = height;
    return true;
}

void OpenGLComponent::drawComposed (ComposedLayers& layers, int copyQuad, bool opaque)
{
    // one copy, pixel for pixel
    if (opaque)
    {
        glDisable (GL_BLEND);
    }
    else
    {
        glEnable (GL_BLEND);
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, layers.picture.getTextureID());
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    drawQuads (copyQuad, 1);
}

void OpenGLComponent::renderOpenGL()
{
    FrameState state;

    {
        // read under the lock, so that a request either sees this frame
        // started or knows it will read what was written before it
        const std::scoped_lock lock (drawnLock);
        state = readFields();
        lastDrawn.state = state;   // what this frame shows, from now on
        ++framesStarted;
    }

    drawFrame (state);

    const std::scoped_lock lock (drawnLock);
    ++lastDrawn.number;
    lastDrawn.drawnAt = std::chrono::steady_clock::now();
}

void OpenGLComponent::drawFrame (const FrameState& state)
{
    const auto pageColour = juce::Colour (0xFFF3F3F3);

    if (! state.hasValues || shaderProgram == nullptr || texture == nullptr || texture->getTextureID() == 0)
    {
        juce::OpenGLHelpers::clear (pageColour);
        return;
    }

    if (state.renderMode == 3)
        buildFaderStripQuads (state, vertices, indices, &extentOfStrip);
    else
    {
        buildKnobQuads (state, (float) viewWidth.load(), (float) viewHeight.load(), vertices, indices);
        const auto extents = extentOfLayers.find (state.knobKind);

        if (extents != extentOfLayers.end())
            tightenQuads (extents->second, vertices);
    }

    if (indices.isEmpty())
    {
        juce::OpenGLHelpers::clear (pageColour);
        return;
    }

    // the copy of a composed picture goes last in the buffers
    const auto numQuads = indices.size();
    const auto numUnmoving = juce::jmin (numUnmovingQuads (state), numQuads);
    const auto numAbove = juce::jmin (numQuadsAboveLive (state), numQuads - numUnmoving);
    addQuad (vertices, indices, -1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f);

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);

    shaderProgram->use();
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) vertices.size() * sizeof (QuadVertex)),
                  vertices.getRawDataPointer(), GL_STATIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) ((size_t) indices.size() * sizeof (QuadIndices)),
                  indices.getRawDataPointer(), GL_STATIC_DRAW);
    shaderProgram->setUniform ("myTextureSamplerLogo", 0);

    const auto width = viewport[2], height = viewport[3];
    int firstDrawn = 0, lastDrawn = numQuads;

    if (numUnmoving > 0 && compose (underneath, 0, numUnmoving, width, height, true))
    {
        drawComposed (underneath, numQuads, true);
        firstDrawn = numUnmoving;
    }
    else
    {
        juce::OpenGLHelpers::clear (pageColour);
    }

    // the layers above are copied from a picture of them only where the copy
    // (the whole view, 2 x 2) costs fewer fragments than drawing them
    const auto composeAbove = numAbove > 1 && areaOfQuads (vertices, numQuads - numAbove, numAbove) > 4.0f
                               && compose (above, numQuads - numAbove, numAbove, width, height, false);

    if (composeAbove)
        lastDrawn = numQuads - numAbove;

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture (GL_TEXTURE0);
    texture->bind();
    drawQuads (firstDrawn, lastDrawn - firstDrawn);

    if (composeAbove)
        drawComposed (above, numQuads, false);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void OpenGLComponent::openGLContextClosing()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
    vertexBuffer = 0;
    indexBuffer = 0;

    for (auto* layers : { &underneath, &above })
    {
        layers->picture.release();
        layers->from.clear();
    }

    texture.reset();        // releases its GL texture when this context owns it
    shaderProgram.reset();  // deletes its GL program
}

#include "controls/OpenGLComponent.h"
#include "controls/KnobAngles.h"
#include "resources/Pictures.h"
#include <thread>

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

    // Swapping waits for the display where it can; where it can't (Xvfb),
    // continuous rendering would otherwise spin a core.
    constexpr auto framePeriod = std::chrono::microseconds (16667);
}

//==============================================================================
OpenGLComponent::OpenGLComponent()
    : atlasImage (vesk::pictures::get ("gl_atlas.png"))
{
    setOpaque (true);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    openGLContext.attachTo (*this);
}

OpenGLComponent::~OpenGLComponent()
{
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
        const auto u0 = (float) layer.column * cellSize + layer.du;
        const auto v0 = 0.875f - (float) layer.row * cellSize + layer.dv;

        vertices.add ({ cx - c * sx,  cy + sn * sy, u0,            v0 + cellSize });
        vertices.add ({ cx + sn * sx, cy + c * sy,  u0 + cellSize, v0 + cellSize });
        vertices.add ({ cx + c * sx,  cy - sn * sy, u0 + cellSize, v0 });
        vertices.add ({ cx - sn * sx, cy - c * sy,  u0,            v0 });
        addIndices (indices);
    }
}

void OpenGLComponent::buildFaderStripQuads (const FrameState& s,
                                            juce::Array<QuadVertex>& vertices, juce::Array<QuadIndices>& indices)
{
    vertices.clearQuick();
    indices.clearQuick();

    // the panel fills the view: the atlas's bottom 751 rows
    addQuad (vertices, indices, -1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f, 0.36669921875f, 0.0f);

    for (int i = 0; i < 18; ++i)
    {
        if (! s.faderMarkerVisible[(size_t) i])
            continue;

        const auto left = (float) i * 0.0829f + faderGroupOffset (i) - 0.8475f;
        const auto top = faderHeight (s.faderStoredLevels[(size_t) i]) - 0.132f;
        addQuad (vertices, indices, left, left + 0.075f, top, top - 0.023f,
                 0.63330078125f, 0.70361328125f, 0.45654296875f, 0.451171875f);
    }

    for (int i = 0; i < 18; ++i)
    {
        if (! s.faderCapVisible[(size_t) i])
            continue;

        const auto left = (float) i * 0.0829f + faderGroupOffset (i) - 0.861f;
        const auto top = faderHeight (s.faderLiveLevels[(size_t) i]);
        const auto capU = i < 16 ? 0.375f : 0.5f;   // white line, or red for the main mix
        addQuad (vertices, indices, left, left + 0.15f, top, top - 0.39f,
                 capU, capU + cellSize, 0.5f, 0.375f);
    }

    for (int j = 0; j < 17; ++j)
    {
        const auto state = s.buttonStates[(size_t) j];
        const auto lampU = state == 1 ? 0.125f : state == 2 ? 0.25f : 0.0f;   // anything else: white
        const auto left = (float) j * 0.0829f + lampGroupOffset (j) - 0.84f;
        addQuad (vertices, indices, left, left + 0.105f, 0.8f, 0.51f,
                 lampU, lampU + 0.1f, 0.5f, 0.4f);
    }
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
void OpenGLComponent::paint (juce::Graphics& g)
{
    // the framework paints this over every GL frame: keep it see-through
    g.fillAll (juce::Colours::transparentBlack);
}

void OpenGLComponent::resized()
{
    viewWidth = getWidth();
    viewHeight = getHeight();
}

//==============================================================================
void OpenGLComponent::newOpenGLContextCreated()
{
    texture = std::make_unique<juce::OpenGLTexture>();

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
    nextFrameTime = std::chrono::steady_clock::now();
}

void OpenGLComponent::waitForNextFrame()
{
    auto now = std::chrono::steady_clock::now();

    // Never sleep while the framework holds the message thread for us (a
    // frame that also repaints the component): the editors would stall.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const auto holdsMessageThread = mm != nullptr && mm->currentThreadHasLockedMessageManager();

    if (now < nextFrameTime && ! holdsMessageThread)
    {
        std::this_thread::sleep_until (nextFrameTime);
        now = nextFrameTime;
    }

    nextFrameTime = std::max (now, nextFrameTime) + framePeriod;
}

void OpenGLComponent::renderOpenGL()
{
    waitForNextFrame();

    juce::OpenGLHelpers::clear (juce::Colour (0xFFF3F3F3));

    const auto state = readFields();

    if (! state.hasValues)
        return;

    if (state.renderMode == 3)
        buildFaderStripQuads (state, vertices, indices);
    else
        buildKnobQuads (state, (float) viewWidth.load(), (float) viewHeight.load(), vertices, indices);

    if (shaderProgram == nullptr || texture == nullptr || texture->getTextureID() == 0 || indices.isEmpty())
        return;

    shaderProgram->use();

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) vertices.size() * sizeof (QuadVertex)),
                  vertices.getRawDataPointer(), GL_STATIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) ((size_t) indices.size() * sizeof (QuadIndices)),
                  indices.getRawDataPointer(), GL_STATIC_DRAW);

    shaderProgram->setUniform ("myTextureSamplerLogo", 0);
    glActiveTexture (GL_TEXTURE0);
    texture->bind();

    const auto programID = shaderProgram->getProgramID();
    const auto position = glGetAttribLocation (programID, "position");
    const auto uv = glGetAttribLocation (programID, "vertexUVLogo");

    if (position >= 0 && uv >= 0)
    {
        glEnableVertexAttribArray ((GLuint) position);
        glEnableVertexAttribArray ((GLuint) uv);
        glVertexAttribPointer ((GLuint) position, 2, GL_FLOAT, GL_FALSE, sizeof (QuadVertex), nullptr);
        glVertexAttribPointer ((GLuint) uv, 2, GL_FLOAT, GL_FALSE, sizeof (QuadVertex),
                               reinterpret_cast<const void*> (2 * sizeof (float)));

        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        glDrawElements (GL_TRIANGLES, indices.size() * 6, GL_UNSIGNED_INT, nullptr);

        glDisableVertexAttribArray ((GLuint) position);
        glDisableVertexAttribArray ((GLuint) uv);
    }

    // leave the framework's own drawing of the component layer undisturbed
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void OpenGLComponent::openGLContextClosing()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
    vertexBuffer = 0;
    indexBuffer = 0;

    texture.reset();        // releases its GL texture when this context owns it
    shaderProgram.reset();  // deletes its GL program
}

#include "gui/panels/QUOXOscilloscopeOGL2D.h"

#include "engine/voice/OutputRingBuffer.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cstdlib>

using namespace juce::gl;

namespace
{
const char* const vertexShader = "attribute  vec4 position;\n\nvoid main()\n{\n    gl_Position = position;\n}\n";
const char* const fragmentShader = "uniform vec4 osciColour;\n\n#define THICKNESS 0.02\nvoid main()\n{\n    gl_FragColor = osciColour;\n}\n";

// Mesa's software rasteriser (the renderer on machines without a GPU driver, virtual machines
// among them) starts a worker thread per core for each display connection and wakes every one of
// them for each frame: for a 208 x 60 line the wakes cost several times the drawing. It reads its
// thread count once, when a display connection's first context is made, which happens inside
// attachTo. For that moment only, and only when the user has not chosen a count, it is told to
// draw on the render thread itself; afterwards the variable is gone again, so that nothing else
// in the process (a host's own drawing) sees it. Drivers of real GPUs ignore it.
struct ScopedRasteriserThreads
{
    static constexpr const char* name = "LP_NUM_THREADS";
    ScopedRasteriserThreads() : setHere (std::getenv (name) == nullptr)
    {
        if (setHere)
            setenv (name, "0", 0);
    }
    ~ScopedRasteriserThreads()
    {
        if (setHere)
            unsetenv (name);
    }
    const bool setHere;
};
} // namespace

QUOXOscilloscopeOGL2D::QUOXOscilloscopeOGL2D (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    sampleBuffer.assign ((size_t) kMaxSamples, 0.0f);
    scanBuffer.assign ((size_t) kMaxSamples, 0.0f);
    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    openGLContext.setComponentPaintingEnabled (false);
    openGLContext.setContinuousRepainting (false);
    lookAndFeelChanged();
}

QUOXOscilloscopeOGL2D::~QUOXOscilloscopeOGL2D()
{
    stopTimer();
    openGLContext.detach();
}

int QUOXOscilloscopeOGL2D::frameIntervalMs()
{
    // Whole milliseconds, rounded up: never more than 60 frames a second.
    return (1000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

int QUOXOscilloscopeOGL2D::samplesPerFrame (int sampleRate, int ringLength)
{
    return juce::jlimit (2, juce::jmax (2, juce::jmin (ringLength, (int) kMaxSamples)), (int) (sampleRate * 0.25));
}

void QUOXOscilloscopeOGL2D::readFrame (const OutputRingBuffer* ring, int sampleRate)
{
    if (ring == nullptr || ring->getLength() < 2)
    {
        points.fill (0.0f);
        return;
    }
    const int count = samplesPerFrame (sampleRate, ring->getLength());
    float* s = sampleBuffer.data();
    if (ring->isClear())
        std::fill (s, s + count, 0.0f);
    else
        ring->readLatest (s, count);
    // Linear interpolation between neighbouring samples into a separate array, so that a short
    // frame (fewer samples than points) never reads what it has just written.
    for (int i = 0; i < kNumPoints; ++i)
    {
        const float position = (float) i * (float) (count - 1) / (float) kNumPoints;
        const int k = juce::jlimit (0, count - 2, (int) position);
        const float f = position - (float) k;
        points[(size_t) i] = s[k] + f * (s[k + 1] - s[k]);
    }
}

void QUOXOscilloscopeOGL2D::updateAttachment()
{
    const bool wanted = isShowing() && processor != nullptr && ! processor->disableOpenGLGFX;
    if (wanted == attached)
        return;
    if (wanted)
    {
        openGLContext.setRenderer (this);
        {
            const ScopedRasteriserThreads fewThreads;
            openGLContext.attachTo (*this);
        }
        needsFrame = true;
        startTimer (frameIntervalMs());
    }
    else
    {
        stopTimer();
        openGLContext.detach();
    }
    attached = wanted;
}

bool QUOXOscilloscopeOGL2D::frameWanted (const OutputRingBuffer* ring, int sampleRate)
{
    if (ring == nullptr)
        return false;
    const int position = ring->getWritePosition();
    const int length = ring->getLength();
    const int count = samplesPerFrame (sampleRate, length);
    // What arrived since the last tick: everything, for a new ring.
    int fresh = ring == lastRing ? (position - lastWritePosition + length) % length : count;
    if (ring == lastRing && fresh == 0)
        return false;
    if (ring != lastRing || fresh > count)
        fresh = juce::jmin (count, length);
    lastRing = ring;
    lastWritePosition = position;
    bool silent = ring->isClear();
    if (! silent)
    {
        ring->readLatest (scanBuffer.data(), fresh);
        const auto range = juce::FloatVectorOperations::findMinAndMax (scanBuffer.data(), fresh);
        silent = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd())) < kSilenceLevel;
    }
    if (! silent)
    {
        silentRun = 0;
        flatFrameDrawn = false;
        return true;
    }
    silentRun = juce::jmin (silentRun + fresh, kMaxSamples);
    // Sound still scrolling out of the picture, or the flat line not drawn yet.
    if (silentRun < count || ! flatFrameDrawn)
    {
        flatFrameDrawn = silentRun >= count;
        return true;
    }
    return false;
}

void QUOXOscilloscopeOGL2D::timerCallback()
{
    // The frame rate is this timer's: at most 60 frames a second, whatever the buffer swap does.
    // While no sound moves through the picture (silence, or no audio running) nothing is drawn.
    if (! attached || processor == nullptr)
        return;
    // A minimised window shows nothing; asking the window system is a round trip, so not every tick.
    if (++ticksSinceShowingCheck >= 250 / getTimerInterval())
    {
        ticksSinceShowingCheck = 0;
        const bool showing = isShowing();
        needsFrame = needsFrame || (showing && ! windowShowing);
        windowShowing = showing;
    }
    if (! windowShowing)
        return;
    const bool wanted = frameWanted (processor->engine.getOutputRingBuffer(),
                                     QUOXControlServices::settingsOf (*processor).m_iSampleRate.load());
    if (wanted || needsFrame)
    {
        // A frame refused now is drawn at the next tick, from the newest samples.
        needsFrame = ! takeFrameSlot (juce::Time::getMillisecondCounterHiRes());
        if (! needsFrame)
        {
            ++framesRequested;
            openGLContext.triggerRepaint();
        }
    }
    const int interval = flatFrameDrawn ? kSilentPollMs : frameIntervalMs();
    if (getTimerInterval() != interval)
        startTimer (interval);
}

bool QUOXOscilloscopeOGL2D::takeFrameSlot (double nowMs)
{
    if (nowMs - frameTimes[frameSlot] < 1000.0)
        return false;
    frameTimes[frameSlot] = nowMs;
    frameSlot = (frameSlot + 1) % frameTimes.size();
    return true;
}

void QUOXOscilloscopeOGL2D::lookAndFeelChanged()
{
    lineColour.store (QUOXPanelParts::themeColour (processor, 63).getARGB());
    clearColour.store (QUOXPanelParts::themeColour (processor, 61).getARGB());
    needsFrame = true;
}

void QUOXOscilloscopeOGL2D::paint (juce::Graphics& g)
{
    // Shown before the first frame, and wherever no context draws.
    g.fillAll (juce::Colour (0xff0b0b0b));
}

void QUOXOscilloscopeOGL2D::createShaders()
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (openGLContext);
    if (program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShader))
        && program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShader)) && program->link())
    {
        colourUniform.reset();
        shader = std::move (program);
        shader->use();
        if (glGetUniformLocation (shader->getProgramID(), "osciColour") >= 0)
            colourUniform = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*shader, "osciColour");
    }
    positionAttribute = shader != nullptr ? glGetAttribLocation (shader->getProgramID(), "position") : -1;
}

void QUOXOscilloscopeOGL2D::newOpenGLContextCreated()
{
    createShaders();
    openGLContext.setSwapInterval (1);
    for (int i = 0; i < kNumPoints; ++i)
        vertices[(size_t) (2 * i)] = (float) i * 0.0039138943f - 1.0f;
    for (int k = 0; k < kNumPoints; ++k)
    {
        indices[(size_t) (2 * k)] = (juce::uint32) k;
        indices[(size_t) (2 * k + 1)] = (juce::uint32) juce::jmin (k + 1, kNumPoints - 1);
    }
    // The segment list never changes and the vertices keep their size: both buffers get their
    // storage once here, and a frame only rewrites the vertices' heights in place. A software
    // renderer (Mesa's, on machines without a GPU driver) otherwise allocates and copies both
    // buffers on every frame.
    glGenBuffers (1, &vertexBufferID);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBufferID);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (sizeof (float) * vertices.size()), vertices.data(), GL_DYNAMIC_DRAW);
    glGenBuffers (1, &indexBufferID);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBufferID);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (sizeof (juce::uint32) * indices.size()), indices.data(), GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void QUOXOscilloscopeOGL2D::renderOpenGL()
{
    // The framework has set the viewport to the component's area. The context has only the colour
    // buffer that this draws into worth clearing: no depth or stencil test is used.
    const juce::Colour clear (clearColour.load());
    glClearColor (clear.getFloatRed(), clear.getFloatGreen(), clear.getFloatBlue(), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth (2.0f);
    framesRendered.fetch_add (1);
    if (shader == nullptr || processor == nullptr || positionAttribute < 0)
        return;
    shader->use();
    const juce::Colour line (lineColour.load());
    if (colourUniform != nullptr)
        colourUniform->set (line.getRed() / 256.0f, line.getGreen() / 256.0f, line.getBlue() / 256.0f, line.getAlpha() / 512.0f);

    readFrame (processor->engine.getOutputRingBuffer(), QUOXControlServices::settingsOf (*processor).m_iSampleRate.load());
    for (int i = 0; i < kNumPoints; ++i)
        vertices[(size_t) (2 * i + 1)] = points[(size_t) i];

    glBindBuffer (GL_ARRAY_BUFFER, vertexBufferID);
    glBufferSubData (GL_ARRAY_BUFFER, 0, (GLsizeiptr) (sizeof (float) * vertices.size()), vertices.data());
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBufferID);
    glVertexAttribPointer ((GLuint) positionAttribute, 2, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    glEnableVertexAttribArray ((GLuint) positionAttribute);
    glDrawElements (GL_LINES, (GLsizei) indices.size(), GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray ((GLuint) positionAttribute);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void QUOXOscilloscopeOGL2D::openGLContextClosing()
{
    colourUniform.reset();
    shader.reset();
    if (vertexBufferID != 0)
        glDeleteBuffers (1, &vertexBufferID);
    if (indexBufferID != 0)
        glDeleteBuffers (1, &indexBufferID);
    vertexBufferID = indexBufferID = 0;
}

#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXShowingWatcher.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <vector>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class OutputRingBuffer;

// The output scope of the master panel: the last quarter second of the output ring as one line
// of 512 points, drawn with OpenGL. The context is attached only while the scope is showing and
// OpenGL graphics are enabled, and never from inside a paint; frames are paced by a 60 Hz timer
// on the message thread, which asks for one only when the picture can have changed: new samples
// that are not silent, or the first frame after the sound stopped. The render thread reads only
// atomics (colours, sample rate, the ring pointer and its samples) and its own buffers.
class QUOXOscilloscopeOGL2D : public juce::Component,
                              public juce::OpenGLRenderer,
                              private QUOXFrameTimer
{
public:
    static constexpr int kNumPoints = 512;
    static constexpr int kMaxSamples = 110250;
    static constexpr int kFramesPerSecond = 60;
    // While the picture is a settled flat line the timer only looks for sound, ten times a second.
    static constexpr int kSilentPollMs = 100;
    // Below this a sample draws no visible line off the centre, even at the largest zoom.
    static constexpr float kSilenceLevel = 1.0f / 4096.0f;

    QUOXOscilloscopeOGL2D (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXOscilloscopeOGL2D() override;

    // How many samples one frame reads: a quarter second at the rate, no more than the ring and
    // the frame's buffer hold, at least 2.
    static int samplesPerFrame (int sampleRate, int ringLength);
    static int frameIntervalMs();
    // One frame's points from the ring (render thread; also run by the tests without a context).
    void readFrame (const OutputRingBuffer* ring, int sampleRate);
    const std::array<float, kNumPoints>& getPoints() const { return points; }

    // Attaches or detaches the context to match whether the scope is showing with OpenGL enabled.
    void updateAttachment();
    bool isContextAttached() const { return attached; }
    int getFramesRendered() const { return framesRendered.load(); }
    // The frames the scope asked for itself; the window system may ask for more (an expose, a
    // window passing over it), which only the rendered count shows.
    int getFramesRequested() const { return framesRequested; }
    // The timer's current interval: a frame's while sound moves, the silent poll's otherwise.
    int getTickIntervalMs() const { return getTimerInterval(); }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void visibilityChanged() override { updateAttachment(); }
    void parentHierarchyChanged() override { updateAttachment(); }

    // Message thread, once per timer tick: whether the ring holds a picture that has not been
    // drawn yet. Public for the tests, which feed rings without a context.
    bool frameWanted (const OutputRingBuffer* ring, int sampleRate);
    bool isSettled() const { return flatFrameDrawn; }
    // Whether a frame may be asked for at nowMs, and if so counts it: never more than
    // kFramesPerSecond in any second, however the ticks fall (frames of a fast display, a tick
    // catching up after a stall).
    bool takeFrameSlot (double nowMs);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;

private:
    void timerCallback() override;
    void createShaders();

    std::atomic<juce::uint32> lineColour { 0xffffffff };
    std::atomic<juce::uint32> clearColour { 0xff000000 };
    juce::OpenGLContext openGLContext;
    bool attached = false;
    QUOXShowingWatcher showingWatcher { *this, [this] { updateAttachment(); } };
    const OutputRingBuffer* lastRing = nullptr;
    int lastWritePosition = -1;
    // Samples at the ring's end known to be silent, and whether the flat line they give is drawn.
    int silentRun = 0;
    bool flatFrameDrawn = false;
    int ticksSinceShowingCheck = 0;
    bool windowShowing = true;
    // A new context, a new colour or a window shown again: draw whatever the ring holds.
    bool needsFrame = true;
    std::vector<float> scanBuffer;
    std::atomic<int> framesRendered { 0 };
    int framesRequested = 0;
    // When the last kFramesPerSecond frames were asked for, oldest at frameSlot.
    std::array<double, kFramesPerSecond> frameTimes = [] {
        std::array<double, kFramesPerSecond> times {};
        times.fill (-1.0e9);
        return times;
    }();
    size_t frameSlot = 0;

    // Render thread only.
    GLuint vertexBufferID = 0, indexBufferID = 0;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> colourUniform;
    GLint positionAttribute = -1;
    std::array<float, kNumPoints * 2> vertices {};
    std::array<juce::uint32, kNumPoints * 2> indices {};
    std::vector<float> sampleBuffer;
    std::array<float, kNumPoints> points {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXOscilloscopeOGL2D)
};

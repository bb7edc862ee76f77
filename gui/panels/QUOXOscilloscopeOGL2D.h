#pragma once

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
// on the message thread. The render thread reads only atomics (colours, sample rate, the ring
// pointer and its samples) and its own buffers.
class QUOXOscilloscopeOGL2D : public juce::Component,
                              public juce::OpenGLRenderer,
                              private juce::Timer
{
public:
    static constexpr int kNumPoints = 512;
    static constexpr int kMaxSamples = 110250;
    static constexpr int kFramesPerSecond = 60;

    QUOXOscilloscopeOGL2D (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXOscilloscopeOGL2D() override;

    // How many samples one frame reads: a quarter second at the rate, no more than the ring and
    // the frame's buffer hold, at least 2.
    static int samplesPerFrame (int sampleRate, int ringLength);
    // One frame's points from the ring (render thread; also run by the tests without a context).
    void readFrame (const OutputRingBuffer* ring, int sampleRate);
    const std::array<float, kNumPoints>& getPoints() const { return points; }

    // Attaches or detaches the context to match whether the scope is showing with OpenGL enabled.
    void updateAttachment();
    bool isContextAttached() const { return attached; }
    int getFramesRendered() const { return framesRendered.load(); }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void visibilityChanged() override { updateAttachment(); }
    void parentHierarchyChanged() override { updateAttachment(); }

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
    const OutputRingBuffer* lastRing = nullptr;
    int lastWritePosition = -1;
    std::atomic<int> framesRendered { 0 };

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

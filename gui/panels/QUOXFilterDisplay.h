#pragma once

#include "engine/filters/CQUOXFilterBank.h"
#include "engine/filters/CQUOXVcf.h"
#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class CQUOXSettings;

// The response curve of the FILTER tab: a unit impulse through the engine's own filter code (a
// private filter bank with three private filter states), its spectrum in dB over eight octaves on
// a prepared grid. The computation runs as a job of the processor's worker service, one at a time;
// requests during a run collapse into one follow-up. What the job needs of the component (size,
// screen scale, colours, switches and types of the slots) is sampled on the message thread when
// the request is made; the job draws into its own image, which the completion hands over.
class QUOXFilterDisplay : public juce::Component,
                          private QUOXFrameTimer
{
public:
    static constexpr int kFFTOrder = 14;
    static constexpr int kNumSamples = 1 << kFFTOrder;
    static constexpr int kTimerMs = 50;

    QUOXFilterDisplay();
    ~QUOXFilterDisplay() override;

    // Asks for a new curve (message thread).
    void requestUpdate() { startWorker (false); }

    // What a computation works from, sampled on the message thread.
    struct Request
    {
        juce::Image background;
        std::array<bool, 3> slotOn {};
        std::array<int, 3> slotType {};
        int sampleRate = 44100;
        float strokeWidth = 1.0f;
        juce::Colour fill, line;
    };

    // The filter objects a computation runs on; rebuilt when the sample rate changes.
    struct ResponseEngine
    {
        CQUOXFilterBank filterBank;
        std::array<std::unique_ptr<CQUOXVcf>, 3> filterStates;
        std::unique_ptr<juce::dsp::FFT> fft;
        int lastSampleRate = -1;
        bool dspInitialised = false;
        std::vector<float> work;
        juce::AudioBuffer<float> impulse;
    };

    // The curve's points: for each of n columns, 0 (-48 dB or below) to 1 (+48 dB or above), 0.5 at
    // 0 dB, from bin 32 to bin 8192 of the 16384-point spectrum.
    static std::vector<float> computeResponse (ResponseEngine& engine, CQUOXSettings& settings, const std::array<bool, 3>& slotOn,
                                               const std::array<int, 3>& slotType, int sampleRate, int n);
    // The dB value of a magnitude on the display's scale.
    static float displayValue (float magnitude);
    static int binForColumn (int i, int n);
    // Draws the curve of the values over a copy of the request's background.
    static juce::Image drawCurve (const Request& request, const std::vector<float>& values);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    bool firstPaintDone = false;
    bool busy = false;
    bool updatePending = false;
    int jobsStarted = 0;
    juce::Image backgroundImage, displayedImage;
    std::shared_ptr<ResponseEngine> engine = std::make_shared<ResponseEngine>();

private:
    void startWorker (bool force);
    void timerCallback() override;
    // Waiting updates are taken up only while the display is on screen.
    QUOXViewTimer refreshTimer { *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFilterDisplay)
};

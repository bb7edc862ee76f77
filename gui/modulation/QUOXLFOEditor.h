#pragma once

#include "gui/modulation/QUOXModulationPicture.h"

#include <array>
#include <atomic>

// The LFO page's wave picture: the wave one LFO runs over a window chosen from its rate, a grid
// of seconds (free) or beats (synced), the ramp-in and phase, a fill that shows the polarity, the
// window's length, and live markers at the level the running LFO (or each voice's) output last.
// It edits nothing and reads the parameters and the engine's LFOs on its timer. Every loop is
// bounded by the picture's pixels and every division guarded: patch values such as frequency 0
// or a division outside the table draw a flat or empty picture, never a stuck one. Message thread only.
class QUOXLFOEditor : public QUOXModulationPicture
{
public:
    static constexpr int kCycleLength = 2048;

    struct LFODisplayParameters
    {
        int lfoIndex = 0;
        bool perVoice = false;
        int wave = 0;
        float ramp = 0.0f;
        float frequency = 0.0f;
        int polarity = 0;
        bool sync = false;
        int timeBeats = 0;
        float phase = 0.0f;
        float cycleSeconds = 0.0f;
    };

    // The window one rendering shows: T seconds, C cycles, B beats.
    struct Window
    {
        double seconds = 0.0, cycles = 0.0, beats = 0.0;
    };
    static Window computeWindow (const LFODisplayParameters& p);

    QUOXLFOEditor (QUOXAudioProcessor* processor, const juce::String& lfoName);
    ~QUOXLFOEditor() override;

    void lookAndFeelChanged() override;
    void timerCallback() override;

    LFODisplayParameters readLFOParameters() const;
    void render (bool force);
    void drawOverlay() override;

    juce::String lengthLabel() const { return label; }
    int gridLineCount() const noexcept { return gridLines; }
    bool isMarkerShown (int k) const noexcept { return k >= 0 && k < 16 && ! markerHidden[(size_t) k]; }

private:
    static bool differs (const LFODisplayParameters& a, const LFODisplayParameters& b);

    LFODisplayParameters shownParameters;
    std::array<bool, 16> markerHidden;
    std::array<float, 16> markerValue {};
    std::array<float, kCycleLength> noiseCycle {};
    struct Step
    {
        int length;
        float value;
    };
    std::array<Step, kCycleLength> sampleAndHoldSteps {};
    juce::String lfoName;
    int lfoIndex = 0;
    std::atomic<float>* parameters[8] {};
    juce::String label;
    int gridLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXLFOEditor)
};

#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include "processor/QUOXVUMeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <tuple>

// The output level meter: one bar per output channel with its clip box, drawn by the skin from
// the processor's level source. It only reads the source (the audio thread is its one writer);
// when no blocks arrive it lets its own copy of the levels fall to silence.
class QUOXVUMeter : public juce::Component,
                    private QUOXFrameTimer
{
public:
    static constexpr int kRefreshHz = 10;
    static constexpr juce::int64 kIdleMs = 100;

    QUOXVUMeter();
    ~QUOXVUMeter() override;

    void visibilityChanged() override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The channel count the meter shows: the source's records, or 1 without a source.
    int getNumChannelsShown() const;
    // The strip of channel i of n, its bar and its clip box (compact style).
    static juce::Rectangle<float> channelStrip (juce::Rectangle<float> bounds, int channel, int numChannels);
    static juce::Rectangle<float> barArea (juce::Rectangle<float> strip, float height);
    static juce::Rectangle<float> clipArea (juce::Rectangle<float> strip);

    // The levels a channel shows now: the source's while blocks arrive, the decaying copy after.
    float shownRMS (int channel) const;
    float shownPeak (int channel) const;
    // One paint's idle step at time nowMs of a monotonic clock (the paint runs it); public for the tests.
    void decayIfIdle (juce::int64 nowMs);

    // The repaint tick (the timer's work).
    void refresh() { timerCallback(); }
    // The tick repaints only when this holds: the bars would draw differently from the last paint.
    bool levelsChangedSinceLastPaint() const;

    juce::WeakReference<QUOXVUMeterSource> source;
    int selectedChannel = -1;
    int fixedNumChannels = -1;
    int meterStyleFlags = 8;

private:
    void timerCallback() override;

    // What the bars show: rms, peak and clip per channel.
    struct Level
    {
        float rms = 0.0f, peak = 0.0f;
        bool clip = false;
        bool operator== (const Level& other) const { return std::tie (rms, peak, clip) == std::tie (other.rms, other.peak, other.clip); }
        bool operator!= (const Level& other) const { return ! (*this == other); }
    };
    using Levels = std::array<Level, QUOXVUMeterSource::kMaxChannels>;
    Levels currentLevels() const;
    std::optional<Levels> drawnLevels;

    struct Decay
    {
        std::array<double, QUOXVUMeterSource::kRMSHistory> window {};
        int position = 0;
        float peak = 0.0f;
        juce::int64 holdUntil = 0;
    };
    std::array<Decay, QUOXVUMeterSource::kMaxChannels> decay;
    bool idle = false;
    juce::int64 lastDecayMs = 0;
    juce::int64 lastSeenMeasurement = -1;
    juce::int64 lastBlockSeenMs = 0;

    // The meter ticks only while it is on screen: a hidden editor's meter costs nothing.
    QUOXViewTimer refreshTimer { *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXVUMeter)
};

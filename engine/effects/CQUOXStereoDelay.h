#pragma once

#include "engine/dsp/CDelayLineAPF.h"
#include "engine/dsp/CQUOXBiQuad.h"
#include "engine/effects/FXModulatedValue.h"
#include "engine/effects/QUOXEffectParameters.h"
#include "engine/modulation/ModMatrixPosition.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Effect 11 of every effect bus, shown as "STEREO DELAY": a two-line echo with ping-pong, cross
// and straight routing, free or tempo-synced. Each bus owns one instance and drives it only
// through the CQUOXEffect operations.
class CQUOXStereoDelay : public CQUOXEffect
{
public:
    static constexpr const char* kEffectName = "STEREO DELAY";

    explicit CQUOXStereoDelay (QUOXAudioProcessor* processor, int busNr);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings* settings) override;
    void initCompatibilityParameters() override;
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Re-times both lines from the free time or the tempo. Audio thread (the engine calls it when
    // the tempo changes; parameter changes reach it through the hand-over marks).
    void updateTiming() override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) override;

    // The parameter tables, one per creation phase (rows in creation order).
    static const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 9> kInitParameters;
    static const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 1> kCompatibilityParameters;

    // Raw values of the parameters, named by their bus-1 ids and bound when the parameters are
    // created; the signal path reads them lock-free.
    std::atomic<float>* m_bDelayOnOff = nullptr;
    std::atomic<float>* m_fDelayWet = nullptr;
    std::atomic<float>* m_uDelayMode = nullptr;
    std::atomic<float>* m_fDelayLowcut = nullptr;
    std::atomic<float>* m_fDelayFeedback = nullptr;
    std::atomic<float>* m_bDelaySynch = nullptr;
    std::atomic<float>* m_uDelayTimeBeats = nullptr;
    std::atomic<float>* m_fDelayTime = nullptr;
    std::atomic<float>* m_fDelayGain = nullptr;
    std::atomic<float>* m_fDelayHighcut = nullptr;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // A line's time moves only in jumps of at least this much, each made by a crossfade.
    static constexpr double kMinimumJump_ms = 15.0;
    static constexpr double kAllPassCoefficient = 0.1;
    static constexpr double kShortestTime_ms = 0.1;
    static constexpr double kLongestTime_ms = 5000.0;

    CDelayLineAPF m_leftLine;
    CDelayLineAPF m_rightLine;
    // Right line's time relative to the left line's: "PingPong" 0.5, "Cross" 0.8, "Straight" 0.
    double m_dTimeRatio = 0.5;
    float m_fAllPassCoefficient = (float) kAllPassCoefficient;
    Ramp m_timeRamp, m_wetRamp, m_gainRamp, m_feedbackRamp, m_lowcutRamp, m_highcutRamp;
    CQUOXBiQuad m_lowcutLeft, m_lowcutRight, m_highcutLeft, m_highcutRight;
    float m_fCurrentWet = 1.0f;
    float m_fCurrentFeedback = 1.0f;
    float m_fCurrentTime = 1.0f;

    // The time a line is given: equal to its time, nothing; during a crossfade, it waits; 15 ms or
    // more away, a crossfade to it starts; closer, the line stays and re-derives its reading
    // position.
    static void handTimeToLine (CDelayLineAPF& line, double time_ms) noexcept;

private:
    void resetLines() noexcept;
    void takeParameterChanges() noexcept;
    // Ties each modulated value to its parameter and destination, once the parameters exist.
    void bindValues() noexcept;
    void setLowcut (float frequency) noexcept;
    void setHighcut (float frequency) noexcept;
    float processLine (CDelayLineAPF& line, float input) noexcept;
    // A block in which nothing moves (values at rest, both lines reading steadily, fully on), from
    // the filtered input: runs the lines with their positions in locals. Returns the number of
    // samples done: all of them, or the sample at which a stored sample trips a line's guard,
    // from which the sample-by-sample path carries on.
    int runSteadySamples (float* left, float* right, int numSamples) noexcept;
    int runOneSteadySample (float* left, float* right) noexcept;
    // The band-limited input of one block, when the cuts run ahead (sized by prepare).
    std::vector<float> m_filtered[2];
    // The fractional parts of the two lines' delays in samples, as a steady one-sample block reads
    // them, and the bit patterns of the delays they were worked out from: while both stand (nearly
    // every call) the truncations are not worked out again. Whoever writes a line's delay, the next
    // block compares the value itself. 0.0 has the fraction 0.0.
    std::array<uint64_t, 2> m_keptDelayBits {};
    std::array<double, 2> m_keptFraction {};
    FXModulatedValue m_feedbackValue, m_wetValue, m_gainValue, m_lowcutValue, m_highcutValue;

    JUCE_DECLARE_NON_COPYABLE (CQUOXStereoDelay)
};

#pragma once

#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXEffect.h"

#include <array>
#include <memory>

class QUOXAudioProcessor;
class CQUOXFXBus;

// The engine top: one block from MIDI to the master output. It is also the processing unit through
// which the engine's own parameters are created.
class CQUOXXperience : public CQUOXEffect
{
public:
    static constexpr int kNumFXBuses = 3;

    explicit CQUOXXperience (QUOXAudioProcessor* processor);
    ~CQUOXXperience() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void init (CQUOXSettings*) override {}
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double, int) override {}
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int) override {}

    // Creates all 755 host parameters in host index order, then binds the matrix slots.
    void createAllParameters (juce::AudioProcessorValueTreeState& state);

    CQUOXSettings m_settingsObject;
    // Effect buses 1, 2 and 3 (bus indexes 0, 1, 2). Declared after the settings object, which
    // they point to, so they are destroyed first.
    std::array<std::unique_ptr<CQUOXFXBus>, kNumFXBuses> fxBuses;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CQUOXXperience)
};

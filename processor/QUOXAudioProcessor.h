#pragma once

#include "engine/parameters/ModDestinationRange.h"
#include "engine/voice/CQUOXXperience.h"
#include "processor/QUOXVUMeterSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

class CQUOXParamState;

class QUOXAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kNumModDestinationRecords = 220;
    static constexpr int kNumHostParameters = 755;

    QUOXAudioProcessor();
    ~QUOXAudioProcessor() override;

    const juce::String getName() const override { return "Quillmoth2"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Init"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // "v3.2.0 VST3 Linux64 SSE2": what the editor's version label shows.
    static juce::String buildVersionText();

    // Sets a parameter from its text form; an unknown id changes nothing.
    void setParameterText (const juce::String& parameterID, const juce::String& text, bool silent);

    // Asks the editor to refresh every control; safe from any thread.
    void requestFullUIUpdate();

    std::unordered_multimap<int, juce::String> parameterIDByModDestination;
    std::unordered_map<juce::String, int> modDestinationByParameterID;
    std::array<ModDestinationRange, kNumModDestinationRecords> modDestinationRanges {};

    juce::UndoManager undoManager { 3000, 30 };
    juce::AudioProcessorValueTreeState parameterState;

    std::shared_ptr<CQUOXParamState> m_paramState;
    CQUOXXperience engine;

    std::atomic<bool> uiUpdateFlags[4] { { true }, { true }, { true }, { true } };
    std::atomic<int> uiUpdateParameter[2] { { -1 }, { -1 } };
    std::atomic<bool> initCompleted { false };
    std::atomic<bool> processBlockCalled { false };
    std::atomic<bool> wasBypassed { false };
    std::atomic<int> midiBank { 0 };
    QUOXVUMeterSource vuMeterSource;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXAudioProcessor)
};

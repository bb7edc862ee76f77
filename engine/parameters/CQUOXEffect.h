#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

class QUOXAudioProcessor;
class CQUOXSettings;

// Base of every audio processing unit: the fourteen effects of each effect bus and the engine top.
// It creates the unit's host parameters, keeps the unit's bus number and name, and runs the
// 2000-sample soft on/off fade.
class CQUOXEffect : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using ValueToText = std::function<juce::String (float)>;
    using TextToValue = std::function<float (const juce::String&)>;

    static constexpr int kSoftFadeLength = 2000;
    static constexpr const char* kEngineName = "Quillmoth2";

    CQUOXEffect() = default;
    // Removes this unit's listener registrations; the value tree state outlives every unit.
    ~CQUOXEffect() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override = 0;
    virtual void init (CQUOXSettings* settings) = 0;
    virtual void initCompatibilityParameters() = 0;
    virtual void initCompatibilityParameters5() = 0;
    virtual void prepareToPlay (double sampleRate, int samplesPerBlock) = 0;
    virtual void updateTiming() = 0;
    virtual void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int numSamples) = 0;

    virtual void setOversampling (int baseSampleRate, bool oversample);
    virtual bool isOffAndShallBeOff() const;
    virtual void switchOff();
    virtual void switchOn();
    virtual int softFadeStep();

    // Makes one host parameter: applies the effect-bus id and name rule, adds the parameter to the
    // state, records it in this unit and in the processor's destination registry, and binds
    // *valueField to its raw value. Throws std::logic_error when the state refuses the parameter
    // (a duplicate id), so two fields can never silently share one value.
    void createAndAddParameter (std::atomic<float>** valueField,
                                juce::AudioProcessorValueTreeState* state,
                                const juce::String& id,
                                const juce::String& name,
                                const juce::String& label,
                                float defaultValue,
                                int localIndex,
                                int modDestination,
                                juce::NormalisableRange<float>& range,
                                ValueToText valueToText,
                                TextToValue textToValue,
                                bool meta,
                                bool automatable,
                                bool discrete,
                                bool isOnOffSwitch,
                                bool addListener);

    juce::Array<Parameter*> getParameterList() const;

    bool m_bOversampling = false;
    int m_iSampleRate = 41000;
    int m_iExpectedSamplesPerBlock = 100;
    // Written by whichever thread changes the on/off parameter, read by the audio thread.
    std::atomic<bool> m_bIsOff { true };
    std::atomic<bool> m_bShallBeOff { true };
    int m_iSoftFadeCounter = 0;
    int m_iBusNr = 0;
    QUOXAudioProcessor* m_processor = nullptr;
    CQUOXSettings* m_settings = nullptr;
    std::multimap<int, Parameter*> m_parameters;
    juce::String m_effectName;
    juce::String m_onOffParameterID;

    // Parameter hand-over to the audio thread. A listener callback may run on any thread; it only
    // marks which of the unit's parameters (by local index, 0..63) changed. The audio thread takes
    // the marks at the start of a block and recomputes what depends on them. Lock-free and
    // allocation-free on both sides; several changes before a block fold into one mark.
    void markParameterChanged (int localIndex) noexcept;
    void markAllParametersChanged() noexcept;
    uint64_t takeChangedParameters() noexcept;

protected:
    // Effects call this from init when they are switched on, so they start from silence.
    void restartFadeInIfOn();

private:
    juce::StringArray m_listenedIDs;
    std::atomic<uint64_t> m_changedParameters { 0 };

    JUCE_DECLARE_NON_COPYABLE (CQUOXEffect)
};

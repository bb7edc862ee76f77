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

    // --- What an effect bus keeps between blocks: the effects' switches and rates, revised ---
    // A bus keeps which of its effects are on and that each runs at its rate for as long as
    // stateRevision stands. Every write of these members moves it, whichever thread makes it and
    // however (an assignment, a store, a construction): their types do it on every write, so no
    // writer can leave a bus with what it worked out from the values before.
    static uint32_t stateRevision() noexcept { return s_stateRevision.load (std::memory_order_acquire); }

    // A value of the unit that every write revises.
    template <class T>
    class Revised
    {
    public:
        explicit Revised (T initial) noexcept : value (initial) { moveStateRevision(); }
        Revised (const Revised&) = delete;
        Revised& operator= (const Revised&) = delete;
        operator T() const noexcept { return value; }
        T operator= (T newValue) noexcept
        {
            value = newValue;
            moveStateRevision();
            return newValue;
        }

    private:
        T value;
    };

    // A flag written on one thread and read on another, as std::atomic<bool> with every write
    // revised.
    class RevisedFlag
    {
    public:
        explicit RevisedFlag (bool initial) noexcept : value (initial) { moveStateRevision(); }
        bool load (std::memory_order order = std::memory_order_seq_cst) const noexcept { return value.load (order); }
        // The value is stored before the revision moves: a bus that sees the new revision reads
        // the new value.
        void store (bool newValue, std::memory_order order = std::memory_order_seq_cst) noexcept
        {
            value.store (newValue, order);
            moveStateRevision();
        }
        bool operator= (bool newValue) noexcept
        {
            store (newValue);
            return newValue;
        }
        operator bool() const noexcept { return load(); }

    private:
        std::atomic<bool> value;
    };

    Revised<bool> m_bOversampling { false };
    Revised<int> m_iSampleRate { 41000 };
    int m_iExpectedSamplesPerBlock = 100;
    // Written by whichever thread changes the on/off parameter, read by the audio thread.
    RevisedFlag m_bIsOff { true };
    RevisedFlag m_bShallBeOff { true };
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
    uint64_t takeChangedParameters() noexcept
    {
        // Nearly every block finds no mark: it is then only read, without the locked exchange. A
        // mark set after the read is taken by the next block, as one set after the exchange is.
        if (m_changedParameters.load (std::memory_order_acquire) == 0)
            return 0;
        return m_changedParameters.exchange (0, std::memory_order_acquire);
    }

protected:
    // Effects call this from init when they are switched on, so they start from silence.
    void restartFadeInIfOn();

private:
    // One for every unit of the program: a write to any unit's switches or rate moves it, which
    // at worst makes the buses of another instrument work theirs out once more.
    static void moveStateRevision() noexcept { s_stateRevision.fetch_add (1, std::memory_order_release); }
    inline static std::atomic<uint32_t> s_stateRevision { 1 };

    juce::StringArray m_listenedIDs;
    std::atomic<uint64_t> m_changedParameters { 0 };

    JUCE_DECLARE_NON_COPYABLE (CQUOXEffect)
};

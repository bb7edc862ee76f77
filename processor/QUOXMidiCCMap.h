#pragma once

#include "processor/MidiCCMapping.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The 128-entry MIDI controller map with the pending MIDI-learn request.
//
// The audio thread reads the map and consumes learn requests while the message thread edits both,
// so the parameter index of every entry is an atomic and everything else sits behind one spin
// lock. The audio thread only ever try-locks it: a learn that meets the lock busy is left for the
// next controller event. Learning moves the requesting control's id into the entry by swapping the
// two strings, so the audio thread neither allocates nor frees; the message thread releases the
// old text at its next edit.
class QUOXMidiCCMap
{
public:
    static constexpr int kNumControllers = 128;
    static constexpr int kFirstMappableController = 2;
    // 1/127 as the float the normalised value is computed with.
    static constexpr float kControllerScale = 0.007874016f;

    struct DefaultMapping
    {
        int controller;
        const char* parameterID;
    };
    static const std::array<DefaultMapping, 2> kDefaultMappings;

    // What the audio callback has to do for one controller event.
    struct ControllerAction
    {
        enum class Kind
        {
            none,          // unmapped, out of range, or a learn that has to wait for the lock
            learnt,        // the event was learnt: refresh every control and write the settings
            setParameter,  // set parameterIndex to normalisedValue and notify listeners and host
            moveControl    // an editor control (by component id of entry `controller`) moves to normalisedValue
        };
        Kind kind = Kind::none;
        int controller = -1;
        int parameterIndex = -1;
        float normalisedValue = 0.0f;
    };

    QUOXMidiCCMap();

    // Message thread.
    MidiCCMapping getEntry (int controller) const;
    std::array<MidiCCMapping, kNumControllers> getAll() const;
    void setEntry (int controller, const MidiCCMapping& entry);
    void setAll (const std::array<MidiCCMapping, kNumControllers>& entries);
    void clearAll();
    // Unmaps every controller (flags and component ids stay) and maps the defaults to the
    // parameters whose ids match, ignoring case, in the host parameter list.
    void initDefaultMidiMapping (const juce::StringArray& parameterIDs);

    // A learn request: target is a parameter index, or kControlTarget for a control without one.
    void requestLearn (int target, const juce::String& componentID);
    void cancelLearn();
    int getLearnTarget() const noexcept { return learnTarget.load (std::memory_order_acquire); }
    juce::String getLearnComponentID() const;

    // Audio thread: the controller step for controller numbers 2 to 127 and values 0 to 127.
    ControllerAction handleController (int controller, int value, int numParameters) noexcept;
    int getParameterIndex (int controller) const noexcept;

    // The editor's pending-control record: the audio thread posts the latest controller value for a
    // control, the editor's timer takes it and moves the control on the message thread. A later
    // value overwrites an earlier one that was not taken yet.
    void postPendingControl (int controller, float normalisedValue) noexcept;
    bool takePendingControl (int& controller, float& normalisedValue) noexcept;

    // Raised by every learn on the audio thread; the message thread takes it to schedule the
    // settings write there, since posting a message from the audio thread would allocate.
    bool takeLearntFlag() noexcept { return learnt.exchange (false, std::memory_order_acq_rel); }

    // The ids of a processor's host parameters (processor.getParameters()) by host index, the empty
    // text where a parameter has no id.
    static juce::StringArray getParameterIDs (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    static juce::StringArray getParameterIDs (const juce::AudioProcessor& processor) { return getParameterIDs (processor.getParameters()); }

private:
    static bool isValidController (int controller) noexcept { return controller >= 0 && controller < kNumControllers; }

    mutable juce::SpinLock lock;
    std::array<std::atomic<int>, kNumControllers> parameterIndex;
    std::array<bool, kNumControllers> isParameter {};
    std::array<juce::String, kNumControllers> componentID;

    std::atomic<int> learnTarget { MidiCCMapping::kUnmapped };
    juce::String learnComponentID;
    std::atomic<bool> learnt { false };

    // Bit 63: pending; bits 32-39: controller; bits 0-31: the float's bits.
    std::atomic<uint64_t> pendingControl { 0 };

    JUCE_DECLARE_NON_COPYABLE (QUOXMidiCCMap)
};

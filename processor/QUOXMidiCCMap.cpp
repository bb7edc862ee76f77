/*
 * Maps MIDI controllers to parameters or editor controls and carries learn requests and control
 * moves between threads. handleController only reports what is to be done; its caller acts on the
 * returned kind. It reads the parameter indexes as atomics without locking, and tries the spin
 * lock only while a learn is waiting, since flags and id strings are guarded by it. A learn runs
 * from requestLearn through a later controller event to the learnt flag, while control moves pass
 * through a single 64-bit atomic record.
 */
#include "processor/QUOXMidiCCMap.h"

#include <cstring>

const std::array<QUOXMidiCCMap::DefaultMapping, 2> QUOXMidiCCMap::kDefaultMappings { {
    { 5, "m_fPortamento" },
    { 111, "m_fMasterVolumedB" },
} };

QUOXMidiCCMap::QUOXMidiCCMap()
{
    // The index array has no initialiser in the class, so it is filled here. Relaxed order is
    // enough, as no other thread can know the object yet.
    for (auto& index : parameterIndex)
        index.store (MidiCCMapping::kUnmapped, std::memory_order_relaxed);
}

MidiCCMapping QUOXMidiCCMap::getEntry (int controller) const
{
    if (! isValidController (controller))
        return {};
    // Copying the id needs the lock, because a learn on the audio thread swaps that same string.
    const juce::SpinLock::ScopedLockType sl (lock);
    MidiCCMapping entry;
    entry.isParameter = isParameter[(size_t) controller];
    entry.parameterIndex = parameterIndex[(size_t) controller].load (std::memory_order_relaxed);
    entry.componentID = componentID[(size_t) controller];
    return entry;
}

std::array<MidiCCMapping, QUOXMidiCCMap::kNumControllers> QUOXMidiCCMap::getAll() const
{
    std::array<MidiCCMapping, kNumControllers> entries;
    // One lock over the whole loop makes this a snapshot: no learn or edit can land between two
    // entries.
    const juce::SpinLock::ScopedLockType sl (lock);
    for (size_t c = 0; c < entries.size(); ++c)
    {
        entries[c].isParameter = isParameter[c];
        entries[c].parameterIndex = parameterIndex[c].load (std::memory_order_relaxed);
        entries[c].componentID = componentID[c];
    }
    return entries;
}

void QUOXMidiCCMap::setEntry (int controller, const MidiCCMapping& entry)
{
    if (! isValidController (controller))
        return;
    const juce::SpinLock::ScopedLockType sl (lock);
    isParameter[(size_t) controller] = entry.isParameter;
    componentID[(size_t) controller] = entry.componentID;
    parameterIndex[(size_t) controller].store (entry.parameterIndex, std::memory_order_release);
}

void QUOXMidiCCMap::setAll (const std::array<MidiCCMapping, kNumControllers>& entries)
{
    // The lock keeps learns and other edits out, but not the lock-free index reads: a controller
    // event during the loop may still find its old mapping.
    const juce::SpinLock::ScopedLockType sl (lock);
    for (size_t c = 0; c < entries.size(); ++c)
    {
        isParameter[c] = entries[c].isParameter;
        componentID[c] = entries[c].componentID;
        parameterIndex[c].store (entries[c].parameterIndex, std::memory_order_release);
    }
}

void QUOXMidiCCMap::clearAll()
{
    // Unlike initDefaultMidiMapping, this replaces flags and component ids too, with those of a
    // default-constructed entry.
    setAll ({});
}

void QUOXMidiCCMap::initDefaultMidiMapping (const juce::StringArray& parameterIDs)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto& index : parameterIndex)
        index.store (MidiCCMapping::kUnmapped, std::memory_order_release);
    // The search goes on after a match, so of two ids differing only in case the later one wins. A
    // default whose id is not in the list leaves its controller unmapped.
    for (const auto& mapping : kDefaultMappings)
        for (int i = 0; i < parameterIDs.size(); ++i)
            if (parameterIDs[i].equalsIgnoreCase (mapping.parameterID))
                parameterIndex[(size_t) mapping.controller].store (i, std::memory_order_release);
}

void QUOXMidiCCMap::requestLearn (int target, const juce::String& id)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    learnComponentID = id;
    // The id is in place before the target makes the request visible to the audio thread.
    learnTarget.store (target < 0 ? MidiCCMapping::kUnmapped : target, std::memory_order_release);
}

void QUOXMidiCCMap::cancelLearn()
{
    // A learn may have seen the target already and be about to try the lock. It reads the target
    // again once it holds the lock, so after this it finds the request withdrawn.
    const juce::SpinLock::ScopedLockType sl (lock);
    learnTarget.store (MidiCCMapping::kUnmapped, std::memory_order_release);
    learnComponentID.clear();
}

juce::String QUOXMidiCCMap::getLearnComponentID() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // The target decides, not the string: after a learn, learnComponentID holds the id swapped out
    // of the entry, which belongs to no request.
    return learnTarget.load (std::memory_order_acquire) >= 0 ? learnComponentID : juce::String();
}

QUOXMidiCCMap::ControllerAction QUOXMidiCCMap::handleController (int controller, int value, int numParameters) noexcept
{
    ControllerAction action;
    action.controller = controller;
    if (controller < kFirstMappableController || controller >= kNumControllers)
        return action;

    if (learnTarget.load (std::memory_order_acquire) >= 0)
    {
        const juce::SpinLock::ScopedTryLockType sl (lock);
        // With the lock busy this event is used up: it is neither learnt nor applied to the
        // controller's present mapping, and the request stays for a later one.
        if (! sl.isLocked())
            return action;
        // Taken again under the lock, since a cancel may have come after the first look. A
        // negative target then lets the event go on to its ordinary mapping below.
        const int target = learnTarget.exchange (MidiCCMapping::kUnmapped, std::memory_order_acq_rel);
        if (target >= 0)
        {
            const auto c = (size_t) controller;
            isParameter[c] = (target != MidiCCMapping::kControlTarget);
            componentID[c].swapWith (learnComponentID);
            parameterIndex[c].store (target, std::memory_order_release);
            learnt.store (true, std::memory_order_release);
            action.kind = ControllerAction::Kind::learnt;
            action.parameterIndex = target;
            return action;
        }
    }

    const int index = parameterIndex[(size_t) controller].load (std::memory_order_acquire);
    if (index < 0)
        return action;
    action.parameterIndex = index;
    // Value 64 gives about 0.504 and 127 gives 1; values outside 0 to 127 are clamped first.
    action.normalisedValue = (float) juce::jlimit (0, 127, value) * kControllerScale;
    // Tested before the range check because this marker is no position in the parameter list. An
    // index at or past numParameters leaves the kind at none although index and value are filled
    // in, so callers must go by the kind.
    if (index == MidiCCMapping::kControlTarget)
        action.kind = ControllerAction::Kind::moveControl;
    else if (index < numParameters)
        action.kind = ControllerAction::Kind::setParameter;
    return action;
}

int QUOXMidiCCMap::getParameterIndex (int controller) const noexcept
{
    return isValidController (controller) ? parameterIndex[(size_t) controller].load (std::memory_order_acquire) : MidiCCMapping::kUnmapped;
}

void QUOXMidiCCMap::postPendingControl (int controller, float normalisedValue) noexcept
{
    if (! isValidController (controller))
        return;
    uint32_t bits = 0;
    std::memcpy (&bits, &normalisedValue, sizeof (bits));
    // Controller and value share one word, so a reader cannot pair one event's controller with
    // another's value. Bit 63 tells controller 0 at value 0.0 from an empty record. Controller 7
    // at 1.0 is stored as 0x800000073F800000.
    pendingControl.store ((uint64_t (1) << 63) | (uint64_t (controller) << 32) | bits, std::memory_order_release);
}

bool QUOXMidiCCMap::takePendingControl (int& controller, float& normalisedValue) noexcept
{
    // Reading and clearing are one step, so a value posted right afterwards stays for the next
    // take. When nothing is pending, both output arguments are left untouched.
    const auto record = pendingControl.exchange (0, std::memory_order_acq_rel);
    if ((record >> 63) == 0)
        return false;
    // After the shift the pending bit sits at bit 31, and the mask removes it.
    controller = (int) ((record >> 32) & 0xff);
    const auto bits = (uint32_t) (record & 0xffffffffu);
    std::memcpy (&normalisedValue, &bits, sizeof (bits));
    return true;
}

juce::StringArray QUOXMidiCCMap::getParameterIDs (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringArray ids;
    for (auto* parameter : parameters)
    {
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ids.add (withID != nullptr ? withID->paramID : juce::String());
    }
    return ids;
}

#pragma once

#include <juce_core/juce_core.h>

// The one way an edited pattern record reaches the copy that the audio thread plays.
//
// Editor side (message thread, patch loader): hold the edited copy's editLock for the whole of a
// change and raise the record's hand-over request before letting go. Audio side (end of a block):
// takeOver() only try-locks, so a busy editor never makes the audio thread wait; the request then
// stays raised and a later block copies the finished edit. The audio copy never sees a half-made
// change because the copy runs under the same lock.
//
// Record needs: editLock (juce::CriticalSection), isHandoverRequested(), clearHandoverRequest()
// and an allocation-free copyDataFrom (const Record&).
class CQUOXPatternHandover
{
public:
    template <typename Record>
    static bool takeOver (Record& audioCopy, Record& editedCopy)
    {
        if (&audioCopy == &editedCopy || ! editedCopy.isHandoverRequested())
            return false;

        const juce::ScopedTryLock tryLock (editedCopy.editLock);
        if (! tryLock.isLocked())
            return false;

        audioCopy.copyDataFrom (editedCopy);
        editedCopy.clearHandoverRequest();
        return true;
    }
};

/*
 * Copies a sampler sound whole or by its properties alone, tells which notes it plays, and derives
 * the zero-crossing list and the section length from its buffers. The crossings come from
 * editedData but the length without a loop from data, so the list has to be built again whenever
 * editedData changes.
 */
#include "engine/voice/QUOXSamplerSound.h"

QUOXSamplerSound::QUOXSamplerSound (const QUOXSamplerSound& other)
    : name (other.name),
      changed (other.changed),
      dataChanged (other.dataChanged),
      sourceSampleRate (other.sourceSampleRate),
      midiNotes (other.midiNotes),
      attackSamples (other.attackSamples),
      releaseSamples (other.releaseSamples),
      midiRootNote (other.midiRootNote.load()),
      hasLoop (other.hasLoop),
      loopStart (other.loopStart),
      loopEnd (other.loopEnd),
      editedHasLoop (other.editedHasLoop),
      editedLoopStart (other.editedLoopStart),
      editedLoopEnd (other.editedLoopEnd),
      zeroCrossings (other.zeroCrossings),
      playbackStarted (other.playbackStarted.load())
{
    data.makeCopyOf (other.data);
    editedData.makeCopyOf (other.editedData);
}

void QUOXSamplerSound::copyPropertiesFrom (const QUOXSamplerSound& other)
{
    name = other.name;
    sourceSampleRate = other.sourceSampleRate;
    midiNotes = other.midiNotes;
    attackSamples = other.attackSamples;
    releaseSamples = other.releaseSamples;
    midiRootNote = other.midiRootNote.load();
}

bool QUOXSamplerSound::appliesToNote (int note) const
{
    // An empty note set has a highest bit of -1, so every note is refused here.
    if (note < 0 || note > midiNotes.getHighestBit())
        return false;
    return midiNotes[note];
}

void QUOXSamplerSound::buildZeroCrossings()
{
    zeroCrossings.clearQuick();
    zeroCrossings.minimiseStorageOverheads();
    const int n = editedData.getNumChannels() > 0 ? editedData.getNumSamples() : 0;
    if (n < 2)
        return;
    const float* x = editedData.getReadPointer (0);
    for (int i = 0; i + 1 < n; ++i)
    {
        const float a = x[i], b = x[i + 1];
        // An exact zero counts with the sample after it, not the one before: -1, 0, 1 adds only
        // the index of the 0, so that crossing is listed once.
        if ((a <= 0.0f && b > 0.0f) || (a >= 0.0f && b < 0.0f))
            zeroCrossings.add (i);
    }
}

int QUOXSamplerSound::sectionLength() const
{
    return hasLoop ? loopEnd - loopStart : data.getNumSamples();
}

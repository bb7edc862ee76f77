// The sampler's sample in the editor tab: loading it from a file and cutting it into wavetable
// positions.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/QUOXConstants.h"
#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"
#include "processor/QUOXAudioProcessor.h"

#include <sstream>

namespace
{
// A number with six significant digits, as the parameters' text fields take it.
juce::String significantText (double value)
{
    std::ostringstream text;
    text.precision (6);
    text << value;
    return text.str();
}
} // namespace

std::unique_ptr<QUOXSamplerSound> QUOXWaveTableEditorComponent::loadSampleFile (const juce::File& file)
{
    auto result = QUOXSampleFileLoader::loadSampleFile (file, getIntParameter ("m_uSamplerRootKey", 60));
    using Status = QUOXSampleFileLoader::Status;
    if (result.status == Status::tooLong)
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", QUOXSampleFileLoader::kTooLongMessage);
    else if (result.status == Status::tooLarge)
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", QUOXSampleFileLoader::kTooLargeMessage);
    if (result.status != Status::ok)
        return nullptr;

    if (result.metadataRootNote > 0 && processor != nullptr)
        processor->setParameterText ("m_uSamplerRootKey", NoteNames[result.metadataRootNote], true);
    return std::move (result.sound);
}

bool QUOXWaveTableEditorComponent::installSampleFile (const juce::File& file)
{
    auto sound = loadSampleFile (file);
    if (sound == nullptr || processor == nullptr)
        return false;
    // The whole sample is selected, and the selection doubles as the loop.
    const int length = sound->editedData.getNumSamples();
    sound->hasLoop = sound->editedHasLoop = true;
    if (length >= 1)
    {
        sound->loopStart = sound->editedLoopStart = 0;
        sound->loopEnd = sound->editedLoopEnd = length - 1;
        sound->changed = true;
    }
    // The voices read only `data`, and the editor edits copies it takes from the kept sample: the
    // loader's second copy would stay with the playing sound unused (up to 600 s of two channels).
    sound->editedData = juce::AudioBuffer<float>();
    processor->setSamplerSound (std::move (sound));
    viewsDirty = true;
    return true;
}

bool QUOXWaveTableEditorComponent::findZeroCrossingLoop()
{
    auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
    if (sample == nullptr || ! sample->hasSamples())
        return false;
    const int length = sample->data.getNumSamples();
    int start = sample->editedHasLoop ? sample->editedLoopStart : 0;
    int end = sample->editedHasLoop ? sample->editedLoopEnd : length - 1;
    QUOXSampleFileLoader::findZeroCrossingLoop (sample->data.getReadPointer (0), length, start, end);
    processor->setSamplerLoop (true, start, end);
    viewsDirty = true;
    return true;
}

bool QUOXWaveTableEditorComponent::channelToWaveTablePositions (int channel, std::shared_ptr<CQUOXWaveTable> target, int start, int end)
{
    auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
    if (sample == nullptr || ! sample->hasSamples())
        return false;
    const int effectiveChannel = sample->data.getNumChannels() > 1 ? juce::jlimit (0, 1, channel) : 0;
    const float* data = sample->data.getReadPointer (effectiveChannel);
    const int length = sample->data.getNumSamples();
    if (end < 0)
        end = length;
    const int positions = juce::jlimit (1, 256, getIntParameter ("m_iWavWTPos", 32));

    const auto cuts = QUOXSampleFileLoader::findCycleCuts (data, length, start, end, positions);
    // A sample without any usable cycle leaves the wavetable as it was.
    if (cuts.empty())
    {
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", "No cycles were found in the selected part of the sample.");
        return false;
    }

    std::shared_ptr<CQUOXWaveTable> working = target;
    if (working == nullptr)
    {
        auto* bank = editState->getEditedBank();
        auto current = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
        if (current == nullptr)
            return false;
        working = current->createSharedCopy (true, false);
    }
    while (working->numPositions.load() > 0)
        working->deletePosition (working->numPositions.load() - 1);

    const int mode = editState->getFrequencyMode();
    for (size_t k = 0; k < cuts.size(); ++k)
        QUOXSampleFileLoader::resampleSegmentToPositions (*working, (int) k, 1, data + cuts[k].start, cuts[k].length, 0, mode);
    working->waveTableName = sample->name + (effectiveChannel == 0 ? " (L)" : " (R)");

    if (target == nullptr)
    {
        working->multiSelect = false;
        working->multiSelectBegin = 0;
        working->multiSelectEnd = 0;
        working->selectedWTPos = 0;
        editState->storeEditSnapshot (*working);
        installInEditedBank (working);
    }
    viewsDirty = true;
    return true;
}

bool QUOXWaveTableEditorComponent::sampleToWaveTables (bool stereo, bool freeRunningLfo, int start, int end)
{
    auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
    if (sample == nullptr || ! sample->hasSamples())
        return false;
    if (end < 0)
        end = sample->data.getNumSamples() - 1;

    // The tables first: a sample without cycles changes nothing at all.
    const int mode = editState->getFrequencyMode();
    std::shared_ptr<CQUOXWaveTable> tables[2];
    for (int bank = 0; bank < (stereo ? 2 : 1); ++bank)
    {
        auto current = processor->getOscillatorBank (bank).getCurrentWaveTable();
        if (current == nullptr)
            return false;
        tables[bank] = current->createSharedCopy (true, false);
        if (! channelToWaveTablePositions (bank, tables[bank], start, end))
            return false;
        auto& t = *tables[bank];
        const int count = t.numPositions.load();
        t.multiSelect = count > 0;
        t.multiSelectBegin = 0;
        t.multiSelectEnd = juce::jmax (0, count - 1);
        t.selectedWTPos = juce::jlimit (0, juce::jmax (0, count - 1), t.selectedWTPos.load());
        // The table is private to this call, so it is normalised directly: no other edit can
        // hold it up and the normalise is never skipped.
        QUOXWaveTableOperations::normalizePositions (0, count - 1, t, *t.createSharedCopy (true, false), false, mode);
    }

    // One pass over the selection takes d milliseconds; a selection of one sample still takes one
    // sample's time, so the rate stays finite.
    const int rate = juce::jmax (1, (int) sample->sourceSampleRate);
    float d = (float) (end - start) * 1000.0f / (float) rate;
    if (! (d > 0.0f))
        d = 1000.0f / (float) rate;

    auto set = [this] (const char* id, const juce::String& text) { processor->setParameterText (id, text, false); };
    const char* source = freeRunningLfo ? "LFO5" : "MSEG5Env";
    if (freeRunningLfo)
    {
        set ("m_fLFOFreq_LFO5", significantText ((double) (499.99997f / d)));
        set ("m_uLFOWave_LFO5", "Saw");
        set ("m_uLFOPolarity_LFO5", "Bipolar");
        set ("m_fLFORamp_LFO5", "0");
        set ("m_fLFOPhase_LFO5", "50");
        set ("m_bLFOPerVoice_LFO5", "Off");
        set ("m_bLFORetrigOnOff_LFO5", "Off");
        set ("m_bLFOSynch_LFO5", "Off");
    }
    else
    {
        // Only the edited copy of MSEG 5 is changed, under its lock; the engine takes it over at
        // the end of a block as it does every edited pattern.
        auto& mseg = processor->engine.m_settingsObject.m_MSEGData_changed[4];
        {
            const juce::ScopedLock lock (mseg.editLock);
            mseg.initToRamp (4);
            mseg.m_fAttackTimeExternalSet = mseg.lastDecayIndex() >= 1 ? (double) d : 0.0;
            mseg.m_fReleaseTimeExternalSet = CQUOXMSEGData::hasSustainPoint (mseg.controlPoints) ? (double) d : 0.0;
            if (mseg.m_fAttackTimeExternalSet > 0.0)
                mseg.attackTime = d;
            if (mseg.m_fReleaseTimeExternalSet > 0.0)
                mseg.releaseTime = d;
            mseg.updateSegmentTimes();
            mseg.env_mode = 1;
            mseg.needsRecalc = 1;
            mseg.shapeChanged = 1;
            mseg.timesChanged = 1;
        }
        set ("m_fAttackTime_MSEG5", significantText ((double) d));
        set ("m_fReleaseTime_MSEG5", significantText ((double) d));
        set ("m_uMSEGPolarity_MSEG5", "Bipolar");
    }
    set ("m_uModMatSrce1", source);
    set ("m_uModMatDest1", "OscAWTPos");
    set ("m_fModMatVal1", "100");
    set ("m_fModMatCurve1", "0");
    if (stereo)
    {
        set ("m_uModMatSrce2", source);
        set ("m_uModMatDest2", "OscBWTPos");
        set ("m_fModMatVal2", "100");
        set ("m_fModMatCurve2", "0");
    }

    for (int bank = 0; bank < (stereo ? 2 : 1); ++bank)
    {
        selectOscillatorBank (bank);
        editState->storeEditSnapshot (*tables[bank]);
        installInEditedBank (tables[bank]);
    }
    selectOscillatorBank (0);

    set ("m_bOscOnOff_OscA", "On");
    if (stereo)
        set ("m_bOscOnOff_OscB", "On");
    set ("m_fOscMorph_OscA", "100");
    if (stereo)
        set ("m_fOscMorph_OscB", "100");
    set ("m_fOscPan_OscA", stereo ? "-100" : "0");
    if (stereo)
        set ("m_fOscPan_OscB", "100");
    set ("m_fOscGain_OscA", "200");
    if (stereo)
        set ("m_fOscGain_OscB", "200");
    set ("m_iOscOct_OscA", "-2");
    if (stereo)
        set ("m_iOscOct_OscB", "-2");
    set ("m_bSamplerOnOff", "Off");
    viewsDirty = true;
    return true;
}

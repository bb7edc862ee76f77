/*
 * Resets the processor to its starting sound in one pass. Host parameters go to their defaults
 * first, because the envelope step further down reads the raw parameter values back to shape its
 * curves. Wavetables, sampler sound, envelopes, step sequences, arpeggiator and effect order
 * follow, and the undo history is reset once nothing else will change. Envelope, step and
 * arpeggiator data exist in pairs, and both halves get the same reset, each under its own edit
 * lock.
 */
#include "processor/QUOXInitPatch.h"

#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"

#include <vector>

namespace
{
// The lookup gives null for an id the parameter tree does not know; the fallback then stands in,
// so a missing parameter does not stop the reset.
float rawValue (QUOXAudioProcessor& processor, const juce::String& id, float fallback)
{
    if (auto* value = processor.parameterState.getRawParameterValue (id))
        return value->load();
    return fallback;
}

// The envelope's parameters applied to its shape, the way their parameter changes apply them.
void applyEnvelopeParameters (QUOXAudioProcessor& processor, CQUOXMSEGData& mseg, int envelope)
{
    // Envelopes count from 0 here but from 1 in the parameter ids: envelope 0 reads
    // "m_bMSEGSynch_MSEG1".
    const juce::String suffix = "_MSEG" + juce::String (envelope + 1);
    const double bpm = processor.engine.m_settingsObject.m_dBpm.load();
    mseg.m_bSynch = rawValue (processor, "m_bMSEGSynch" + suffix, 0.0f) >= 0.5f;
    mseg.m_uTimeBeats = (int32_t) rawValue (processor, "m_uMSEGTimeBeats" + suffix, (float) mseg.m_uTimeBeats);

    // The parameter is in percent: 50 becomes 0.5, and anything above 100 is held at 1.0.
    const double sustain = juce::jlimit (0.0, 1.0, (double) rawValue (processor, "m_fSustainLevel" + suffix, 100.0f) * 0.01);
    // Without a valid sustain index no point is moved; the two level fields below are set all the
    // same.
    if (mseg.sustainIndex >= 0 && mseg.sustainIndex < (int32_t) mseg.controlPoints.size())
        mseg.controlPoints[(size_t) mseg.sustainIndex].yVal = sustain;
    mseg.m_fSustainLevelExternalSet = sustain;
    mseg.sustainLevel = sustain;

    mseg.setAttackSteps (bpm, rawValue (processor, "m_fAttackSteps" + suffix, 1.0f));
    mseg.setDecaySteps (bpm, rawValue (processor, "m_fDecaySteps" + suffix, 1.0f));
    mseg.setReleaseSteps (bpm, rawValue (processor, "m_fReleaseSteps" + suffix, 1.0f));

    mseg.m_fAttackTimeExternalSet = rawValue (processor, "m_fAttackTime" + suffix, 1.0f);
    mseg.m_fDecayTimeExternalSet = rawValue (processor, "m_fDecayTime" + suffix, 1.0f);
    // A release needs a segment behind the sustain point. With four points, index 2 passes and
    // index 3 leaves the stored release time as it was.
    if (CQUOXMSEGData::hasSustainPoint (mseg.controlPoints) && mseg.sustainIndex < (int32_t) mseg.controlPoints.size() - 1)
        mseg.m_fReleaseTimeExternalSet = rawValue (processor, "m_fReleaseTime" + suffix, 1.0f);
    mseg.updateSegmentTimes();
    mseg.needsRecalc = 1;
    mseg.shapeChanged = 1;
    mseg.timesChanged = 1;
}
} // namespace

void QUOXInitPatch::apply (QUOXAudioProcessor& processor, bool tellListeners)
{
    auto& settings = processor.engine.m_settingsObject;
    settings.m_bLegacyModMatrixSkew = false;

    for (auto* parameter : processor.getParameters())
    {
        // Both setters take normalised values, which is what getDefaultValue returns, so no range
        // conversion is needed.
        if (tellListeners)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        else
            parameter->setValue (parameter->getDefaultValue());
    }

    // Nothing plays the tables while the init patch is applied (construction, or a load holding the
    // audio thread with every voice stopped), so each becomes its bank's current table at once
    // rather than through a soft change: a save made before the next block writes it too.
    const int mode = settings.m_iWavetableFrequencyMode.load();
    for (int bank = 0; bank < (int) processor.engine.poly.oscillatorBanks.size(); ++bank)
    {
        auto table = std::make_shared<CQUOXWaveTable> (&settings);
        table->addPosition();
        if (bank == 0)
        {
            std::vector<float> saw ((size_t) CQUOXWaveTable::kCycleLength);
            // The drop by 2 centres the cycle on zero: k = 1023 gives about 0.9995 and k = 1024
            // gives 1.0005 - 2, about -0.9995.
            for (int k = 0; k < CQUOXWaveTable::kCycleLength; ++k)
                saw[(size_t) k] = k < 1024 ? (float) k * kSawStep : (float) k * kSawStep - 2.0f;
            table->waveTableName = "Basic Saw";
            table->setNaiveTable (0, saw, true, mode);
        }
        processor.getOscillatorBank (bank).setWaveTable (std::move (table));
    }

    processor.setSamplerSound (nullptr);

    for (int i = 0; i < 5; ++i)
    {
        for (auto* mseg : { &settings.m_MSEGData[i], &settings.m_MSEGData_changed[i] })
        {
            // Held over both calls, so that code taking the same lock does not meet the bare ADSR
            // shape without its parameter values.
            const juce::ScopedLock editing (mseg->editLock);
            mseg->initToADSR (i);
            applyEnvelopeParameters (processor, *mseg, i);
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        for (auto* pattern : { &settings.m_StepSeqData[i], &settings.m_StepSeqData_changed[i] })
        {
            const juce::ScopedLock editing (pattern->editLock);
            pattern->initStepSeqDefaultPattern();
            pattern->needsRecalc = 1;
        }
    }
    for (auto* arp : { &settings.m_ARPData, &settings.m_ARPData_changed })
    {
        const juce::ScopedLock editing (arp->editLock);
        arp->loadPattern (0);
        arp->changed = true;
    }
    for (auto& bus : processor.engine.fxBuses)
        bus->resetFxSequence();

    processor.resetUndoHistory();
}

#include "processor/QUOXPatchLoader.h"

#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXInitPatch.h"
#include "processor/QUOXPatchFormat.h"
#include "processor/QUOXPatchLoaderGuard.h"
#include "processor/QUOXSampleTree.h"

#include <array>
#include <chrono>
#include <mutex>

namespace
{
using Result = QUOXPatchLoader::Result;

const char* const kBankSuffixes[4] = { "A", "B", "C", "D" };
constexpr int kNumBanks = 4;

class LoadSession
{
public:
    LoadSession (QUOXAudioProcessor& p, bool isThreaded) : processor (p), threaded (isThreaded) {}

    // Counts this load in and tells whether it may go on (not a second pending threaded load).
    bool enter()
    {
        if (! threaded)
            return true;
        // Counted and read in one step: two loads started together must not both see the
        // other's count and both give up.
        int pending = 0;
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            pending = ++processor.pendingPatchLoads;
        }
        if (pending >= 2)
        {
            leavePending();
            return false;
        }
        return true;
    }

    void leavePending()
    {
        if (! threaded)
            return;
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.pendingPatchLoads = std::max (0, processor.pendingPatchLoads - 1);
    }

    // A threaded load lets a running fade-out reach silence first (the output stays silent after
    // it), so the sound does not break off mid-ramp; never longer than the ramp plus a margin.
    void letFadeOutFinish()
    {
        if (! threaded || ! processor.processBlockCalled.load() || processor.wasBypassed.load())
            return;
        const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 44100.0;
        const int limitMs = (int) (1000.0 * processor.engineSuspend.fadeLengthSamples / rate) + kFadeOutMarginMs;
        for (int waited = 0; waited < limitMs && processor.engineSuspend.isFadingOut(); waited += 5)
            if (! processor.loaderThreads.sleepUnlessCancelled (5))
                return;
    }

    void suspend() { processor.suspendEngine(); }

    // Every end of a load fades the output in, under the lock so that no block answered while
    // suspended clears the ramp after it was started.
    void resume()
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.engineSuspend.lower();
        processor.engineSuspend.startFadeIn();
    }

    // A load that gives way before it suspended anything only ends the fade-out it began with.
    void fadeBackIn()
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.engineSuspend.startFadeIn();
    }

    bool acknowledged()
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        return processor.engineSuspend.acknowledgeFlag.load() != 0;
    }

    // Threaded loads wait until the audio thread has answered the suspend flag with silence.
    bool waitForAudioThread()
    {
        if (! threaded || ! processor.processBlockCalled.load() || processor.wasBypassed.load())
            return true;
        bool acked = acknowledged();
        for (int poll = 0; ! acked && poll < QUOXPatchLoader::kAcknowledgeMaxPolls; ++poll)
        {
            if (! processor.loaderThreads.sleepUnlessCancelled (QUOXPatchLoader::kAcknowledgeWaitMs))
                return false;
            // A host restoring its state would overwrite this patch anyway; it must not wait
            // behind an audio thread that has stopped answering.
            if (processor.synchronousLoadsWaiting.load() > 0)
                return false;
            acked = acknowledged();
        }
        // A preparation may have withdrawn the flags meanwhile.
        return acked && acknowledged();
    }

    static constexpr int kFadeOutMarginMs = 100;

    QUOXAudioProcessor& processor;
    const bool threaded;
};

float rawValue (QUOXAudioProcessor& processor, const juce::String& id)
{
    auto* value = processor.parameterState.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// Rebuilds every band-limited copy of a freshly read table with its bank's wave transform.
void buildTables (QUOXAudioProcessor& processor, CQUOXWaveTable& table, int bank, int mode)
{
    const int type = (int) rawValue (processor, "m_uWTFX_Osc" + juce::String (kBankSuffixes[bank]));
    const float value = rawValue (processor, "m_fWTFXVal_Osc" + juce::String (kBankSuffixes[bank]));
    const juce::ScopedLock lock (table.tableLock);
    for (int position = 0; position < (int) table.positions.size(); ++position)
    {
        auto& entries = table.positions[(size_t) position].waveTableFreqs;
        for (int e = 0; e < (int) entries.size(); ++e)
        {
            const auto& entry = entries[(size_t) e];
            table.buildBandLimitedTable (position, entry.length, entry.harmonics, true, e, entry.minFrequency,
                                         entry.maxFrequency, value, -1.0f, mode, type);
        }
    }
}

void readModulationData (QUOXAudioProcessor& processor, const juce::ValueTree& chunk)
{
    auto& settings = processor.engine.m_settingsObject;
    const double bpm = settings.m_dBpm.load();
    auto readPattern = [&] (const juce::String& name, CQUOXMSEGData& edited, CQUOXMSEGData& played, bool isMSEG) {
        const auto child = chunk.getChildWithName (name);
        if (! child.isValid())
            return;
        // The audio thread is held, but a host may save meanwhile: the save reads the played record
        // under its editLock, and the edited record's lock, held throughout, keeps any hand-over
        // from copying into the played record while it is rewritten.
        const juce::ScopedLock editing (edited.editLock);
        edited.readFromValueTree (child, isMSEG, bpm);
        const juce::ScopedLock writing (played.editLock);
        played.readFromValueTree (child, isMSEG, bpm);
    };
    for (int n = 0; n < 5; ++n)
        readPattern ("msegData" + juce::String (n), settings.m_MSEGData_changed[n], settings.m_MSEGData[n], true);
    for (int n = 0; n < 3; ++n)
        readPattern ("stepSeqData" + juce::String (n), settings.m_StepSeqData_changed[n], settings.m_StepSeqData[n], false);

    const auto arp = chunk.getChildWithName (CQUOXARPData::kTreeType);
    if (arp.isValid())
    {
        const juce::ScopedLock editing (settings.m_ARPData_changed.editLock);
        settings.m_ARPData_changed.readFromValueTree (arp);
        const juce::ScopedLock writing (settings.m_ARPData.editLock);
        settings.m_ARPData.readFromValueTree (arp);
    }
    for (int n = 1; n <= CQUOXXperience::kNumFXBuses; ++n)
    {
        const auto bus = chunk.getChildWithName ("fxBusData" + juce::String (n));
        if (bus.isValid())
            processor.engine.fxBuses[(size_t) n - 1]->readFxSequence (bus);
    }
}
} // namespace

QUOXPatchLoader::Result QUOXPatchLoader::loadPatchData (QUOXAudioProcessor* processorPointer, juce::ValueTree tree, bool paramsAsText,
                                                        QUOXPresetElement element, int index, bool threaded, bool initPatch,
                                                        int restoresWhenQueued)
{
    if (processorPointer == nullptr)
        return Result::nothingToLoad;
    auto& processor = *processorPointer;
    if (! initPatch && ! tree.isValid())
    {
        processor.setErrorState (20);
        return Result::nothingToLoad;
    }

    LoadSession session (processor, threaded);
    if (! session.enter())
        return Result::dropped;

    // One load applies at a time, whether threaded or a synchronous state restore.
    std::unique_lock<std::timed_mutex> applying (processor.patchApplyMutex, std::defer_lock);
    if (threaded)
    {
        while (! applying.try_lock_for (std::chrono::milliseconds (50)))
            if (processor.loaderThreads.isCancelled())
            {
                session.leavePending();
                return Result::dropped;
            }
    }
    else
    {
        applying = processor.lockEngineForHostCall();
        if (! applying.owns_lock())
        {
            processor.loadPresetFailed = true;
            return Result::dropped;
        }
    }

    // Checked while holding the apply lock: a restore that begins after this point waits for the
    // lock and applies after this load, so either way the restored state is what stays.
    if (threaded && restoresWhenQueued != kNoRestoreCheck && processor.stateRestoreCount.load() != restoresWhenQueued)
    {
        session.leavePending();
        session.fadeBackIn();
        return Result::dropped;
    }

    session.letFadeOutFinish();
    session.suspend();
    if (! session.waitForAudioThread())
    {
        // Given up without applying anything: the editor hears of it, the host program stays.
        if (! processor.loaderThreads.isCancelled())
            processor.loadPresetFailed = true;
        session.leavePending();
        session.resume();
        return Result::dropped;
    }

    auto& settings = processor.engine.m_settingsObject;
    const int mode = settings.m_iWavetableFrequencyMode.load();
    // The patch's tables are read into tables of the loader's own: a table that fails to read
    // then leaves every bank as it was (reading into a bank's editing copy would leave it behind
    // as the bank's changed table, for the audio thread to take up).
    std::array<std::shared_ptr<CQUOXWaveTable>, kNumBanks> tables;
    std::unique_ptr<QUOXSamplerSound> sample;
    juce::ValueTree chunk;

    auto abandon = [&] (int errorState) {
        processor.setErrorState (errorState);
        processor.loadPresetFailed = true;
        session.leavePending();
        session.resume();
        return Result::abandoned;
    };

    if (! initPatch)
    {
        if (paramsAsText)
            QUOXPatchFormat::convertParamsToValues (tree, processor.parameterState);
        QUOXPatchFormat::sanitiseParamValues (tree, processor.parameterState);

        // Whatever can fail is read before the sound is reset.
        chunk = tree.getChildWithName (QUOXPatchFormat::kChunkData);
        if (chunk.isValid())
        {
            for (int n = 0; n < kNumBanks; ++n)
            {
                const auto bankTree = chunk.getChildWithName ("oscBank" + juce::String (n));
                if (! bankTree.isValid())
                    return abandon (8);
                tables[(size_t) n] = std::make_shared<CQUOXWaveTable> (&settings);
                if (! tables[(size_t) n]->readFromValueTree (bankTree, mode))
                    return abandon (9);
            }
            sample = QUOXSampleTree::read (chunk.getChildWithName (QUOXSampleTree::kTreeType));
        }
    }

    // From here the sound changes: editing operations that overlap this load drop their results.
    {
        // A host's save that is telling the host values and taking the state finishes first, and
        // a later one waits for this load to end: neither sees half of this patch.
        const std::lock_guard<std::mutex> reporting (processor.hostReportMutex);
        QUOXPatchLoaderGuard::beginLoad (processor.patchLoadCounter);
    }
    // A loader thread's parameter changes reach their listeners and the host with the next audio
    // block, if one comes, and the host hears of them from the message thread when it saves. (A
    // host's own state restore needs none: the host reads the restored values back itself.)
    if (threaded)
    {
        processor.hostValueReport.markAll();
        processor.loadedValueReport.markAll();
    }

    // The audio thread is held: the voices stop at once, without a release into the new sound.
    processor.engine.poly.stopAllVoices (false);
    QUOXInitPatch::apply (processor, ! threaded);

    if (! initPatch)
    {
        if (QUOXPatchFormat::isLegacyVersion (element.version))
            settings.m_bLegacyModMatrixSkew = true;

        if (! chunk.isValid())
        {
            // The init patch's sound under the patch's name: complete, but not what was asked for.
            processor.setErrorState (10);
        }
        else
        {
            processor.setSamplerSound (std::move (sample));
            readModulationData (processor, chunk);

            tree.removeChild (chunk, nullptr);
            juce::ValueTree state (QUOXPatchFormat::kRootType);
            state.copyPropertiesAndChildrenFrom (tree, nullptr);
            processor.replaceParameterState (state, ! threaded);

            // Current at once: the audio thread is held and no voice plays the bank's old table.
            for (int n = 0; n < kNumBanks; ++n)
            {
                buildTables (processor, *tables[(size_t) n], n, mode);
                processor.getOscillatorBank (n).setWaveTable (std::move (tables[(size_t) n]));
            }
        }
    }

    // Completion.
    processor.editCurrentPreset ([&] (QUOXPresetElement& current) {
        QUOXPresetElement loaded = element;
        processor.presetData.copyPreset (index, loaded);
        if (! initPatch)
            QUOXPatchFormat::readHeader (tree, loaded);
        current = loaded;
        processor.currentProgram = loaded.number;
        // A patch made for MPE plays its member channels with its own bend range.
        processor.engine.m_settingsObject.m_bPresetMPE = loaded.mpePreset;
        processor.engine.m_settingsObject.m_iMPEBendRange = loaded.mpeBendRange;
    });
    processor.uiUpdateFlags[0] = true;
    processor.presetBrowserNeedsRefresh = true;
    processor.resetUndoHistory();
    for (auto& bank : processor.engine.poly.oscillatorBanks)
    {
        bank->freqViewChanged = true;
        bank->oscilloscopePositionChanged = true;
        bank->oscilloscopeChanged = true;
        bank->positionViewChanged = true;
    }

    if (threaded && processor.processBlockCalled.load() && ! processor.wasBypassed.load())
        const juce::ScopedLock blockEnded (processor.getCallbackLock());

    if (processor.getSampleRate() > 0.0)
        processor.engine.prepareForPlay (processor.getBlockSize(), processor.getSampleRate());

    processor.presetChanged = true;
    // Only raised here, never lowered: the Init patch that follows a refused file must not hide
    // that file's failure before the editor has reported it. For the same reason only a good
    // preset file, not the Init fallback, clears a preset error already shown.
    const bool chunkMissing = ! initPatch && ! chunk.isValid();
    if (chunkMissing)
        processor.loadPresetFailed = true;
    else if (! initPatch)
        processor.clearErrorState ({ 6, 7, 8, 9, 10, 20 });
    processor.requestAllUIUpdates();

    session.leavePending();
    session.resume();
    QUOXPatchLoaderGuard::endLoad (processor.patchLoadCounter);
    return Result::completed;
}

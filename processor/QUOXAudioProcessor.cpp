#include "processor/QUOXAudioProcessor.h"

#include "engine/dsp/QUOXCpuFeatures.h"
#include "engine/dsp/QUOXNonFinite.h"
#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/CQUOXParamState.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/lookandfeel/QUOXSharedDefaultLookAndFeel.h"
#include "gui/lookandfeel/QUOXSkinConstruction.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "processor/QUOXCrashReport.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXHostStateChunk.h"
#include "processor/QUOXInitPatch.h"
#include "processor/QUOXMessageThread.h"
#include "processor/QUOXPatchFormat.h"
#include "engine/modulation/CQUOXPatternHandover.h"
#include "processor/QUOXPatchLoader.h"
#include "processor/QUOXPatchLoaderGuard.h"
#include "processor/QUOXRegularFileInputStream.h"
#include "processor/QUOXSafeFileWriter.h"
#include "processor/QUOXSettingsFile.h"
#include "processor/QUOXSettingsMerge.h"
#include "processor/QUOXSettingsSync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

QUOXAudioProcessor::QUOXAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false)),
      parameterState (*this, &undoManager),
      engine (this)
{
    weakReferenceAnchor = std::make_shared<QUOXAudioProcessor*> (this);
    settingsSync = std::make_unique<QUOXSettingsSync>();
    cachedEditorCall.call = [this] { buildCachedEditorIfDue(); };
    settingsWriteCall.call = [this] {
        pendingSettingsWrites = 0;
        writeSettingsToFile();
    };
    if (wrapperType == wrapperType_VST3)
        hostBlockBuffer.setSize (2, RoutingBuffers::kMaxBlockSamples);
    engineMidi.ensureSize (kEngineMidiBytes);
    keyboardMidi.ensureSize (kKeyboardMidiBytes);

    m_paramState = std::make_shared<CQUOXParamState>();
    engine.m_settingsObject.m_paramState = m_paramState;

    initLookAndFeels();

    engine.createAllParameters (parameterState);
    engineSuspend.lower();

    // Only the standalone program may end the process after a report; inside a host the signal
    // goes on to the host's own handler.
    QUOXCrashReport::install (QUOXDataFolder::getDataFolder(), wrapperType == wrapperType_Standalone);

    parameterState.state = juce::ValueTree (QUOXPatchFormat::kRootType);
    uiUpdateFlags[0] = false;
    presetChanged = false;
    loadPresetFailed = false;
    showErrorState = false;
    errorState = 0;
    midiBank = 0;
    pendingPatchLoads = 0;

    presetData.onErrorState = [this] (int number) { setErrorState (number); };
    presetData.onSettingsChanged = [this] { writeSettingsToFileAsync(); };
    presetData.onIndexRebuilt = [this] {
        uiUpdateFlags[0] = true;
        presetBrowserNeedsRefresh = true;
    };

    // The folders start at their defaults, so that a settings file without a folder key leaves
    // that folder at its default, not empty.
    const auto dataFolder = QUOXDataFolder::getDataFolder();
    presetRootFolder = QUOXDataFolder::defaultPresetFolder (dataFolder);
    wavetableRootFolder = QUOXDataFolder::defaultWavetableFolder (dataFolder);
    wavRootFolder = QUOXDataFolder::defaultWavFolder (dataFolder);
    if (! readSettingsFromFile())
    {
        const auto file = QUOXSettingsFile::getSettingsFile (dataFolder);
        // A settings file that cannot be used is kept aside, never overwritten by the defaults.
        const bool mayWrite = ! file.exists() || QUOXSettingsFile::setAside (file) != juce::File();
        midiCCMap.initDefaultMidiMapping (getParameterIDs());
        pluginWidth = pluginDefaultWidth;
        pluginHeight = pluginDefaultHeight;
        if (mayWrite)
            writeSettingsToFile();
    }

    QUOXDataFolder::createMissingDefaultFolders (dataFolder, { presetRootFolder, wavetableRootFolder, wavRootFolder });
    presetData.rescanPresets (presetRootFolder);
    // The scan takes the stored favourites, stars and banks back; from now on it does so by itself,
    // and nothing else: the other settings are the editor's and stay as they are in memory.
    presetData.onReadSettings = [this] { readPresetSettingsFromFile(); };

    resetUndoHistory();

    initCompleted = true;
    editCurrentPreset ([this] (QUOXPresetElement& current) { current = *presetData.presets[0]; });
    uiUpdateFlags[0] = true;
    presetBrowserNeedsRefresh = true;

    initialisePatch();

    // Program changes arrive on the audio thread, which may neither read a file nor start a thread.
    loaderThreads.startRequestWorker ([this] (int program) { setCurrentProgram (program); },
                                      [this] { prepareAfterBypass(); });
    startTimer (200);
}

QUOXAudioProcessor::~QUOXAudioProcessor()
{
    // Editor jobs may read the engine and the banks: none runs any more from here on.
    workerService.shutdown();
    stopTimer();
    // No loader may touch the processor once it is going: their waits end and they are joined.
    loaderThreads.cancelAndJoinAll();
    // The delayed calls and the anchor go first, so that no delayed call can build another cached
    // editor while this one is being deleted on the message thread.
    cachedEditorCall.stopTimer();
    settingsWriteCall.stopTimer();
    weakReferenceAnchor.reset();
    // The cached editor uses the skins: it goes before them.
    destroyCachedEditor();
    lookAndFeels.clear();
    sharedDefaultLookAndFeel.reset();
    QUOXCrashReport::uninstall();
}

//==============================================================================
void QUOXAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (! cachedEditorScheduled.load())
        createCachedQUOXEditorDelayed();
    if (! (sampleRate > 0.0) || samplesPerBlock <= 0)
        return;

    engineSuspend.startFadeIn();

    if (processBlockCalled.load() && ! wasBypassed.load())
    {
        auto heldByHandshake = [this] {
            const juce::ScopedLock lock (getCallbackLock());
            return engineSuspend.isSuspended();
        };
        for (int check = 1; heldByHandshake(); ++check)
        {
            if (check >= kPrepareMaxPolls)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (kPreparePollMs));
        }
    }

    // One change of the engine at a time: a load or the re-preparation after a bypass would
    // otherwise lower the hold while this one still prepares, and a block would play into the
    // buffers being replaced. A threaded load still waiting for the audio thread gives way.
    // Past the bound it prepares all the same: the host's rate and block size must take effect.
    const auto applying = lockEngineForHostCall();

    suspendEngine();
    // Sizes the banks' tables for the block size as well (the polyphony manager prepares them).
    engine.prepareForPlay (samplesPerBlock, sampleRate);
    {
        const juce::ScopedLock lock (getCallbackLock());
        engineSuspend.lower();
        // A block answered while suspended cleared the fade-in; it starts from here.
        engineSuspend.startFadeIn();
    }
}

std::unique_lock<std::timed_mutex> QUOXAudioProcessor::lockEngineForHostCall()
{
    std::unique_lock<std::timed_mutex> applying (patchApplyMutex, std::defer_lock);
    ++synchronousLoadsWaiting;
    applying.try_lock_for (std::chrono::milliseconds (QUOXPatchLoader::kApplyLockTimeoutMs));
    --synchronousLoadsWaiting;
    return applying;
}

void QUOXAudioProcessor::prepareAfterBypass()
{
    // One change of the engine at a time: a load that holds it finishes first.
    std::unique_lock<std::timed_mutex> applying (patchApplyMutex, std::defer_lock);
    while (! applying.try_lock_for (std::chrono::milliseconds (50)))
        if (loaderThreads.isCancelled())
            return;
    suspendEngine();
    if (getSampleRate() > 0.0 && getBlockSize() > 0)
        engine.prepareForPlay (getBlockSize(), getSampleRate());
    const juce::ScopedLock lock (getCallbackLock());
    engineSuspend.lower();
    engineSuspend.startFadeIn();
}

void QUOXAudioProcessor::suspendEngine()
{
    const juce::ScopedLock lock (getCallbackLock());
    for (auto& bank : engine.poly.oscillatorBanks)
        bank->fadeRunning = false;
    engineSuspend.raise();
}

void QUOXAudioProcessor::setSamplerSound (std::unique_ptr<QUOXSamplerSound> sound)
{
    const std::lock_guard<std::mutex> lock (samplerSoundMutex);
    std::atomic_store (&savedSamplerSound, sound != nullptr ? QUOXSampleTree::makeSavedCopy (*sound) : nullptr);
    engine.poly.synthesiser.sounds.front()->publishSound (std::move (sound));
}

std::unique_ptr<QUOXSamplerSound> QUOXAudioProcessor::copySamplerSoundForEditing() const
{
    const auto saved = getSamplerSound();
    if (saved == nullptr)
        return nullptr;
    auto copy = std::make_unique<QUOXSamplerSound> (*saved);
    copy->editedData.makeCopyOf (saved->data);
    copy->editedHasLoop = saved->hasLoop;
    copy->editedLoopStart = saved->loopStart;
    copy->editedLoopEnd = saved->loopEnd;
    copy->playbackStarted = false;
    copy->buildZeroCrossings();
    return copy;
}

bool QUOXAudioProcessor::publishEditedSamplerSound (const QUOXSamplerSound& edited, int patchLoadCountAtCopy)
{
    if (patchLoadedSince (patchLoadCountAtCopy))
        return false;
    auto sound = std::make_unique<QUOXSamplerSound>();
    sound->copyPropertiesFrom (edited);
    sound->data.makeCopyOf (edited.editedData);
    sound->hasLoop = edited.editedHasLoop;
    if (isLoopInside (edited.editedLoopStart, edited.editedLoopEnd, sound->data.getNumSamples()))
    {
        sound->loopStart = edited.editedLoopStart;
        sound->loopEnd = edited.editedLoopEnd;
    }
    sound->editedHasLoop = sound->hasLoop;
    sound->editedLoopStart = sound->loopStart;
    sound->editedLoopEnd = sound->loopEnd;
    setSamplerSound (std::move (sound));
    return true;
}

bool QUOXAudioProcessor::setSamplerLoop (bool hasLoop, int loopStart, int loopEnd, int patchLoadCountAtCopy)
{
    const std::lock_guard<std::mutex> lock (samplerSoundMutex);
    const auto saved = std::atomic_load (&savedSamplerSound);
    if (saved == nullptr || patchLoadedSince (patchLoadCountAtCopy)
        || ! isLoopInside (loopStart, loopEnd, saved->data.getNumSamples()))
        return false;
    // The kept copy is shared with saves that may be running: the new loop goes into a new copy.
    auto changed = std::make_shared<QUOXSamplerSound> (*saved);
    changed->hasLoop = changed->editedHasLoop = hasLoop;
    changed->loopStart = changed->editedLoopStart = loopStart;
    changed->loopEnd = changed->editedLoopEnd = loopEnd;
    std::atomic_store (&savedSamplerSound, std::shared_ptr<const QUOXSamplerSound> (std::move (changed)));
    engine.poly.synthesiser.sounds.front()->publishLoop (hasLoop, loopStart, loopEnd);
    return true;
}

bool QUOXAudioProcessor::isLoopInside (int loopStart, int loopEnd, int length)
{
    return 0 <= loopStart && loopStart <= loopEnd && loopEnd < length;
}

bool QUOXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int inputs = layouts.getMainInputChannels();
    if (inputs == 0)
        return true;
    return inputs == 2 && layouts.getMainOutputChannels() == 2;
}

void QUOXAudioProcessor::handleController (int controller, int value)
{
    const auto action = midiCCMap.handleController (controller, value, getParameters().size());
    using Kind = QUOXMidiCCMap::ControllerAction::Kind;
    switch (action.kind)
    {
        case Kind::setParameter:
            getParameters()[action.parameterIndex]->setValueNotifyingHost (action.normalisedValue);
            hostValueReport.mark (action.parameterIndex);
            break;
        case Kind::moveControl:
            midiCCMap.postPendingControl (controller, action.normalisedValue);
            break;
        case Kind::learnt:
            // The settings write follows on the message thread, which takes the learnt flag.
            requestFullUIUpdate();
            break;
        case Kind::none:
            break;
    }
}

bool QUOXAudioProcessor::holdBlockLongerThanDeclared (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples(), held = getBlockSize();
    if (wrapperType != wrapperType_VST3 || held <= 0 || n <= held)
        return true;
    const int channels = buffer.getNumChannels();
    if (n > hostBlockBuffer.getNumSamples() || channels > hostBlockBuffer.getNumChannels())
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), held);
        setErrorState (25);
        return false;
    }
    for (int ch = 0; ch < channels; ++ch)
    {
        float* to = hostBlockBuffer.getWritePointer (ch);
        juce::FloatVectorOperations::copy (to, buffer.getReadPointer (ch), held);
        juce::FloatVectorOperations::clear (to + held, n - held);
    }
    // The wrapper copies the block out of this same buffer object: from here on it reads ours.
    buffer.setDataToReferTo (hostBlockBuffer.getArrayOfWritePointers(), channels, n);
    return true;
}

void QUOXAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    if (! holdBlockLongerThanDeclared (buffer))
    {
        midi.clear();
        return;
    }
    // Raised once for good; storing it again at every block would cost a locked instruction.
    if (! processBlockCalled.load (std::memory_order_relaxed))
        processBlockCalled = true;
    // The block's one clock read: the idle hand-over's stamp, and the time the level meter measures
    // the block at (a block's render is far shorter than the meter's hold and idle periods).
    const int64_t blockStartMs = QUOXVUMeterSource::nowMs();
    noteAudioBlock (blockStartMs);

    // A load or a preparation holds the engine: answer with the acknowledgement and silence.
    if (engineSuspend.isSuspended())
    {
        const juce::ScopedLock lock (getCallbackLock());
        engineSuspend.acknowledgeFlag = 1;
        engineSuspend.fadeInSamplesLeft = 0;
        engineSuspend.fadeOutSamplesLeft = 0;
        buffer.clear();
        midi.clear();
        return;
    }

    // After a bypass the engine is prepared again, but not on this thread, where preparing would
    // allocate (and could wait for another preparation): the engine is held as a load holds it
    // and the loader's worker prepares it, then fades the sound in. This block answers silence.
    //
    // This flag, like the error flag below, is looked at before it is taken: nearly every block
    // finds it down, and a plain load costs far less than the exchange (a locked instruction).
    if (wasBypassed.load (std::memory_order_relaxed) && wasBypassed.exchange (false) && getSampleRate() > 0.0 && getBlockSize() > 0)
    {
        {
            const juce::ScopedLock lock (getCallbackLock());
            engineSuspend.raise();
            engineSuspend.acknowledgeFlag = 1;
            engineSuspend.fadeInSamplesLeft = 0;
            engineSuspend.fadeOutSamplesLeft = 0;
        }
        loaderThreads.postPreparation();
        buffer.clear();
        midi.clear();
        return;
    }
    tellListenersOfLoadedValues();

    // Output channels that carry no input start silent.
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    for (const auto event : midi)
    {
        // Only short channel messages matter here; a message object of a long system-exclusive
        // one would allocate on this thread.
        if (event.numBytes > 3)
            continue;
        const auto message = event.getMessage();
        if (message.isController())
        {
            const int controller = message.getControllerNumber();
            if (controller == 0)
                midiBank = message.getControllerValue();
            else if (controller == 1)
                publishMidiWheel (message);
            else if (controller >= QUOXMidiCCMap::kFirstMappableController)
                handleController (controller, message.getControllerValue());
        }
        else if (message.isPitchWheel())
        {
            publishMidiWheel (message);
        }
        else if (message.isProgramChange())
        {
            // The load itself, file reading included, runs on the loader's worker.
            const int program = presetData.getProgramForProgramChange (midiBank.load(), message.getProgramChangeNumber());
            if (program >= 0)
                loaderThreads.postRequest (program);
        }
    }

    bool isPlaying = false, isLooping = false;
    double ppqPosition = 0.0, loopStart = 0.0, loopEnd = 0.0, lastBarStart = 0.0, bpm = 120.0;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            isPlaying = position->getIsPlaying();
            isLooping = position->getIsLooping();
            ppqPosition = position->getPpqPosition().orFallback (0.0);
            lastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
            bpm = position->getBpm().orFallback (120.0);
            if (const auto loop = position->getLoopPoints())
            {
                loopStart = loop->ppqStart;
                loopEnd = loop->ppqEnd;
            }
        }
    }

    auto& engineEvents = mergeEditorMidi (midi, buffer.getNumSamples());
    engine.processAudioBuffer (buffer, engineEvents, isPlaying, isLooping, ppqPosition, loopStart, loopEnd, lastBarStart, bpm);
    if (engine.showErrorState.load (std::memory_order_relaxed) && engine.showErrorState.exchange (false))
        setErrorState (engine.errorState.load());

    const int numSamples = buffer.getNumSamples();
    engineSuspend.applyFades (buffer, numSamples);
    // Whatever went wrong inside, the host never receives infinity or not-a-number.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        // One sample is looked at here: the vector pass's set-up costs more than the sample.
        if (numSamples == 1)
            x[0] = std::isfinite (x[0]) ? x[0] : 0.0f;
        else
            quoxReplaceNonFinite (x, numSamples);
    }
    vuMeterSource.measureBlock (buffer, numSamples, blockStartMs);
    if (auto* ring = engine.getOutputRingBuffer())
        ring->append (buffer, numSamples);

    midi.clear();
}

juce::MidiBuffer& QUOXAudioProcessor::mergeEditorMidi (juce::MidiBuffer& midi, int numSamples)
{
    // Incoming notes light up the keys once the editor looks; here they are only recorded in
    // atomics, and the keys played on screen come out of a queue: no lock of the keyboard state is
    // taken on this thread and nothing allocates (keyboardMidi holds all that the queue and the
    // wheels can add).
    // A block without incoming events (nearly every one at small host blocks) records and looks
    // at none of them.
    const bool anyIncoming = ! midi.data.isEmpty();
    if (anyIncoming)
        keyboardKeys.recordIncoming (midi);
    keyboardMidi.clear();
    if (numSamples > 0)
        keyboardKeys.mergePlayedKeys (keyboardMidi, numSamples);
    wheelEventQueue.mergeInto (keyboardMidi);

    // The engine plays channel messages only and reads each event as a message object, which
    // allocates for anything longer than a few bytes: long system-exclusive and other long events
    // never reach it.
    bool hasLongEvents = false;
    if (anyIncoming)
        for (const auto event : midi)
            hasLongEvents = hasLongEvents || event.numBytes > 3;
    if (keyboardMidi.isEmpty() && ! hasLongEvents)
        return midi;

    engineMidi.clear();
    for (const auto event : midi)
        if (event.numBytes <= 3)
            engineMidi.addEvent (event.data, event.numBytes, event.samplePosition);
    engineMidi.addEvents (keyboardMidi, 0, -1, 0);
    return engineMidi;
}

void QUOXAudioProcessor::publishMidiWheel (const juce::MidiMessage& message)
{
    if (message.isController())
    {
        midiModWheel.publish (juce::jlimit (0, 127, message.getControllerValue()));
        return;
    }
    // Under MPE the member channels bend single notes; only the master channel moves the wheel.
    const auto& settings = engine.m_settingsObject;
    if (settings.mpeActive() && message.getChannel() != engine.poly.synthesiser.mpeMasterChannel)
        return;
    midiPitchBend.publish (juce::jlimit (-8192, 8192, message.getPitchWheelValue() - 8192));
}

QUOXAudioProcessorEditor* QUOXAudioProcessor::getQUOXActiveEditor() const
{
    return dynamic_cast<QUOXAudioProcessorEditor*> (getActiveEditor());
}

void QUOXAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // An instrument has nothing to pass through: whatever the buffer held (the wrapper's scratch
    // memory, or the last block played) would reach the mix. A bypassed instrument is silent.
    if (holdBlockLongerThanDeclared (buffer))
        buffer.clear();
    // The on-screen keyboard follows the keys, and what was played on it or on the wheels is
    // dropped, so that none of it plays in one burst when the bypass ends.
    mergeEditorMidi (midi, buffer.getNumSamples());
    midi.clear();
    noteAudioBlock (QUOXVUMeterSource::nowMs());
    const bool firstBypassedBlock = ! wasBypassed.exchange (true);
    // A load or a preparation holds the engine: answered as a normal block answers it, and the
    // engine is left alone.
    if (engineSuspend.isSuspended())
    {
        const juce::ScopedLock lock (getCallbackLock());
        engineSuspend.acknowledgeFlag = 1;
        return;
    }
    tellListenersOfLoadedValues();
    // The first bypassed block silences the voices at once; the next normal block prepares again.
    if (firstBypassedBlock)
        engine.poly.stopAllVoices (false);
    for (auto& bank : engine.poly.oscillatorBanks)
    {
        bank->fadeRunning = false;
        bank->acceptChangedWaveTable();
    }
    // Edited wavetables and modulation data are still taken over, so the editor stays in step.
    engine.finishBlock();
}

//==============================================================================
juce::AudioProcessorEditor* QUOXAudioProcessor::createEditor()
{
    // The framework asks on the message thread, or (its VST3 wrapper on Linux, when the host asks
    // for the view) on the host's thread holding the message manager's lock.
    QUOX_ASSERT_OWNS_EDITOR_OBJECTS
    // The processor read its settings when it was built and keeps them current: opening an editor
    // reads nothing again, so another instance's later writes never replace this one's values.
    QUOXAudioProcessorEditor* editor = nullptr;
    if (cachedEditor != nullptr)
    {
        editor = static_cast<QUOXAudioProcessorEditor*> (cachedEditor.release());
        if (editor->getWidth() != pluginWidth || editor->getHeight() != pluginHeight)
            editor->applyStoredSize();
    }
    else
    {
        editor = new QUOXAudioProcessorEditor (*this);
    }
    editor->setSkin (skinIndex);
    return editor;
}

void QUOXAudioProcessor::createCachedQUOXEditorDelayed()
{
    if (weakReferenceAnchor == nullptr)
        return;
    cachedEditorCall.startTimer (kCachedEditorDelayMs);
    cachedEditorScheduled = true;
}

void QUOXAudioProcessor::buildCachedEditorIfDue()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (wrapperType == wrapperType_Standalone || getActiveEditor() != nullptr || cachedEditor != nullptr)
        return;
    // A host without a display (a render server, a headless validator) never shows an editor:
    // building one would only cost time and memory, and may fail without a screen.
    if (cachedEditorDisplayCheck == nullptr || ! cachedEditorDisplayCheck())
        return;
    cachedEditor = std::make_unique<QUOXAudioProcessorEditor> (*this);
}

bool QUOXAudioProcessor::isDisplayAvailable()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

void QUOXAudioProcessor::destroyCachedEditor()
{
    auto editor = std::move (cachedEditor);
    // On the message thread, on a thread that holds the message manager's lock (the framework's
    // VST3 wrapper on Linux deletes the processor so, while the message thread waits for the lock
    // to be released: a message posted now would only run after this returns), or with no message
    // loop at all, it goes right here, on return.
    if (editor == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr || QUOXMessageThread::ownsEditorObjects())
        return;

    // A host destroying the processor on another thread: components belong to the message thread,
    // which deletes the editor while this thread waits. If the message thread does not come (it
    // may itself be waiting for this thread), the editor is deleted here: it is hidden and runs
    // nothing. That is the one place the thread rule gives way (a Debug build says so), because
    // such a host leaves only this or a hang. Whichever side takes the pointer first deletes it.
    struct Handover
    {
        std::atomic<juce::AudioProcessorEditor*> editor { nullptr };
        juce::WaitableEvent deleted;
    };
    auto handover = std::make_shared<Handover>();
    handover->editor = editor.release();
    const bool posted = juce::MessageManager::callAsync ([handover] {
        delete handover->editor.exchange (nullptr);
        handover->deleted.signal();
    });
    if (posted && handover->deleted.wait (kEditorDeletionWaitMs))
        return;
    if (auto* stillHere = handover->editor.exchange (nullptr))
        delete stillHere;
    else
        handover->deleted.wait (-1);
}

//==============================================================================
int QUOXAudioProcessor::getNumPrograms()
{
    return presetData.getNumPrograms();
}

void QUOXAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    if (index != 0 && index == getCurrentPreset().number)
        return;
    if (stateRestored.load()
        && juce::Time::getMillisecondCounter() - lastStateRestoreMs.load() < kProgramGuardAfterRestoreMs)
        return;
    // Before the first preparation the processor has no rate; the engine keeps its own then.
    if (getSampleRate() > 0.0)
        engine.m_settingsObject.m_iSampleRate = (int) getSampleRate();
    loadPreset (index);
}

const juce::String QUOXAudioProcessor::getProgramName (int index)
{
    if (index == kLoadedPresetProgram)
        return getCurrentPreset().name;
    return presetData.getProgramName (index);
}

void QUOXAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    {
        const juce::ScopedLock lock (presetData.listLock);
        if (index < 0 || index >= presetData.presets.size())
            return;
        presetData.presets[index]->name = newName;
    }
    editCurrentPreset ([&newName] (QUOXPresetElement& current) { current.name = newName; });
    uiUpdateFlags[0] = true;
    presetBrowserNeedsRefresh = true;
}

//==============================================================================
void QUOXAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // What the host saves and what it shows are the same values: whatever this processor changed
    // off the message thread, where the wrapper keeps a change for the end of its next audio
    // callback (which a stopped host never runs), the host hears of first. Told here and not when
    // the change is made: a host's own changes still on their way to the processor would then be
    // overtaken by older values, and a host sends those on before it saves. No load begins to
    // apply a patch from here until the state is taken, and one that has begun finishes first:
    // what the host is told is what it saves.
    const std::lock_guard<std::mutex> noLoadBegins (hostReportMutex);
    waitWhileLoadApplies();
    reportParameterValuesToHostAndWait();
    if (auto xml = createPatchXML())
        QUOXHostStateChunk::write (*xml, destData);
}

void QUOXAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    lastStateRestoreMs = juce::Time::getMillisecondCounter();
    stateRestored = true;

    const auto text = QUOXHostStateChunk::readText (data, sizeInBytes);
    juce::String reason;
    const auto root = QUOXPatchFormat::parseDocument (text, false, reason);
    if (root == nullptr)
    {
        // The sound stays as it is; the editor says why nothing was restored (an empty state is
        // no error: there was nothing to restore).
        if (text.isNotEmpty() || sizeInBytes > 8)
            setErrorState (6);
        return;
    }
    const auto version = root->getStringAttribute (QUOXPatchFormat::kVersionAttribute);
    if (! QUOXPatchFormat::isAcceptedVersion (version))
        return;

    // Program loads queued before this restore give way to it.
    ++stateRestoreCount;
    const auto current = getCurrentPreset();
    QUOXPresetElement out;
    loadPatchXML (*root, false, current, current.number, ! version.equalsIgnoreCase (QUOXPatchFormat::kVersionV200), true, &out);
}

//==============================================================================
void QUOXAudioProcessor::waitWhileLoadApplies() const
{
    const auto start = juce::Time::getMillisecondCounter();
    while (QUOXPatchLoaderGuard::isLoadRunning (patchLoadCounter.load())
           && juce::Time::getMillisecondCounter() - start < (juce::uint32) QUOXPatchLoader::kApplyLockTimeoutMs)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void QUOXAudioProcessor::reportParameterValuesToHost()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    // The value each parameter holds when it is told, never one taken earlier. The wrapper passes
    // a change told on this thread on to the host at once.
    tellListenersOfMarkedValues (hostValueReport);
}

void QUOXAudioProcessor::tellListenersOfLoadedValues()
{
    if (! loadedValueReport.isPending() || QUOXPatchLoaderGuard::isLoadRunning (patchLoadCounter.load()))
        return;
    tellListenersOfMarkedValues (loadedValueReport);
}

void QUOXAudioProcessor::tellListenersOfMarkedValues (QUOXHostValueReport& report)
{
    const auto& parameters = getParameters();
    report.take (parameters.size(), [&parameters] (int index) {
        auto* parameter = parameters[index];
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    });
}

void QUOXAudioProcessor::reportParameterValuesToHostAndWait()
{
    // A load still applying past the wait's bound: its values are not told half set.
    if (! hostValueReport.isPending() || QUOXPatchLoaderGuard::isLoadRunning (patchLoadCounter.load()))
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        reportParameterValuesToHost();
        return;
    }
    // A thread that holds the message manager's lock parks the message thread: a report posted
    // there could only come after the wait. The values then reach the host with the next block.
    if (QUOXMessageThread::ownsEditorObjects())
        return;
    // Inside a host the plug-in's message thread need not be the thread the host saves from. A
    // report that comes after the wait was given up tells nothing: it could only overtake what
    // the host or a load set since.
    struct Waiting
    {
        std::mutex telling;
        bool givenUp = false;
        juce::WaitableEvent told;
    };
    auto waiting = std::make_shared<Waiting>();
    std::weak_ptr<QUOXAudioProcessor*> anchor = weakReferenceAnchor;
    const bool posted = juce::MessageManager::callAsync ([anchor, waiting] {
        {
            const std::lock_guard<std::mutex> telling (waiting->telling);
            if (const auto alive = anchor.lock(); alive != nullptr && ! waiting->givenUp)
                (*alive)->reportParameterValuesToHost();
        }
        waiting->told.signal();
    });
    if (posted && ! waiting->told.wait (kHostReportWaitMs))
    {
        const std::lock_guard<std::mutex> telling (waiting->telling);
        waiting->givenUp = true;
    }
}

std::unique_ptr<juce::XmlElement> QUOXAudioProcessor::createPatchXML()
{
    waitWhileLoadApplies();
    // Only the root and its attributes are taken from the parameter state: the parameters are
    // written from their values below. The state's own copy would first write the values back into
    // its tree through the undo manager, which belongs to the message thread, while hosts save
    // from theirs.
    juce::ValueTree state (parameterState.state.getType());
    {
        // A state handed over and not yet installed is the newer one.
        const juce::ScopedLock lock (parameterStateSwapLock);
        state.copyPropertiesFrom (pendingParameterTree.isValid() ? pendingParameterTree : parameterState.state, nullptr);
    }
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        juce::ValueTree param (QUOXPatchFormat::kParamType);
        param.setProperty ("id", ranged->paramID, nullptr);
        param.setProperty ("text", QUOXPatchFormat::parameterText (*ranged), nullptr);
        state.appendChild (param, nullptr);
    }

    QUOXPatchFormat::writeHeader (state, getCurrentPreset());

    juce::ValueTree chunk (QUOXPatchFormat::kChunkData);
    for (int n = 0; n < (int) engine.poly.oscillatorBanks.size(); ++n)
    {
        juce::ValueTree bank ("oscBank" + juce::String (n));
        auto& oscillatorBank = getOscillatorBank (n);
        // The newest finished table: an edit handed in but not yet taken by a block (none runs
        // without an audio device) is what the user sees and must be what is saved. The bank lock
        // is the one every hand-in takes (the audio thread only tries it); a raised edit count means
        // the changed table is still being edited, and then the last finished one is written.
        const juce::ScopedLock bankLock (oscillatorBank.bankLock);
        auto changed = oscillatorBank.editCounter.load() == 0 ? oscillatorBank.getChangedWaveTable() : nullptr;
        auto pending = oscillatorBank.getPendingWaveTable();
        if (auto table = changed != nullptr ? changed : pending != nullptr ? pending : oscillatorBank.getCurrentWaveTable())
        {
            const juce::ScopedLock lock (table->tableLock);
            // Only the playing table is never changed again; the kept tree of another may predate its edits.
            if (table == oscillatorBank.getCurrentWaveTable() && table->lastWrittenTree.hasProperty ("waveTableName"))
                bank.copyPropertiesAndChildrenFrom (table->lastWrittenTree, nullptr);
            else
                table->writeToValueTree (bank, nullptr);
        }
        chunk.appendChild (bank, nullptr);
    }
    if (auto sound = getSamplerSound())
    {
        juce::ValueTree sampleTree (QUOXSampleTree::kTreeType);
        QUOXSampleTree::write (*sound, sampleTree);
        chunk.appendChild (sampleTree, nullptr);
    }

    auto& settings = engine.m_settingsObject;
    // The audio thread copies finished edits into these records at the end of a block; the callback
    // lock keeps this read from meeting a copy half done. A patch load or the init patch rewrites
    // them outside any block, under each record's own editLock, which the read takes as well. Under
    // the locks the records are only copied (without allocating, into records made beforehand): the
    // trees are built after them, so the audio thread never waits for a save to build them.
    std::array<std::unique_ptr<CQUOXMSEGData>, 8> patterns;
    for (auto& pattern : patterns)
        pattern = std::make_unique<CQUOXMSEGData>();
    auto arpPattern = std::make_unique<CQUOXARPData>();
    {
        const juce::ScopedLock lock (getCallbackLock());
        // Under this lock no block runs. Finished editor edits come over first, as a block would
        // take them (an edit still in progress keeps its own lock and stays for a later save);
        // each played record is written and read under its own lock, which a load rewriting it holds.
        const bool takeOver = patternEditedInEditor.exchange (false);
        auto copy = [takeOver] (auto& to, auto& played, auto& edited) {
            const juce::ScopedLock reading (played.editLock);
            if (takeOver)
                CQUOXPatternHandover::takeOver (played, edited);
            to.copyDataFrom (played);
        };
        for (int n = 0; n < 5; ++n)
            copy (*patterns[(size_t) n], settings.m_MSEGData[n], settings.m_MSEGData_changed[n]);
        for (int n = 0; n < 3; ++n)
            copy (*patterns[(size_t) n + 5], settings.m_StepSeqData[n], settings.m_StepSeqData_changed[n]);
        copy (*arpPattern, settings.m_ARPData, settings.m_ARPData_changed);
    }
    for (int n = 0; n < 5; ++n)
    {
        juce::ValueTree mseg ("msegData" + juce::String (n));
        patterns[(size_t) n]->writeToValueTree (mseg, true);
        chunk.appendChild (mseg, nullptr);
    }
    for (int n = 0; n < 3; ++n)
    {
        juce::ValueTree pattern ("stepSeqData" + juce::String (n));
        patterns[(size_t) n + 5]->writeToValueTree (pattern, false);
        chunk.appendChild (pattern, nullptr);
    }
    juce::ValueTree arp (CQUOXARPData::kTreeType);
    arpPattern->writeToValueTree (arp);
    chunk.appendChild (arp, nullptr);
    for (int n = 1; n <= CQUOXXperience::kNumFXBuses; ++n)
    {
        juce::ValueTree bus ("fxBusData" + juce::String (n));
        engine.fxBuses[(size_t) n - 1]->writeFxSequence (bus, nullptr);
        chunk.appendChild (bus, nullptr);
    }
    state.appendChild (chunk, nullptr);
    return state.createXml();
}

bool QUOXAudioProcessor::savePatchXMLFile (const juce::File& file)
{
    const auto xml = createPatchXML();
    juce::String errorText;
    // The old file is replaced only once the new one is complete on disk.
    if (xml == nullptr || ! QUOXSafeFileWriter::writeText (file, QUOXPatchFormat::documentText (*xml), errorText))
    {
        // The writer's text is a path (the file's or its temporary's), ": " and the reason.
        const auto reason = xml == nullptr ? juce::String ("the patch could not be put together")
                                           : errorText.fromLastOccurrenceOf (": ", false, false);
        setErrorState (5, file, reason);
        return false;
    }
    clearErrorState ({ 5 });
    return true;
}

bool QUOXAudioProcessor::loadPatchFile (const juce::String& text, bool headerOnly, const QUOXPresetElement& element, int index,
                                        QUOXPresetElement* out)
{
    juce::String reason;
    const auto root = QUOXPatchFormat::parseDocument (text, headerOnly, reason);
    if (root == nullptr)
    {
        setErrorState (6);
        loadPresetFailed = true;
        return false;
    }
    if (! loadPatchXML (*root, headerOnly, element, index, true, false, out))
        loadPresetFailed = true;
    return true;
}

bool QUOXAudioProcessor::loadPatchXML (const juce::XmlElement& root, bool headerOnly, const QUOXPresetElement& element, int index,
                                       bool paramsAsText, bool synchronous, QUOXPresetElement* out)
{
    const auto version = root.getStringAttribute (QUOXPatchFormat::kVersionAttribute);
    if (! QUOXPatchFormat::isAcceptedVersion (version))
    {
        setErrorState (7);
        return false;
    }
    QUOXPresetElement patchElement = element;
    patchElement.version = version;
    if (out != nullptr)
        *out = patchElement;
    if (! root.getTagName().equalsIgnoreCase (QUOXPatchFormat::kRootType))
        return false;

    if (headerOnly)
    {
        if (out != nullptr)
            QUOXPatchFormat::readHeader (root, *out);
        return true;
    }

    auto tree = QUOXPatchFormat::toValueTree (root);
    if (synchronous)
        return QUOXPatchLoader::loadPatchData (this, tree, paramsAsText, patchElement, index, false, false)
               == QUOXPatchLoader::Result::completed;

    ++loaderStarts;
    loaderThreads.start ([this, tree, paramsAsText, patchElement, index, restores = stateRestoreCount.load()] {
        QUOXPatchLoader::loadPatchData (this, tree, paramsAsText, patchElement, index, true, false, restores);
    });
    return true;
}

void QUOXAudioProcessor::loadPreset (int programIndex)
{
    if (programIndex > kHighestProgramIndex || programIndex < 0)
        return;
    QUOXPresetElement target;
    if (! presetData.copyPreset (programIndex, target))
        return;
    const auto current = getCurrentPreset();

    currentProgram = programIndex;
    // The voices release and the output ramps down while the loader gets ready; the loader fades
    // the new sound in. The audio thread releases them at its next block: this thread neither
    // touches the voices nor waits for the block that plays them.
    engine.poly.requestReleaseAllVoices();
    engineSuspend.startFadeOut();
    const int startsBefore = loaderStarts.load();

    if (target.isInit)
    {
        ++loaderStarts;
        loaderThreads.start ([this, current, programIndex, restores = stateRestoreCount.load()] {
            QUOXPatchLoader::loadPatchData (this, {}, false, current, programIndex, true, true, restores);
        });
    }
    else
    {
        const juce::File file (target.presetID);
        // A file that is too large or not UTF-8 text is no patch: it reads as empty, unparseable.
        // So is a pipe or device put in a listed file's place: it is never waited on.
        juce::String text;
        juce::MemoryBlock bytes;
        if (QUOXRegularFileInputStream::readWholeFile (file, QUOXPatchFormat::kMaxDocumentBytes, bytes)
            && juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
            text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        QUOXPresetElement out = current;
        if (! loadPatchFile (text, false, current, programIndex, &out))
        {
            // Off the message thread (the program-change worker, a host's thread) the rescan
            // follows on the timer, never while an open browser paints the index.
            rescanPresets();
            setCurrentProgram (0);
        }
    }
    // A refused file starts no loader: the old sound comes back rather than staying faded out.
    if (loaderStarts.load() == startsBefore)
        engineSuspend.startFadeIn();
    presetChanged = true;
    requestAllUIUpdates();
}

void QUOXAudioProcessor::initialisePatch()
{
    QUOXInitPatch::apply (*this);
}

//==============================================================================
juce::String QUOXAudioProcessor::buildVersionText()
{
    return buildVersionText (quoxcpu::chosenKernelSetName());
}

juce::String QUOXAudioProcessor::buildVersionText (const juce::String& kernelSet)
{
    const auto type = juce::PluginHostType::getPluginLoadedAs();
    const juce::String wrapper = type == juce::AudioProcessor::wrapperType_Standalone ? "Standalone"
                                 : type == juce::AudioProcessor::wrapperType_VST3     ? "VST3"
                                                                                      : "undefined";
    return "v" + juce::String (JucePlugin_VersionString) + " " + wrapper + " Linux64 " + kernelSet;
}

void QUOXAudioProcessor::setParameterText (const juce::String& parameterID, const juce::String& text, bool silent)
{
    auto* parameter = parameterState.getParameter (parameterID);
    if (parameter == nullptr)
        return;
    const float normalised = parameter->getValueForText (text);
    if (silent)
        parameter->setValue (normalised);
    else
        parameter->setValueNotifyingHost (normalised);
}

void QUOXAudioProcessor::requestFullUIUpdate()
{
    uiUpdateFlags[0] = true;
    uiUpdateFlags[1] = true;
    uiUpdateFlags[2] = false;
    uiUpdateFlags[3] = false;
    uiUpdateParameter[0] = -1;
    uiUpdateParameter[1] = -1;
}

void QUOXAudioProcessor::requestAllUIUpdates()
{
    for (auto& flag : uiUpdateFlags)
        flag = true;
    uiUpdateParameter[0] = -1;
    uiUpdateParameter[1] = -1;
}

void QUOXAudioProcessor::timerCallback()
{
    if (midiCCMap.takeLearntFlag())
        writeSettingsToFileAsync();
    // A pending write merges the file anyway, and takes over what it holds then.
    if (initCompleted.load() && pendingSettingsWrites.load() == 0)
        takeOverSharedSettingsIfChanged();
    takeOverHandOversWhenIdle();
    if (presetRescanPending.exchange (false))
        rescanPresetsInBackground();
}

bool QUOXAudioProcessor::takeOverHandOversWhenIdle()
{
    const auto idle = [this] {
        return ! processBlockCalled.load()
               || (juce::uint32) QUOXVUMeterSource::nowMs() - lastAudioBlockMs.load (std::memory_order_relaxed) > kIdleHandOverMs;
    };
    if (! idle())
        return false;
    // Held by a running block (the host's wrapper takes it around every callback) or a load's
    // handshake: then this is not the moment, and the message thread never waits for it.
    const juce::ScopedTryLock lock (getCallbackLock());
    if (! lock.isLocked() || ! idle() || engineSuspend.isSuspended() || engine.prepareBusy.load())
        return false;
    engine.takeOverWhileIdle();
    return true;
}

void QUOXAudioProcessor::setWavetableFrequencyMode (int mode)
{
    if (engine.m_settingsObject.m_iWavetableFrequencyMode.exchange (mode) == mode)
        return;
    for (auto& bank : engine.poly.oscillatorBanks)
        bank->rebuildForFrequencyMode();
}

//==============================================================================
void QUOXAudioProcessor::rescanPresets()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        presetRescanPending = true;
        return;
    }
    supersedePresetScan();
    presetData.rescanPresets (presetRootFolder);
}

void QUOXAudioProcessor::supersedePresetScan()
{
    workerService.cancelJobsOf (&presetScanJobs, false);
    ++presetScanNumber;
    presetScanProgress.reset();
}

int QUOXAudioProcessor::getNumPresetFilesScanned() const noexcept
{
    return presetScanProgress != nullptr ? presetScanProgress->load (std::memory_order_relaxed) : 0;
}

void QUOXAudioProcessor::rescanPresetsInBackground (std::function<void()> onInstalled)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    supersedePresetScan();
    const auto number = presetScanNumber;
    auto progress = std::make_shared<std::atomic<int>> (0);
    presetScanProgress = progress;
    auto result = std::make_shared<std::unique_ptr<QUOXPresetData::ScanResult>>();
    // The job works on its own copies; the completion runs only while the worker service lives,
    // which the destructor shuts down before anything else goes.
    workerService.submit (
        &presetScanJobs,
        [result, progress, folder = presetRootFolder] (QUOXWorkerService::Job& job) {
            *result = QUOXPresetData::scanPresetFolders (folder, [&job] { return job.shouldExit(); }, progress.get());
        },
        [this, result, number, onInstalled = std::move (onInstalled)] (QUOXWorkerService::Outcome outcome, const juce::String&) {
            if (number != presetScanNumber)
                return;
            presetScanProgress.reset();
            if (outcome == QUOXWorkerService::Outcome::succeeded && *result != nullptr && (*result)->complete)
            {
                {
                    const juce::ScopedLock lock (presetLock);
                    presetData.installScan (**result);
                }
                if (onInstalled != nullptr)
                    onInstalled();
            }
            // The old list goes here, on the message thread, not in whichever thread drops the last copy.
            result->reset();
            presetBrowserNeedsRefresh = true;
            uiUpdateFlags[0] = true;
        });
}

QUOXPresetElement QUOXAudioProcessor::getCurrentPreset() const
{
    const juce::ScopedLock lock (presetLock);
    return presetData.currentPreset;
}

void QUOXAudioProcessor::editCurrentPreset (const std::function<void (QUOXPresetElement&)>& edit)
{
    const juce::ScopedLock lock (presetLock);
    edit (presetData.currentPreset);
}

void QUOXAudioProcessor::resetUndoHistory()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        undoManager.clearUndoHistory();
        undoManager.beginNewTransaction();
        return;
    }
    std::weak_ptr<QUOXAudioProcessor*> anchor = weakReferenceAnchor;
    juce::MessageManager::callAsync ([anchor] {
        if (const auto alive = anchor.lock())
            (*alive)->resetUndoHistory();
    });
}

void QUOXAudioProcessor::replaceParameterState (juce::ValueTree newState, bool tellListeners)
{
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    {
        const juce::ScopedLock lock (parameterStateSwapLock);
        // The values apply here and now: the audio thread, the host and a save see the new state
        // at once, whichever thread restores it.
        QUOXPatchFormat::applyParamValues (newState, parameterState, tellListeners);
        if (onMessageThread)
        {
            pendingParameterTree = {};
            installParameterTree (newState);
        }
        else
        {
            // Re-linking the parameter state to a tree writes into it through the undo manager,
            // which the message thread's timer uses meanwhile: only the message thread may do it.
            pendingParameterTree = newState;
        }
    }
    if (onMessageThread)
    {
        resetUndoHistory();
        return;
    }
    std::weak_ptr<QUOXAudioProcessor*> anchor = weakReferenceAnchor;
    juce::MessageManager::callAsync ([anchor] {
        if (const auto alive = anchor.lock())
            (*alive)->installPendingParameterTree();
    });
}

bool QUOXAudioProcessor::installPendingParameterTree()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    {
        const juce::ScopedLock lock (parameterStateSwapLock);
        if (! pendingParameterTree.isValid())
            return false;
        installParameterTree (std::exchange (pendingParameterTree, {}));
    }
    resetUndoHistory();
    return true;
}

void QUOXAudioProcessor::installParameterTree (juce::ValueTree tree)
{
    // The tree takes the values the parameters hold now (the state's, or automation that came
    // after it): re-linking then changes no parameter and writes nothing back into the tree.
    QUOXPatchFormat::takeCurrentParamValues (tree, parameterState);
    // The assignment re-links every parameter to its child of the new tree, under the parameter
    // state's own lock.
    parameterState.state = tree;
}

void QUOXAudioProcessor::setErrorState (int number)
{
    errorState = number;
    showErrorState = true;
}

void QUOXAudioProcessor::setErrorState (int number, const juce::File& file, const juce::String& reason)
{
    {
        const juce::ScopedLock lock (errorDetailLock);
        errorDetail = { number, file, reason };
    }
    setErrorState (number);
}

QUOXAudioProcessor::ErrorDetail QUOXAudioProcessor::getErrorDetail() const
{
    const juce::ScopedLock lock (errorDetailLock);
    return errorDetail;
}

void QUOXAudioProcessor::clearErrorState (std::initializer_list<int> causes)
{
    const int shown = errorState.load();
    if (! showErrorState.load() || std::find (causes.begin(), causes.end(), shown) == causes.end())
        return;
    showErrorState = false;
    // Another error raised meanwhile stays shown.
    if (errorState.load() != shown)
        showErrorState = true;
}

//==============================================================================
juce::StringArray QUOXAudioProcessor::getParameterIDs() const
{
    return QUOXMidiCCMap::getParameterIDs (*this);
}

void QUOXAudioProcessor::copySettingsInto (QUOXSettingsFile& settings) const
{
    settings.presetRootFolder = presetRootFolder;
    settings.wavetableRootFolder = wavetableRootFolder;
    settings.wavRootFolder = wavRootFolder;
    // A size never stored yet is the design size.
    settings.pluginWidth = pluginHeight > 0 ? pluginWidth : pluginDefaultWidth;
    settings.pluginHeight = pluginHeight > 0 ? pluginHeight : pluginDefaultHeight;
    settings.skinIndex = skinIndex;
    settings.uiFontSize = uiFontSize;
    settings.wavetableFrequencyMode = engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    settings.disableOpenGLGFX = disableOpenGLGFX;
    settings.mpeMode = mpeMode;
    settings.pitchBendRange = engine.m_settingsObject.m_iBendRange.load();
    // The skins hold the browser's sort column and direction, one pair each.
    for (int s = 0; s < lookAndFeels.size() && s < QUOXSettingsFile::kNumSkins; ++s)
    {
        settings.presetBrowserSortColumn[(size_t) s] = lookAndFeels[s]->presetBrowserSortColumn;
        settings.presetBrowserSortForward[(size_t) s] = lookAndFeels[s]->presetBrowserSortForward;
    }
    settings.togglePerspectiveDisplay = togglePerspectiveDisplay;
    settings.wtEditorDrawMode = wtEditorDrawMode;
    settings.wtEditorGridMode = wtEditorGridMode;
    settings.wtEditorBinMode = wtEditorBinMode;
    settings.wtEditorBinEditMode = wtEditorBinEditMode;
    settings.midiCCMapping = midiCCMap.getAll();
    presetData.storeData (settings);
}

void QUOXAudioProcessor::takeSettingsFrom (const QUOXSettingsFile& settings)
{
    presetRootFolder = settings.presetRootFolder;
    wavetableRootFolder = settings.wavetableRootFolder;
    wavRootFolder = settings.wavRootFolder;
    pluginWidth = settings.pluginWidth;
    pluginHeight = settings.pluginHeight;
    skinIndex = juce::jlimit (0, QUOXSettingsFile::kNumSkins - 1, settings.skinIndex);
    if (settings.uiFontSizeRead)
    {
        uiFontSize = settings.uiFontSize;
        applyFontSizeToSkins (uiFontSize);
    }
    for (int s = 0; s < QUOXSettingsFile::kNumSkins; ++s)
        applyPresetBrowserSortToSkin (s, settings.presetBrowserSortColumn[(size_t) s], settings.presetBrowserSortForward[(size_t) s]);
    if (settings.wavetableFrequencyModeRead)
        setWavetableFrequencyMode (settings.wavetableFrequencyMode);
    disableOpenGLGFX = settings.disableOpenGLGFX;
    mpeMode = settings.mpeMode;
    engine.m_settingsObject.m_iMPEMode = mpeMode;
    if (settings.pitchBendRangeRead)
        engine.m_settingsObject.m_iBendRange = settings.pitchBendRange;
    togglePerspectiveDisplay = settings.togglePerspectiveDisplay;
    wtEditorDrawMode = settings.wtEditorDrawMode;
    wtEditorGridMode = settings.wtEditorGridMode;
    wtEditorBinMode = settings.wtEditorBinMode;
    wtEditorBinEditMode = settings.wtEditorBinEditMode;
    midiCCMap.setAll (settings.midiCCMapping);
    presetData.applyStoredData (settings);
}

bool QUOXAudioProcessor::readSettingsFromFile()
{
    return readSettingsMerged (true);
}

bool QUOXAudioProcessor::readPresetSettingsFromFile()
{
    return readSettingsMerged (false);
}

bool QUOXAudioProcessor::readSettingsMerged (bool wholeFile)
{
    // A delayed write still pending holds newer values than the file: it is made first.
    if (pendingSettingsWrites.load() > 0 && juce::MessageManager::existsAndIsCurrentThread())
        writeSettingsToFile();

    const juce::ScopedLock sl (settingsSyncLock);
    // Every value starts as it stands, so a key the file lacks leaves its setting unchanged; and
    // what this instance changed and has not written yet stays.
    QUOXSettingsFile mine, merged;
    copySettingsInto (mine);
    const auto ids = getParameterIDs();
    const auto status = settingsSync->read (QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder()), mine, ids, merged);
    if (status == QUOXSettingsFile::ReadStatus::notParseable)
        setErrorState (QUOXSettingsFile::errorStateFor (status));
    if (status != QUOXSettingsFile::ReadStatus::ok)
        return false;
    if (wholeFile)
    {
        clearErrorState ({ 13 });
        merged.midiCCMapping = QUOXSettingsMerge::controllersToTakeOver (merged, mine);
        takeSettingsFrom (merged);
    }
    else
    {
        takeSharedSettingsFrom (mine, merged);
    }
    QUOXSettingsFile now;
    copySettingsInto (now);
    settingsSync->settle (mine, now, ids);
    return true;
}

bool QUOXAudioProcessor::takeOverSharedSettingsIfChanged()
{
    {
        const juce::ScopedLock sl (settingsSyncLock);
        if (! settingsSync->fileChangedSinceSync (QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder())))
            return false;
    }
    // Outside a scan the browser's lists and trees follow by themselves.
    const juce::ScopedLock lock (presetLock);
    if (! readPresetSettingsFromFile())
        return false;
    presetData.applyPresetFilters();
    presetBrowserNeedsRefresh = true;
    return true;
}

void QUOXAudioProcessor::takeSharedSettingsFrom (const QUOXSettingsFile& mine, const QUOXSettingsFile& merged)
{
    if (! QUOXSettingsMerge::samePresetData (mine, merged))
        presetData.applyStoredData (merged);
    // Entry by entry: a controller learnt on the audio thread meanwhile is not overwritten by
    // the copy taken before the merge.
    const auto controllers = QUOXSettingsMerge::controllersToTakeOver (merged, mine);
    for (int c = 0; c < (int) controllers.size(); ++c)
        if (controllers[(size_t) c] != mine.midiCCMapping[(size_t) c])
            midiCCMap.setEntry (c, controllers[(size_t) c]);
}

bool QUOXAudioProcessor::writeSettingsToFile()
{
    const juce::ScopedLock sl (settingsSyncLock);
    QUOXSettingsFile mine, merged;
    copySettingsInto (mine);
    juce::String errorText;
    if (! settingsSync->write (QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder()), mine, getParameterIDs(), errorText, merged))
    {
        setErrorState (QUOXSettingsFile::kWriteErrorState);
        return false;
    }
    clearErrorState ({ 12 });
    // What the other instances changed meanwhile shows here too; the rest of their settings (skin,
    // size, folders) stays in the file until this instance next reads it whole.
    takeSharedSettingsFrom (mine, merged);
    QUOXSettingsFile now;
    copySettingsInto (now);
    settingsSync->setBase (now);
    return true;
}

void QUOXAudioProcessor::writeSettingsToFileAsync()
{
    // Requests within the delay make one write, which holds the latest values.
    ++pendingSettingsWrites;
    if (weakReferenceAnchor != nullptr && ! settingsWriteCall.isTimerRunning())
        settingsWriteCall.startTimer (kSettingsWriteDelayMs);
}

//==============================================================================
void QUOXAudioProcessor::initLookAndFeels()
{
    // Plain framework widgets resolve their fonts through the default look-and-feel; the module's
    // shared one maps the skins' font names to the embedded faces.
    sharedDefaultLookAndFeel = std::make_unique<QUOXSharedDefaultLookAndFeel>();
    for (int i = 0; i < QUOXSkinConstruction::kNumSkins; ++i)
        lookAndFeels.add (QUOXSkinConstruction::createSkin (i).release());
}

QUOXLookAndFeel& QUOXAudioProcessor::getCurrentLookAndFeel() const
{
    return *lookAndFeels.getUnchecked (juce::jlimit (0, lookAndFeels.size() - 1, skinIndex));
}

void QUOXAudioProcessor::runOnMessageThreadForSkins (std::function<void()> f)
{
    // While the constructor runs no editor can see the skins yet, whatever the thread.
    if (! initCompleted.load() || juce::MessageManager::existsAndIsCurrentThread())
    {
        f();
        return;
    }
    std::weak_ptr<QUOXAudioProcessor*> anchor = weakReferenceAnchor;
    juce::MessageManager::callAsync ([anchor, f = std::move (f)] {
        if (anchor.lock() != nullptr)
            f();
    });
}

void QUOXAudioProcessor::applyFontSizeToSkins (int fontSize)
{
    runOnMessageThreadForSkins ([this, fontSize] {
        for (auto* skin : lookAndFeels)
            skin->applyFontSize (fontSize);
    });
}

void QUOXAudioProcessor::applyPresetBrowserSortToSkin (int skin, int column, bool forward)
{
    if (skin < 0 || skin >= lookAndFeels.size())
        return;
    runOnMessageThreadForSkins ([this, skin, column, forward] {
        lookAndFeels[skin]->presetBrowserSortColumn = column;
        lookAndFeels[skin]->presetBrowserSortForward = forward;
    });
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QUOXAudioProcessor();
}

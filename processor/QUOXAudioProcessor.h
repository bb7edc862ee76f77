#pragma once

#include "engine/parameters/ModDestinationRange.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "processor/QUOXEngineSuspend.h"
#include "processor/QUOXHostValueReport.h"
#include "processor/QUOXKeyboardKeys.h"
#include "processor/QUOXMidiCCMap.h"
#include "processor/QUOXMidiWheelValue.h"
#include "processor/QUOXParameterSliderList.h"
#include "processor/QUOXPatchLoaderThreads.h"
#include "processor/QUOXPresetData.h"
#include "processor/QUOXSampleTree.h"
#include "processor/QUOXVUMeterSource.h"
#include "processor/QUOXWheelEventQueue.h"
#include "processor/QUOXWorkerService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

class CQUOXParamState;
class QUOXAudioProcessorEditor;
class QUOXLookAndFeel;
class QUOXSettingsFile;
class QUOXSettingsSync;
class QUOXSharedDefaultLookAndFeel;

class QUOXAudioProcessor : public juce::AudioProcessor,
                           private juce::Timer
{
public:
    static constexpr int kNumModDestinationRecords = 220;
    static constexpr int kNumHostParameters = 755;
    // Program indexes above this are never loaded; 9999 names the loaded preset.
    static constexpr int kHighestProgramIndex = 9000;
    static constexpr int kLoadedPresetProgram = 9999;
    // Hosts that select a program right after restoring a state must not overwrite the restored sound.
    static constexpr juce::uint32 kProgramGuardAfterRestoreMs = 400;
    static constexpr int kPreparePollMs = 50;
    static constexpr int kPrepareMaxPolls = 101;

    QUOXAudioProcessor();
    ~QUOXAudioProcessor() override;

    const juce::String getName() const override { return "Quillmoth2"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    // Schedules the editor built ahead of time (plug-in only), 800 ms later on the message thread.
    // It is built only where a display is available (cachedEditorDisplayCheck), while no editor is
    // open or cached, and it is only ever created, handed out and deleted on the message thread.
    // The contract with the editor: a cached editor is hidden (no peer, never painted) and the
    // processor calls nothing on it until createEditor hands it out; the editor runs its timers
    // only while it is showing (starting them when visibilityChanged or parentHierarchyChanged finds
    // isShowing() true, stopping them when it turns false), so a cached editor costs nothing.
    void createCachedQUOXEditorDelayed();
    static constexpr int kCachedEditorDelayMs = 800;
    static constexpr int kSettingsWriteDelayMs = 50;
    // The editor built ahead of time, if any (message thread).
    const juce::AudioProcessorEditor* getCachedEditor() const noexcept { return cachedEditor.get(); }
    // True where editor windows can be shown: on Linux, when the X display opened. Tests replace it.
    static bool isDisplayAvailable();
    std::function<bool()> cachedEditorDisplayCheck = &QUOXAudioProcessor::isDisplayAvailable;

    // Host programs: the Init preset, then the preset files of the index.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Host state: the patch document in the framework's binary form.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override { getStateInformation (destData); }
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override { setStateInformation (data, sizeInBytes); }

    // Patch documents and files.
    std::unique_ptr<juce::XmlElement> createPatchXML();
    // Replaces the file only once the new document is complete; false (error state 5) when it
    // could not be written, the old file then stays as it was.
    bool savePatchXMLFile (const juce::File& file);
    // Parses patch text; false (error state 6) when it is no acceptable XML document. Otherwise the
    // result of loadPatchXML.
    bool loadPatchFile (const juce::String& text, bool headerOnly, const QUOXPresetElement& element, int index, QUOXPresetElement* out);
    // Checks a parsed document and reads its header or has the loader apply it (synchronously, or
    // on a loader thread). False when the document was refused (error state 7, or a foreign root).
    bool loadPatchXML (const juce::XmlElement& root, bool headerOnly, const QUOXPresetElement& element, int index,
                       bool paramsAsText, bool synchronous, QUOXPresetElement* out);
    // Loads the preset at a position of the preset list.
    void loadPreset (int programIndex);
    void initialisePatch();

    // "v3.2.0 VST3 Linux64 AVX2": what the editor's version label shows, ending in the kernel set
    // chosen at start (the compile flags say only the SSE2 baseline).
    static juce::String buildVersionText();
    static juce::String buildVersionText (const juce::String& kernelSet);

    // Sets a parameter from its text form; an unknown id changes nothing.
    void setParameterText (const juce::String& parameterID, const juce::String& text, bool silent);

    // Asks the editor to refresh every control; safe from any thread.
    void requestFullUIUpdate();
    // Every refresh flag raised, every destination repainted.
    void requestAllUIUpdates();

    void setErrorState (int number);
    // An error about a file, with the system's reason: the status line names both while this
    // error is the one shown. Not for the audio thread.
    void setErrorState (int number, const juce::File& file, const juce::String& reason);
    struct ErrorDetail
    {
        int number = 0;
        juce::File file;
        juce::String reason;
    };
    ErrorDetail getErrorDetail() const;
    // Lowers the error status when the error shown is one of these causes: a later good settings
    // write, save or load means the advice shown no longer holds.
    void clearErrorState (std::initializer_list<int> causes);

    // The sampler's sample. setSamplerSound hands a complete sound (null: no sample) to the
    // synthesiser sound, which the audio thread takes over at the end of its next block, and keeps
    // what a save writes of it; getSamplerSound gives that (null: no sample). Not for the audio thread.
    void setSamplerSound (std::unique_ptr<QUOXSamplerSound> sound);
    std::shared_ptr<const QUOXSamplerSound> getSamplerSound() const { return std::atomic_load (&savedSamplerSound); }

    // The sampler editor's road (message thread). The editor changes a copy of its own and hands
    // it back as a new sound: no sound the audio thread may read is ever changed, resized or freed
    // there, and the audio thread never copies sample data.
    // A copy of the sample to edit (null without a sample): editedData and the edited loop hold
    // what plays now, and the zero crossings are built.
    std::unique_ptr<QUOXSamplerSound> copySamplerSoundForEditing() const;
    // Makes the copy's editedData and edited loop the sample that plays and that a save writes; the
    // copy stays the editor's. A loop outside the data keeps its flag with both points at 0, as a
    // patch read does. An editor that passes the patchLoadCounter it read when it took its copy has
    // the edit refused (false) when a patch load came in between: the edit belongs to the old patch.
    bool publishEditedSamplerSound (const QUOXSamplerSound& edited, int patchLoadCountAtCopy = kAnyPatchLoad);
    // A new loop (points inclusive) for the sample that plays and for the saved patch. False, and
    // nothing changes, without a sample, for a loop outside it, or after a patch load as above.
    bool setSamplerLoop (bool hasLoop, int loopStart, int loopEnd, int patchLoadCountAtCopy = kAnyPatchLoad);
    static constexpr int kAnyPatchLoad = -1;

    // Oscillator bank 0 to 3 (A to D) of the engine.
    CQUOXOscillatorBank& getOscillatorBank (int bank) const { return *engine.poly.oscillatorBanks[(size_t) juce::jlimit (0, 3, bank)]; }
    // Under the callback lock: clears the four banks' soft-fade flags and raises the suspend flag.
    void suspendEngine();
    // The loader's worker: prepares the engine that the first block after a bypass left held, then
    // lowers the hold and fades the sound in.
    void prepareAfterBypass();

    // Settings file in the data folder. A read while a delayed write is still pending writes first,
    // so that what the user changed meanwhile is never replaced by the file's older values.
    bool readSettingsFromFile();
    bool writeSettingsToFile();
    void writeSettingsToFileAsync();
    // Only the favourites, stars, program-change banks and controller map of the settings file:
    // what a preset scan takes back from it, and what is taken over whenever another instance
    // sharing the file has changed it.
    bool readPresetSettingsFromFile();
    // Message thread (the timer does it): takes over another instance's changes of the settings
    // file when the file changed since this instance last read or wrote it. True when it read.
    bool takeOverSharedSettingsIfChanged();

    // Rebuilds the preset index from the preset folder, on the message thread only: there at once,
    // asked from any other thread on the processor's next timer tick (in the background then).
    void rescanPresets();
    // Message thread: walks the preset folder on the worker service and installs the new index on
    // the message thread, then runs onInstalled (a completion that holds a component checks it
    // through a SafePointer). A later scan, background or not, supersedes one still running: the
    // earlier one is stopped and its result never installed. A stopped or failed scan leaves the
    // index as it was.
    void rescanPresetsInBackground (std::function<void()> onInstalled = {});
    // Message thread: whether a background scan runs, and how many patch files it has met so far.
    bool isScanningPresets() const noexcept { return presetScanProgress != nullptr; }
    int getNumPresetFilesScanned() const noexcept;

    // The loaded preset's record, which loader threads set: a copy taken under presetLock, and a
    // change applied under it. Nothing reads or writes presetData.currentPreset otherwise.
    QUOXPresetElement getCurrentPreset() const;
    void editCurrentPreset (const std::function<void (QUOXPresetElement&)>& edit);

    // The undo manager is the message thread's: a load on another thread posts its fresh start
    // there, a load on the message thread makes it at once.
    void resetUndoHistory();
    // The parameter tree and its undo manager belong to the message thread alone (the parameter
    // state's own timer writes into them there). The parameters take the new state's values at
    // once, on the calling thread, through their atomics; the tree itself is installed on the
    // message thread: at once when called there, otherwise posted. A later state replaces one
    // still waiting, so the last one handed over is the one installed. What createPatchXML copies
    // is never a state half swapped in.
    void replaceParameterState (juce::ValueTree newState, bool tellListeners = true);
    // Message thread: installs a tree handed over from another thread, if one is waiting; false
    // when none was.
    bool installPendingParameterTree();
    // Host state restores begun so far; a threaded load queued before the latest one gives way.
    std::atomic<int> stateRestoreCount { 0 };

    // The parameters this processor changed off the message thread, which the host still has to
    // hear of there: a load applying a patch on another thread marks them all, a mapped MIDI
    // controller its parameter. A host save tells the host their values first (see
    // getStateInformation).
    QUOXHostValueReport hostValueReport;
    static_assert (QUOXHostValueReport::kMaxParameters >= kNumHostParameters);
    // The parameters a loader thread set without telling their listeners, the host's wrapper
    // among them: the next audio block tells them (tellListenersOfLoadedValues). A wrapper passes
    // such a change on to the host only with an audio callback anyway, and a listener called from
    // a loader thread can be one the host is taking away at that moment (a wrapper's controller
    // ending while its instance finishes a program change), which the audio thread never is.
    QUOXHostValueReport loadedValueReport;
    // Audio thread, while no load applies: tells the listeners of the parameters above.
    void tellListenersOfLoadedValues();
    // Clears the report's marks and tells every marked parameter's listeners its current value.
    void tellListenersOfMarkedValues (QUOXHostValueReport& report);
    // Held by a host's save from before it tells the host until it has taken the state, and by a
    // load for the moment it starts applying a patch: a save never tells nor takes values a load
    // has half applied, and what it tells the host is what it saves.
    std::mutex hostReportMutex;
    // How long a host's save waits for the message thread to tell the host.
    static constexpr int kHostReportWaitMs = 1000;

    std::unordered_multimap<int, juce::String> parameterIDByModDestination;
    std::unordered_map<juce::String, int> modDestinationByParameterID;
    std::array<ModDestinationRange, kNumModDestinationRecords> modDestinationRanges {};

    juce::UndoManager undoManager { 3000, 30 };
    juce::AudioProcessorValueTreeState parameterState;

    std::shared_ptr<CQUOXParamState> m_paramState;
    CQUOXXperience engine;

    // The preset index; presetLock guards its currentPreset (see getCurrentPreset).
    QUOXPresetData presetData;
    juce::CriticalSection presetLock;
    std::atomic<int> currentProgram { 0 };
    juce::String presetRootFolder, wavetableRootFolder, wavRootFolder;
    bool disableOpenGLGFX = false;
    int pluginWidth = 0, pluginHeight = 0;
    int skinIndex = 3;
    int uiFontSize = 0;
    int mpeMode = 0;
    // Editor settings kept in the settings file: the perspective view of each bank's wavetable
    // display, the wavetable editor's draw, grid, bin and bin-edit modes (item indexes of its mode
    // lists). The preset table's sort column and direction live in each skin (lookAndFeels).
    std::array<bool, 4> togglePerspectiveDisplay {};
    int wtEditorDrawMode = 0;
    int wtEditorGridMode = 0;
    int wtEditorBinMode = 0;
    int wtEditorBinEditMode = 0;
    const int pluginDefaultWidth = 1420, pluginDefaultHeight = 820;
    const double pluginSizeRatio = 1.7317073170731707;

    std::atomic<bool> uiUpdateFlags[4] { { true }, { true }, { true }, { true } };
    std::atomic<int> uiUpdateParameter[2] { { -1 }, { -1 } };
    std::atomic<bool> initCompleted { false };
    std::atomic<bool> processBlockCalled { false };
    std::atomic<bool> wasBypassed { false };
    std::atomic<bool> cachedEditorScheduled { false };
    // Odd while a load applies a patch, +2 per applied load; see QUOXPatchLoaderGuard.
    std::atomic<int> patchLoadCounter { 0 };
    std::atomic<bool> presetBrowserNeedsRefresh { false };
    std::atomic<bool> presetRescanRequested { false };
    std::atomic<int> midiBank { 0 };
    std::atomic<bool> showErrorState { false };
    std::atomic<int> errorState { 0 };
    juce::CriticalSection errorDetailLock;
    ErrorDetail errorDetail;
    std::atomic<bool> presetChanged { false };
    std::atomic<bool> loadPresetFailed { false };
    std::atomic<juce::uint32> lastStateRestoreMs { 0 };
    std::atomic<bool> stateRestored { false };

    QUOXMidiCCMap midiCCMap;
    QUOXVUMeterSource vuMeterSource;

    //=======================================================================    // What the editor reaches of the processor. Nothing here is called on a hidden editor, and the
    // audio thread never touches an editor component: notes and wheels pass through these members.

    // Every bound parameter slider (message thread only): the editor's constructor empties it,
    // sliders register when they bind and unregister when they go.
    QUOXParameterSliderList parameterSliders;

    // The keys of the on-screen and computer keyboard, a message-thread object: the editor's
    // keyboard component plays into it and shows it. The audio callback never takes its lock: the
    // notes played reach the next block through keyboardKeys' queue, spread over the block, and the
    // block's incoming note-ons, note-offs and all-notes-off light and release its keys when
    // showIncomingKeys runs. Its listeners are called on the threads that click and show, never on
    // the audio thread.
    juce::MidiKeyboardState keyboardState;
    // Message thread: shows in keyboardState what the incoming notes did since the last call. The
    // keyboard component calls it when built and on the editor's timer; tests call it directly.
    void showIncomingKeys() { keyboardKeys.showIncomingKeys(); }
    // Moves of the on-screen wheels (message thread), merged into the next block's MIDI.
    QUOXWheelEventQueue wheelEventQueue;
    // The wheels as incoming MIDI last set them, for the editor to poll: pitch bend -8192 to 8192
    // (under MPE only what arrives on the master channel), mod wheel 0 to 127.
    QUOXMidiWheelValue midiPitchBend { 0 };
    QUOXMidiWheelValue midiModWheel { 0 };

    // The editor's background jobs. Shut down first in the destructor: every job is cancelled and
    // its thread joined before anything it may use goes.
    QUOXWorkerService workerService;

    // The open editor, read under the framework's active-editor lock; null when none is open or it
    // is of another class. Message thread only: the pointer is only valid there.
    QUOXAudioProcessorEditor* getQUOXActiveEditor() const;

    // Skins: the four look-and-feels (0 "Classic", 1 "IceCubes", 2 "BloodTech", 3 "Dark") live as
    // long as the processor; skinIndex (always 0 to 3) selects the current one.
    juce::OwnedArray<QUOXLookAndFeel> lookAndFeels;
    void initLookAndFeels();
    QUOXLookAndFeel& getCurrentLookAndFeel() const;
    // Every skin's fontScale from the font-size choice (0 Normal, 1 Larger, 2 Smaller). The skins are
    // message-thread objects: from another thread the change is posted there.
    void applyFontSizeToSkins (int fontSize);
    // The browser sort fields of one skin, likewise through the message thread.
    void applyPresetBrowserSortToSkin (int skin, int column, bool forward);

    // Threaded patch loads in progress; changed only under the callback lock.
    int pendingPatchLoads = 0;
    QUOXEngineSuspend engineSuspend;
    // Held by the load that applies a patch, so that a state restore and a threaded load never
    // change the sound at once.
    std::timed_mutex patchApplyMutex;
    // Synchronous loads waiting for patchApplyMutex; a threaded load still waiting for the audio
    // thread gives way to them.
    std::atomic<int> synchronousLoadsWaiting { 0 };
    // Takes patchApplyMutex for a host's call (a state restore, a preparation): a threaded load
    // still waiting for the audio thread gives way. Owns no lock when the load held it past
    // QUOXPatchLoader::kApplyLockTimeoutMs.
    std::unique_lock<std::timed_mutex> lockEngineForHostCall();
    QUOXPatchLoaderThreads loaderThreads;

private:
    std::shared_ptr<const QUOXSamplerSound> savedSamplerSound;
    // Threaded loads started so far; loadPreset tells from it whether a loader will fade in.
    std::atomic<int> loaderStarts { 0 };
    // Serialises sample hand-overs, so the kept copy always matches the last sound published.
    std::mutex samplerSoundMutex;
    // The sampler's rule for loop points (inclusive) inside a sample of `length` samples.
    static bool isLoopInside (int loopStart, int loopEnd, int length);
    bool patchLoadedSince (int patchLoadCountAtCopy) const
    {
        return patchLoadCountAtCopy != kAnyPatchLoad && patchLoadCounter.load() != patchLoadCountAtCopy;
    }
    // Delayed calls hold a weak pointer to this; it dies first in the destructor.
    std::shared_ptr<QUOXAudioProcessor*> weakReferenceAnchor;
    // The processor's delayed calls on the message thread. They are its own timers, stopped in its
    // destructor: a call posted to the framework would stay queued past the processor, and past the
    // plug-in module when the host unloads it, and is never freed when the message loop ends first.
    struct DelayedCall : juce::Timer
    {
        std::function<void()> call;
        void timerCallback() override
        {
            stopTimer();
            if (call != nullptr)
                call();
        }
    };
    DelayedCall cachedEditorCall, settingsWriteCall;
    std::unique_ptr<juce::AudioProcessorEditor> cachedEditor;
    // Holds the module's font-only default look-and-feel while this processor exists.
    std::unique_ptr<QUOXSharedDefaultLookAndFeel> sharedDefaultLookAndFeel;
    // Runs f on the message thread: at once when called there (or while constructing), else posted.
    void runOnMessageThreadForSkins (std::function<void()> f);
    // How long a destructor running off the message thread waits for the message thread to delete
    // the cached editor before it deletes the hidden editor itself.
    static constexpr int kEditorDeletionWaitMs = 1000;
    void buildCachedEditorIfDue();
    void destroyCachedEditor();

    juce::StringArray getParameterIDs() const;
    // The settings values as they stand in memory, and taking over what a read found.
    void copySettingsInto (QUOXSettingsFile& settings) const;
    void takeSettingsFrom (const QUOXSettingsFile& settings);
    // Takes over the shared part (favourites, stars, banks, controller map) of merged where it
    // differs from mine, the values copied before the merge.
    void takeSharedSettingsFrom (const QUOXSettingsFile& mine, const QUOXSettingsFile& merged);
    // Reads the file merged with what this instance has not written yet; takes over all of it, or
    // only the shared part.
    bool readSettingsMerged (bool wholeFile);
    // The settings file as other instances share it: the base of this instance's merges. Every
    // read and write of the file goes through it under settingsSyncLock.
    std::unique_ptr<QUOXSettingsSync> settingsSync;
    juce::CriticalSection settingsSyncLock;
    // Delayed settings writes posted and not yet run.
    std::atomic<int> pendingSettingsWrites { 0 };
    // A preset rescan asked for off the message thread, served by the timer.
    std::atomic<bool> presetRescanPending { false };
    // The background preset scan: its jobs' owner tag, the number of the latest scan (a completion
    // of an earlier one installs nothing) and the file count of the one running (null when none).
    const char presetScanJobs = 0;
    juce::uint32 presetScanNumber = 0;
    std::shared_ptr<std::atomic<int>> presetScanProgress;
    void supersedePresetScan();
    // Held while the parameters take a new state's values and while the parameter tree is swapped,
    // handed over or copied; never by the audio thread.
    juce::CriticalSection parameterStateSwapLock;
    // The tree a load on another thread handed over, not yet installed (invalid when none).
    juce::ValueTree pendingParameterTree;
    // Message thread, under parameterStateSwapLock: makes tree the parameter state's tree.
    void installParameterTree (juce::ValueTree tree);
    void handleController (int controller, int value);
    // Waits (bounded) while a load on another thread applies a patch, so that what is read next
    // is one patch, not part of the old and part of the new.
    void waitWhileLoadApplies() const;
    // Message thread, under hostReportMutex with no load applying: tells the host the values the
    // marked parameters hold now, as a change made on this thread would.
    void reportParameterValuesToHost();
    // Any thread but the audio thread: the report, made on the message thread before this returns
    // (or given up after kHostReportWaitMs, the marks then kept for the next save).
    void reportParameterValuesToHostAndWait();
    // Audio thread: the keyboard's and the wheels' part of a block; returns the MIDI for the engine
    // (the host's buffer when nothing was played on screen).
    juce::MidiBuffer& mergeEditorMidi (juce::MidiBuffer& midi, int numSamples);
    void publishMidiWheel (const juce::MidiMessage& message);

    // The note exchange of keyboardState with the audio thread (after it: it listens to it).
    QUOXKeyboardKeys keyboardKeys { keyboardState };
    // The host's MIDI with the keyboard's and wheels' events, and the keyboard's events alone:
    // both reserved up front, so merging never allocates for ordinary blocks.
    juce::MidiBuffer engineMidi, keyboardMidi;
    static constexpr int kEngineMidiBytes = 32768;
    static constexpr int kKeyboardMidiBytes = QUOXKeyboardKeys::kMaxMergedBytes + QUOXWheelEventQueue::kMaxMergedBytes;

    // Audio thread, first thing in every block: inside the VST3 wrapper the buffer's channels are
    // the wrapper's own, getBlockSize() samples long, whatever length a host that sends more than
    // it declared asks for. Such a block is moved into hostBlockBuffer (its valid part copied, the
    // rest silent), which the wrapper then copies to the host; false when even that is too short,
    // and then the block has been answered with silence within the wrapper's length.
    bool holdBlockLongerThanDeclared (juce::AudioBuffer<float>& buffer);
    // Reserved at construction inside the VST3 wrapper only: two channels of the longest block
    // the engine plays.
    juce::AudioBuffer<float> hostBlockBuffer;

    // Message thread: takes what the audio thread raised and cannot act on itself (a MIDI learn
    // whose settings write must not be posted from the audio thread).
    void timerCallback() override;

    // Hand-overs while no audio callback runs ---------------------------------------------------
public:
    // After this long without a block the message thread takes the engine's hand-overs itself.
    static constexpr juce::uint32 kIdleHandOverMs = 200;
    // Message thread: when no block has run for kIdleHandOverMs (or none ever ran), takes edited
    // wavetables, patterns and a new sample over as a block's end would, so that what the editor
    // shows is what plays and what a save writes. Never waits for the audio thread; false when
    // nothing was done (audio running, a load or a preparation holding the engine).
    bool takeOverHandOversWhenIdle();
    // Raised by the pattern editors (step sequencer, MSEG, arpeggiator) when the user finished an
    // edit: a save then takes finished pattern edits over first, as a block would, so that a save
    // before the next block or idle tick (no audio device, a quit right after the edit) has them.
    std::atomic<bool> patternEditedInEditor { false };

    // The engine-wide band-limiting style (0 Sharp, 1 Soft, 2 Dull; settings key "WavetableMode").
    // A new mode rebuilds every bank's tables on this thread and hands them over; the same mode
    // again does nothing. Message thread (or the constructing thread).
    void setWavetableFrequencyMode (int mode);
    int getWavetableFrequencyMode() const noexcept { return engine.m_settingsObject.m_iWavetableFrequencyMode.load(); }

private:
    // The milliseconds of the level meter's monotonic clock (QUOXVUMeterSource::nowMs) at the start
    // of the last block, modulo 2^32: one clock read at every block serves this stamp and the meter.
    std::atomic<juce::uint32> lastAudioBlockMs { 0 };
    void noteAudioBlock (int64_t nowMs) noexcept { lastAudioBlockMs.store ((juce::uint32) nowMs, std::memory_order_relaxed); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXAudioProcessor)
};

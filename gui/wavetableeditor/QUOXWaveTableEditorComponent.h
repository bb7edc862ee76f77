#pragma once

#include "gui/controls/QUOXFrameMultiTimer.h"
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"
#include "gui/wavetableeditor/QUOXViewport.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditState.h"
#include "gui/shell/QUOXTabPageTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CQUOXOscillatorBank;
class CQUOXWaveTable;
class QUOXAudioProcessor;
class QUOXSamplerSound;
class QUOXAudioProcessorEditor;
class QUOXFreqDomainViewport;
class QUOXOscilloscope;
class QUOXPositionViewport;
class QUOXConcertinaPanel;
class QUOXSamplerEditorComponent;
class QUOXSamplerViewport;
class QUOXWaveTableEditorViewHeader;

// The content of the "WT EDITOR" tab: it holds the editing state the views share (the edited bank,
// the edit snapshot, the copy buffer, the zero-crossing switches), runs the numbered editing
// operations as jobs of the processor's worker service and installs their results in the edited
// oscillator bank. The toolbars and views are added to it by their own classes.
//
// The editing state lives in a shared QUOXWaveTableEditState, so a job that is still running when
// the tab closes keeps reading live state; its result comes back only while the component exists.
class QUOXWaveTableEditorComponent : public juce::Component,
                                     public QUOXTabPageTimers,
                                     public juce::Button::Listener,
                                     public juce::Slider::Listener,
                                     public juce::TextEditor::Listener,
                                     private QUOXFrameMultiTimer
{
public:
    // What one run of an editing operation came to.
    enum class RunResult
    {
        dropped,        // another table edit held the edit lock: nothing was read or written
        editedSource,   // the given source table was edited in place; no bank was touched
        handedOver,     // the working table was handed to the edited bank
        discarded       // a patch was loaded meanwhile: the loaded tables stay, the edit is lost
    };

    QUOXWaveTableEditorComponent (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse);
    ~QUOXWaveTableEditorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Views of the page ---------------------------------------------------------------------------
    // The page's view (component ID "WTEditorView", which the single-cycle view reads to show the
    // edited bank) holds the toolbar, the position strip, the frequency-domain view and the
    // single-cycle view; the pointers below reach into it.
    std::unique_ptr<QUOXWaveTableEditorView> editorView;
    QUOXOscilloscope* c_editorOscilloscope = nullptr;
    QUOXViewport* c_viewportPositions = nullptr;
    QUOXViewport* c_viewportFreqDomain = nullptr;
    QUOXPositionViewport* positionViewport = nullptr;
    QUOXFreqDomainViewport* freqDomainViewport = nullptr;
    // The toolbar; null while the view is being built.
    QUOXWaveTableEditorViewHeader* getHeader() const;
    // The name field (component name "c_wtName ", with its blank); null without the toolbar.
    juce::TextEditor* getNameField() const;
    void stopDisplayTimers() override;
    void startDisplayTimers() override;
    // Height of the toolbar above the views at the page's present height.
    int toolbarHeight() const;
    // The sampler panel below the editor view, both in the accordion "c_concertinaEditor"; the
    // panel's viewport owns the sample view.
    std::unique_ptr<QUOXSamplerEditorComponent> samplerEditor;
    QUOXSamplerViewport* samplerView = nullptr;
    std::unique_ptr<QUOXConcertinaPanel> concertina;

    // Sampler toolbar (message thread) ------------------------------------------------------------
    // The toolbar's icon buttons; every click ends with the editing sliders reset and the views
    // marked for a refresh.
    void samplerToolbarButtonClicked (juce::Button& button);
    // The load chooser; its choice is installed as the sampler's sample, all of it selected.
    void chooseSampleFileToLoad();
    bool samplerDialogOpen = false;
    // The sampler plays nothing from the end of the next audio block.
    void clearSamplerSound();
    // Scales the selected samples (both ends included, every channel) to a peak of 1 and hands the
    // sample back as changed. A selection of less than two samples, a silent one or one holding a
    // non-finite sample scales nothing. False without a sample.
    bool normalizeSampleSelection();
    // The maximize buttons: the page over the whole lower window with the accordion in pageMode
    // (0 the editor view, 2 the sampler panel), or, from exactly that state, everything split.
    void toggleMaximizedArea (int pageMode);
    // The sample view's zoom and size from the sampler toolbar's "m_iWAVScale".
    void applySampleZoom();
    // The sampler toolbar's name field shows the sample's name (empty without a sample); part of
    // refreshing all views.
    void updateSamplerToolbar();
    void visibilityChanged() override;

    // The page's fill: a dark ground under a diagonal gradient (the view paints the same).
    static void paintBackground (juce::Graphics& g, juce::Rectangle<int> area);
    // The zoom control's text box: left of its buttons, read-only, 45 % of its width, full height.
    static void setZoomTextBox (juce::Slider& zoom);

    // Toolbar dispatch (message thread) -------------------------------------------------------------
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorTextChanged (juce::TextEditor& field) override;
    // Refreshes every view: the name field from the newest table, the mode lists from the
    // processor, the position label; the single-cycle view at once when forced.
    void updateAllEditorViews (bool forceCycleView);
    // The toolbar's zoom to the frequency view and the position strip.
    void propagateZoom();
    // The eleven editing knobs back to their rest values without notification.
    // keep: a knob that is moving and keeps its value.
    void resetEditSliders (const void* keep = nullptr);
    // The single-cycle view's sample range becomes the whole cycle.
    void selectWholeCycle();
    // The maximize button: the editor view over the whole window, or, from there, back to the split.
    void toggleMaximizedEditor();

    // Single-cycle recording (message thread) -------------------------------------------------------
    // While it runs, the engine appends a copy of the selected position to every table it takes
    // over, so each edit of the cycle becomes a position; it stops at 256 positions.
    void startSingleCycleRecording();
    bool isRecording() const { return recording; }
    int getRecordingBank() const { return recordingBank; }
    bool isRecordBlinkOn() const { return recordBlinkOn; }
    static constexpr int recordTimerId = 2, viewsTimerId = 0;
    bool isViewRefreshRunning() const { return isTimerRunning (viewsTimerId); }

    // Editing-operation runner ---------------------------------------------------------------------
    // Carries out operation opCode (0 to 48) on the selected positions: of the edited bank's newest
    // table, handed back to the bank at the end, or, with a source, of that table in place. Runs on
    // the caller's thread; one table edit runs at a time in the whole process (editLock), and a run
    // that finds the lock held returns at once without any effect.
    static RunResult runEditorOperation (int opCode, double value, int rangeStart, int rangeEnd, QUOXWaveTableEditState& state,
                                         float value2, float value3, std::shared_ptr<CQUOXWaveTable> source);
    static RunResult runEditorOperation (int opCode, double value, int rangeStart, int rangeEnd, QUOXWaveTableEditorComponent* editor,
                                         float value2, float value3, std::shared_ptr<CQUOXWaveTable> source);

    // Cycle helpers the operations share with the wave transforms.
    static void bendRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount);
    static void bloatRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount);
    static void alignRangeToZeroCrossings (std::vector<float>& cycle, int start, int end, bool rotate);
    static void normalizePositions (int first, int last, CQUOXWaveTable* target, std::shared_ptr<CQUOXWaveTable> reference,
                                    bool individually, int frequencyMode);

    // Starts operation opCode as a job of the processor's worker service (message thread). While a
    // run is under way the newest request waits and runs next, so none is lost to the edit lock.
    void startEditorOperation (int opCode, double value, int rangeStart, int rangeEnd, float value2 = 0.0f, float value3 = 0.0f);
    // Message thread, after each job of editing runs, with the result of its last run.
    std::function<void (RunResult)> onEditorOperationDone;

    // Wavetable files -----------------------------------------------------------------------------
    // Reads the file on the worker service; the table is installed in the edited bank (or the
    // invalid-structure alert shown) on the message thread. A later load supersedes an earlier one.
    void startWaveTableFileLoad (const juce::File& file);
    // As a file drop: a missing file (or a folder) gets the "does not exist" alert.
    void loadWaveTableFileByPath (const juce::File& file);
    // Writes the edited bank's current table on the worker service; a failed write keeps the old
    // file and shows an alert.
    void startWaveTableFileSave (const juce::File& file);
    // The toolbar's load and save buttons: the framework's own file choosers.
    void chooseWaveTableFileToLoad();
    void chooseWaveTableFileToSave();
    // Message thread, after each wavetable file job (load or save) has been handled.
    std::function<void()> onWaveTableFileDone;
    // Replaces position `position` and on (or appends, at or past the end) with one cycle of each
    // WAV or AIFF file; the table is handed to the bank when at least one file contributed.
    void importSingleCycleFiles (const juce::StringArray& paths, int position);

    // Freehand drawing ----------------------------------------------------------------------------
    // One point of a stroke: sample position 0 to 2047 in the cycle, value -1 to 1.
    struct DrawPoint
    {
        float sampleIndex = 0.0f;
        float value = 0.0f;
    };
    // Draws the stroke, from the edit snapshot, into every selected position of the edited bank's
    // newest table and hands it in, lines clipped to [-1, 1] and smoothed where they touched.
    // Any thread; dropped when another edit holds the edit lock.
    static RunResult drawLineOperation (QUOXWaveTableEditState& state, const std::vector<DrawPoint>& stroke);
    // The single-cycle view's drag: draws the whole stroke so far as a worker job; while one runs,
    // the newest stroke waits and is drawn next.
    void startDrawLine (std::vector<DrawPoint> stroke);
    std::function<void (RunResult)> onDrawLineDone;

    // Position commands (message thread) ------------------------------------------------------------
    // Each works on the edited bank's editable copy and hands it back; a full table of 256 positions
    // refuses further positions, and no command leaves a table empty.
    void copyPositions();
    void insertCopiedPositions (bool atSelectionEnd, bool replaceAll);
    void pastePositions();
    void deletePositions (bool thinOut);
    void duplicatePositions();
    void interpolatePositions();
    void reversePositions();
    void insertEmptyPosition();
    // Moves the selected block one place earlier or later; nothing happens at either end.
    void moveSelectedBlock (bool later);
    enum class SelectionStep { previous, next, first, last, extendPrevious, extendNext, extendToFirst, extendToLast, all };
    void stepSelection (SelectionStep step);
    // The frame's keys while this page is on screen; true when the key edited something here.
    bool handleEditorKey (const juce::KeyPress& key);
    // Ends a running single-cycle recording (before positions change); nothing when none runs.
    void stopSingleCycleRecording();

    // Toolbar actions (message thread) --------------------------------------------------------------
    // One silent position, selected.
    void clearWaveTable();
    // An empty position after the selection's last, selected.
    void addPositionAfterSelection();
    // The single-cycle view's sample range; start == end means none is chosen.
    int sampleRangeStart = 0, sampleRangeEnd = 0;
    bool hasSampleRange() const;
    // A waveform button's operation over the sample range; false (nothing started) without one.
    bool startWaveformOperation (int opCode);
    // The apply choice 0 to 7 and the generation choice 0 to 14 with the toolbar's value; false
    // when nothing started (an unknown index, or an empty copy buffer, which is reported).
    bool applyOption (int index, double value);
    bool generateOption (int index, double value);
    // An editing slider (opCode 0 to 10) moved to value; false when no sample range is chosen.
    bool editSliderMoved (const void* slider, int opCode, double value);
    const void* lastMovedSlider = nullptr;
    // Told after the editing sliders went back to their rest values.
    std::function<void()> onResetEditSliders;
    // The wavetable file after (or before) the one named currentName in folder and its subfolders,
    // by sorted path; the first file when currentName is not there; none past either end.
    static juce::File findNeighbourWaveTableFile (const juce::File& folder, const juce::String& currentName, bool next);
    // Loads that file from the wavetable folder; false when there is none.
    bool loadNeighbourWaveTableFile (bool next);

    // After a patch load or a file load: position 0 selected, the views told.
    void resetPositionSelection();

    // Samples -------------------------------------------------------------------------------------
    // Loads a file as a sampler sound (null, with the alert for a file that is too long or too
    // large); the metadata's root note is written to "m_uSamplerRootKey".
    std::unique_ptr<QUOXSamplerSound> loadSampleFile (const juce::File& file);
    // Loads the file and hands it to the sampler, the whole sample selected as its loop.
    bool installSampleFile (const juce::File& file);
    // Cuts channel `channel` of the sampler's sample (samples start .. end; end -1: to the end) into
    // positions: of target when given, else of a copy of the edited bank's table that is then
    // installed. False, and nothing changed, when no cycle was found or there is no sample.
    bool channelToWaveTablePositions (int channel, std::shared_ptr<CQUOXWaveTable> target, int start = 0, int end = -1);

    // Moves the sampler's loop (or the whole sample, without one) inward to the nearest zero
    // crossings and switches the loop on. False without a sample.
    bool findZeroCrossingLoop();
    // Builds a patch that plays the sample (samples start .. end) through the wavetables: its
    // cycles into oscillator A (and, in stereo, its right channel into B), normalised, and LFO5 or
    // MSEG5 sweeping the wavetable position. False, and nothing changed, when no cycle was found.
    bool sampleToWaveTables (bool stereo, bool freeRunningLfo, int start = 0, int end = -1);
    // Makes bank 0 to 3 the edited one: its position 0 selected, its table the snapshot.
    void selectOscillatorBank (int bank);
    // A click on an oscillator panel's display: the toolbar's switch of bank 0 to 3 goes on with a
    // synchronous notification, so the bank is selected as by a click on the switch itself.
    void switchOnBankButton (int bank);
    // After a patch load: position 0 selected, the sampler and spectrum views refreshed, the
    // toolbar's maximum knobs back at 100 and its solo and snap switches off.
    void updateAfterPresetLoad();

    // Alerts of the tab (message thread); asynchronous message boxes unless replaced (tests do).
    std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)> showAlert;

    std::shared_ptr<CQUOXWaveTable> getLoadedWaveTable() const { return std::atomic_load (&loadedWaveTable); }
    std::atomic<bool> loadFailed { false };

    // Edit snapshot --------------------------------------------------------------------------------
    void storeEditSnapshot (const CQUOXWaveTable& table) { editState->storeEditSnapshot (table); }
    // The edited bank's current table becomes the snapshot.
    void takeEditSnapshot();
    std::shared_ptr<CQUOXWaveTable> getEditSnapshot() const { return editState->getEditSnapshot(); }
    std::shared_ptr<CQUOXWaveTable> getCopyBuffer() const { return editState->getCopyBuffer(); }
    void setCopyBuffer (std::shared_ptr<CQUOXWaveTable> table) { editState->setCopyBuffer (std::move (table)); }

    const std::shared_ptr<QUOXWaveTableEditState>& getEditState() const { return editState; }
    // The bank's changed table, else its pending one, else its current one.
    static std::shared_ptr<CQUOXWaveTable> newestTableOf (const CQUOXOscillatorBank& bank);

    // One table edit at a time in the whole process: the editing operations and the freehand
    // drawing take it with one atomic step and release it with another.
    static std::atomic<int> editLock;
    // Takes the lock when it is free; false (and nothing taken) when another edit holds it.
    static bool tryTakeEditLock();
    static void releaseEditLock();

    QUOXAudioProcessorEditor* const editor;
    QUOXAudioProcessor* const processor;

private:
    // First, so the references below are bound to live state.
    const std::shared_ptr<QUOXWaveTableEditState> editState;

public:
    // The fields the views and the runner read, held in the shared state.
    std::atomic<int>& editedBank = editState->editedBank;
    std::atomic<bool>& snapToZeroCrossings = editState->snapToZeroCrossings;
    std::atomic<bool>& stretchToZeroCrossings = editState->stretchToZeroCrossings;
    // Timer 0 refreshes the views while it is set.
    bool viewsDirty = false;

private:
    struct FileLoadOutcome
    {
        bool invalid = false;
        std::shared_ptr<CQUOXWaveTable> table;
    };
    void finishWaveTableFileLoad (const FileLoadOutcome& outcome);
    void timerCallback (int timerID) override;
    void finishSingleCycleRecording (int bank);
    void setRecordColour (bool red);
    // The single-cycle view's selection becomes the range the waveform buttons and knobs work on.
    void takeSampleRangeFromView();
    void markViewsForRedraw();
    bool dispatchBankButton (juce::Button* button);
    bool recording = false, recordBlinkOn = false;
    int recordingBank = -1, positionsAtRecordStart = 0;
    void buildViews();
    void installInEditedBank (std::shared_ptr<CQUOXWaveTable> table);
    int getIntParameter (const char* parameterID, int fallback) const;
    // Takes the edited bank's editable table, applies change and hands it back; false without a bank.
    // The "Nothing copied" alert when the copy buffer holds no positions.
    bool requireCopyBuffer();
    bool editPositions (bool forceNewCopy, bool copyTables, const std::function<void (CQUOXWaveTable&)>& change);

    std::shared_ptr<CQUOXWaveTable> loadedWaveTable;
    struct StrokeQueue
    {
        std::mutex lock;
        std::optional<std::vector<DrawPoint>> waiting;
        bool jobActive = false;
    };
    const std::shared_ptr<StrokeQueue> strokeQueue = std::make_shared<StrokeQueue>();
    int loadGeneration = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // The views' refresh (timer 0) runs only while the page is on screen.
    void followShowing();
    QUOXShowingWatcher showingWatcher { *this, [this] { followShowing(); } };

public:
    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXWaveTableEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXWaveTableEditorComponent)
};

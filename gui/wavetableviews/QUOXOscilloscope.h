#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CQUOXOscillatorBank;
class CQUOXWaveTable;
class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXWaveTableEditorComponent;

// The wavetable display of one oscillator bank: the played cycle or a perspective stack of every
// position on an oscillator panel ("OscA" to "OscD" parents), the selected cycle with its sample
// range in the wavetable editor ("WTEditorView" parent, controller set). Renders into cached
// images on the message thread only when something shown changed; paint only scales the image.
class QUOXOscilloscope : public juce::Component,
                         public QUOXFrameTimer,
                         public juce::FileDragAndDropTarget
{
public:
    struct DrawPoint
    {
        float sampleIndex = 0.0f;
        float value = 0.0f;
        bool operator== (const DrawPoint& other) const { return sampleIndex == other.sampleIndex && value == other.value; }
    };

    QUOXOscilloscope();
    ~QUOXOscilloscope() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The owner's interval; the timer runs only while the display is showing.
    void startDisplayTimer (int intervalMs);

    void updateContent (bool force);
    void drawOverlay();

    // The edit menu's commands (ids as the menu gives them); the captured table is the edited bank's
    // table when the menu opened.
    void handleEditMenuResult (int id, const std::shared_ptr<CQUOXWaveTable>& captured);
    // Appends the captured table's selected cycle to a bank as an edit of that bank's newest
    // table (never the one it plays); at 256 positions the last position is overwritten.
    static bool appendCycleToBank (QUOXAudioProcessor& processor, const CQUOXWaveTable& captured, int selectedPosition, int targetBank,
                                   bool editLockHeld = false);
    // The edit menu as it stands for the present draw and grid modes.
    juce::PopupMenu buildEditMenu() const;
    // MSEG 1 to 5 played once over the selected position of the bank's newest table.
    static bool useMSEGAsCycle (QUOXAudioProcessor& processor, CQUOXOscillatorBank& bank, int msegNumber, bool editLockHeld = false);
    // The captured table and the oscillator parameters of the source bank to the target bank;
    // false (nothing done) when the two are one bank.
    static bool copyOscillatorSettings (QUOXAudioProcessor& processor, const std::shared_ptr<CQUOXWaveTable>& captured,
                                        int sourceBank, int targetBank);
    // The cycle with a..b cut out (the rest stretched over the cycle) or trimmed to a..b.
    static std::vector<float> cutOrTrim (const std::vector<float>& cycle, int a, int b, bool trim);
    // One wheel step on the sample range start..end of cycle: shift moves it, otherwise up widens and
    // down narrows it (by grid steps, or past the next zero crossings without a grid). step 0: no grid.
    static void wheelSampleRange (int& start, int& end, bool up, bool shift, int step, const std::vector<float>& cycle);

    // Bank of the parent's component ID; -1 for any other parent.
    int getBankNumber() const;
    bool isEditorInstance() const { return controller != nullptr; }

    // Editor coordinates: sample of x, value of y.
    int sampleOfX (int x) const;
    float valueOfY (int y) const;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    QUOXWaveTableEditorComponent* controller = nullptr;
    // On a panel: the bank the wavetable editor edits (its border is drawn in full colour), and what
    // a click on the panel does to select its bank there. Unset: no bank is edited.
    std::function<int()> editedBankQuery;
    std::function<void (int bank)> onSelectBank;
    std::function<void()> onOpenEditorTab;

    juce::Image contentImage, frameImage, lastFrameImage, backgroundImage, stackImage;
    bool stackImageValid = false;
    bool lastSoloSelection = false;
    bool renderPending = true;
    // When a resize asked for one more render (0: none asked).
    juce::uint32 renderAfterResizeAt = 0;
    static constexpr juce::uint32 kRenderAfterResizeMs = 50;
    bool mouseOver = false;
    float displayedPosition = 0.0f;
    float displayedPhase = 0.0f;
    int lastTransformType = 0;
    float lastTransformValue = 0.0f;
    bool showingVoice = false;
    float screenScaleX = 1.0f;
    int selectionStartX = 0, selectionEndX = 0;
    int selectionStart = 0, selectionEnd = 2047;
    int lineStartSample = 0, lineEndSample = 0;
    float lineStartValue = 0.0f, lineEndValue = 0.0f;
    int arcAnchorY = -1;
    juce::Array<DrawPoint> drawnPoints;
    // Renders done, for tests and the benchmark.
    int renderCount = 0;

private:
    // The oscillator parameters a tick reads, looked up by id once per processor and bank: a name
    // lookup builds strings and searches the parameter map, several times a tick per scope.
    enum CachedParameter
    {
        phaseValue,
        positionValue,
        transformType,
        transformValue,
        numOscillators,
        oscillatorOn,
        numCachedParameters
    };
    float cachedValue (CachedParameter which, int bank);
    const QUOXAudioProcessor* cachedFor = nullptr;
    int cachedBank = -1;
    std::array<std::atomic<float>*, numCachedParameters> cachedValues {};

    juce::Colour colour (int id) const;
    CQUOXOscillatorBank* getBank() const;
    juce::Rectangle<int> getScreenSize() const;
    float getRenderScale() const;
    void render (const std::shared_ptr<CQUOXWaveTable>& table, const std::vector<float>* cycle, const std::vector<float>* next,
                 bool perspective, bool solo, int first, int last);
    void drawCycle (juce::Graphics& g, const std::vector<float>& cycle, const std::vector<float>* next, bool solo);
    void drawPerspective (juce::Graphics& g, const std::shared_ptr<CQUOXWaveTable>& table, bool solo, int first, int last);
    void drawPositionLabel (juce::Graphics& g, int numPositions);
    void applyFreehandStroke();
    void showEditMenu();
    // The menu's table commands, run while the caller holds the edit lock; a..b the sample range.
    void applyTableCommand (int id, const std::shared_ptr<CQUOXWaveTable>& captured, int a, int b);
    int gridStep() const;

    QUOXViewTimer viewTimer { *this, *this };
    std::vector<std::vector<float>> stackCycles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXOscilloscope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXOscilloscope)
};

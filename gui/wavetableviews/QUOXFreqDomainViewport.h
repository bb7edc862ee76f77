#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <complex>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CQUOXOscillatorBank;
class CQUOXWaveTable;
class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXWaveTableEditorComponent;

// The harmonic spectrum of the edited bank's selected position: bins 1 to 1023 as columns, the
// magnitude in the upper 64 %, the phase in the lower 36 %. Drawing into it edits every selected
// position; the cycles are rebuilt from the edited spectra as jobs of the processor's worker service.
class QUOXFreqDomainViewport : public juce::Component,
                               public QUOXFrameTimer
{
public:
    using Spectrum = std::vector<std::complex<float>>;
    struct SpectrumEdit
    {
        int position = 0;
        Spectrum spectrum;
    };
    using EditList = std::vector<SpectrumEdit>;

    QUOXFreqDomainViewport();
    ~QUOXFreqDomainViewport() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    void startViewTimer (int intervalMs = 50);
    void updateContent (bool force);
    void setZoomFactor (int zoom);

    static double binDisplayValue (std::complex<float> bin);
    // The phase value 0..1 of a bin as the view shows it.
    static double binPhaseValue (std::complex<float> bin);
    static void setBinMagnitude (std::complex<float>& bin, double displayValue);
    static void setBinPhase (std::complex<float>& bin, double phaseValue);
    // One mouse step of an edit mode on one spectrum; saved is the spectrum at the press (modes 4, 5).
    static void applyEditMode (Spectrum& spectrum, const Spectrum* saved, int mode, bool phase, int bin, int dragStartBin, double value);

    void editMagnitude (int bin, double value);
    void editPhase (int bin, double value);
    // The worker's body: the spectra into the bank's newest table, handed in. False when another
    // spectrum edit held the guard (nothing touched).
    static bool recomputeFromSpectra (const EditList& list, bool clip, CQUOXOscillatorBank& bank, int frequencyMode);

    int binAt (int x) const;

    // What the bin menu shows of the bin under a popup click, kept for its result.
    struct BinMenuInfo
    {
        int bank = 0;
        int bin = 1;
        double displayValue = 0.0, phaseValue = 0.0;
        int mouseY = 0;
        bool hasPosition = false; // the table has a position to read and edit
    };
    BinMenuInfo binMenuInfo (int bin, int mouseY) const;
    juce::PopupMenu buildBinMenu (const BinMenuInfo& info) const;
    void handleBinMenuResult (int id, const BinMenuInfo& info);
    // "Clear on left" (bins 0 .. bin - 1) or "Clear on right" (bin + 1 .. 1023) of every selected
    // position: removed in the magnitude area, set to phase pi in the phase area.
    static void clearBins (Spectrum& spectrum, int bin, bool left, bool magnitudeArea);
    // The value dialog's OK: bin of the selected position gets the typed display value and phase
    // value (each clamped to 0..1); only that position changes.
    void applyTypedValues (int bin, double magnitude, double phase);
    // Where the value dialog goes; unset: a call-out box over the editor's main frame.
    std::function<void (std::unique_ptr<juce::Component> dialog, juce::Rectangle<int> binArea)> onShowValueDialog;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    QUOXWaveTableEditorComponent* controller = nullptr;

    bool needsRender = true;
    juce::Image binImage;
    int zoomFactor = 8;
    float screenScaleX = 1.0f, screenScaleY = 1.0f;
    bool applyZoomOnRender = true;
    float binWidth = 3.0f, binPitch = 5.0f;
    float magnitudeTop = 0.0f, magnitudeBottom = 64.0f, phaseTop = 64.0f, phaseBottom = 100.0f;
    float sizeFactor = 1.0f;
    int maxBin = 1023;
    int dragStartBin = 0;
    std::vector<std::pair<int, Spectrum>> savedSpectra;
    int hoverBin = -1;
    int renderCount = 0;

    // One spectrum edit at a time, taken and released with one atomic step each.
    static std::atomic<int> spectrumEditCounter;

    // True while this view's edit runs or a newer step waits to run after it (message thread).
    bool hasEditInFlight() const noexcept { return workerRunning || ! waitingEdits.empty(); }

private:
    CQUOXOscillatorBank* getBank() const;
    juce::Colour colour (int id) const;
    juce::Viewport* getViewport() const;
    void measure();
    void edit (int bin, double value, bool phase);
    void takeWorkingSpectra (CQUOXOscillatorBank& bank);
    void startWorker (EditList list);
    void startWorker (CQUOXOscillatorBank* bank, EditList list);
    // The selected positions' spectra as the next edit starts from them.
    EditList spectraToEdit (CQUOXOscillatorBank& bank) const;
    void overlayEditsInFlight (const CQUOXOscillatorBank& bank, EditList& list) const;
    void showBinMenu (int bin, int mouseY);
    void showValueDialog (const BinMenuInfo& info);

    QUOXViewTimer viewTimer { *this, *this };
    // The bank under the press: a drag goes on editing it even if the edited bank changes meanwhile.
    CQUOXOscillatorBank* pressBank = nullptr;
    // Edits that came while one was being applied, oldest first; each runs when the one before ends.
    // Steps for one bank are folded into one entry.
    struct WaitingEdit
    {
        CQUOXOscillatorBank* bank = nullptr;
        EditList list;
    };
    std::deque<WaitingEdit> waitingEdits;
    // The edit being applied and its bank.
    std::shared_ptr<const EditList> runningEdit;
    CQUOXOscillatorBank* runningBank = nullptr;
    // The selected positions' spectra from the press on, with every step of the drag applied.
    EditList workingSpectra;
    bool workerRunning = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXFreqDomainViewport)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFreqDomainViewport)
};

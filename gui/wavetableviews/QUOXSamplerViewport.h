#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXSamplerSound;
class QUOXWaveTableEditorComponent;

// The sampler's sample in the sampler editor panel: the left channel as a filled waveform, the
// selection (which is the sample's loop), zero crossings with SNAP on, and the analysis of the
// selection (zero crossings, estimated fundamental, the cycle count written to "m_iWavWTPos").
// Message thread only; the sample is read from what the processor keeps and changed only through
// the processor's sample road.
class QUOXSamplerViewport : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public QUOXFrameTimer
{
public:
    QUOXSamplerViewport();
    ~QUOXSamplerViewport() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void startViewTimer (int intervalMs = 40);
    void updateContent();
    void updateOverlay();
    void analyseSelection();
    void selectAll();
    // Sets the selection and the sample's loop; false (nothing changed) for a range outside it.
    bool setSelection (int start, int end);
    // The selection read back from the sample's loop (-1, -1 without one).
    void selectionFromLoop();
    // The view becomes zoom (1 to 256) viewport widths wide and as high as the viewport.
    void setZoomFactor (int zoom);

    // The right-click menu, and what choosing item `id` of it does (other ids do nothing).
    juce::PopupMenu createMenu() const;
    void handleMenuResult (int id);

    // Snap of a sample index to the nearest zero crossing (the rule of the SNAP toggle).
    static int snapToZeroCrossing (const juce::Array<int>& crossings, double p);
    // Zero crossings of the selection counted as the analysis counts them.
    static int countZeroCrossings (const juce::Array<int>& crossings, int start, int end);
    // Estimated fundamental (Hz) of a segment, 0 when it is shorter than 2 samples.
    static float estimateFrequency (const float* data, int length, double sampleRate);

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    QUOXWaveTableEditorComponent* controller = nullptr;
    // The SNAP toggle of the sampler toolbar.
    bool snapEnabled = false;

    bool needsRender = false, overlayPending = false, resizePending = false;
    juce::Image waveformImage, backgroundImage, displayImage;
    int selectionStart = 0, selectionEnd = 0;
    int zeroCrossingCount = 0;
    double estimatedFrequency = 0.0;
    int zoomFactor = 1;
    float screenScaleX = 1.0f, screenScaleY = 1.0f;
    bool mouseOver = false;
    int renderCount = 0;

private:
    std::shared_ptr<const QUOXSamplerSound> getSample() const;
    const juce::Array<int>& crossingsOf (const std::shared_ptr<const QUOXSamplerSound>& sound);
    juce::Colour colour (int id) const;
    juce::Viewport* getViewport() const;
    void showMenu();
    void editSamples (int kind);
    // Select all, with a render and an analysis, when nothing is selected.
    void selectAllIfEmpty();
    // Items 16 and 17: the selection resampled into the edited bank's selected positions, or into
    // a table of exactly "m_iWavWTPos" positions.
    void resampleSelectionIntoBank (bool exactCount);
    void openScaleDialog();
    void drawPlayPositions (juce::Graphics& g, int length, float height, float thickness);

    QUOXViewTimer viewTimer { *this, *this };
    std::shared_ptr<const QUOXSamplerSound> crossingsSound;
    juce::Array<int> crossings;
    int left = 0, imageW = 1, imageH = 1;
    float fullWidth = 1.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXSamplerViewport)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSamplerViewport)
};

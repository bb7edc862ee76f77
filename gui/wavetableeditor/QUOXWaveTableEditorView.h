#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXFreqDomainViewport;
class QUOXOscilloscope;
class QUOXPositionViewport;
class QUOXViewport;
class QUOXWaveTableEditorComponent;
class QUOXWaveTableEditorViewHeader;

// The wavetable editor's view: the toolbar on top, then the position strip, the frequency-domain
// view and the single-cycle view, each scrolling view in its own viewport. Its component ID
// "WTEditorView" tells the single-cycle view to show the edited bank. The controller builds it
// and sets its bounds.
class QUOXWaveTableEditorView : public juce::Component
{
public:
    QUOXWaveTableEditorView (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, QUOXWaveTableEditorComponent* controller);
    ~QUOXWaveTableEditorView() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The toolbar's height at the controller's present height.
    int toolbarHeight() const;

    QUOXAudioProcessorEditor* const editor;
    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const editorComponent;

    std::unique_ptr<QUOXOscilloscope> c_editorOscilloscope;
    std::unique_ptr<QUOXViewport> c_viewportPositions, c_viewportFreqDomain;
    std::unique_ptr<QUOXWaveTableEditorViewHeader> c_editorHeaderComponent;
    // The viewports' contents (owned by the viewports).
    QUOXPositionViewport* positionViewport = nullptr;
    QUOXFreqDomainViewport* freqDomainViewport = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXWaveTableEditorView)
};

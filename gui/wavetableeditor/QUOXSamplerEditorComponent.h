#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXSamplerEditorComponentHeader;
class QUOXSamplerViewport;
class QUOXViewport;
class QUOXWaveTableEditorComponent;

// The lower panel of the WT EDITOR page: the sampler's sample in a sideways-scrolling viewport
// under its toolbar. The viewport owns the sample view; the controller keeps a pointer to it.
class QUOXSamplerEditorComponent : public juce::Component
{
public:
    QUOXSamplerEditorComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor,
                                QUOXWaveTableEditorComponent* controller);
    ~QUOXSamplerEditorComponent() override;

    void visibilityChanged() override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The sample view's zoom from the toolbar's "m_iWAVScale" and its size: zoom viewport widths
    // by the viewport's height, its scroll position kept.
    void applySampleZoom();
    QUOXSamplerViewport* getSampleView() const;

    QUOXAudioProcessorEditor* const editor;
    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const controller;
    std::unique_ptr<QUOXViewport> c_viewportWAVLoop;
    std::unique_ptr<QUOXSamplerEditorComponentHeader> c_samplerHeaderComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSamplerEditorComponent)
};

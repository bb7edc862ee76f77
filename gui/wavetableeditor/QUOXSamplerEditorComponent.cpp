/*
 * Puts the sampler toolbar above a viewport that scrolls the sample view sideways. The constructor
 * builds both children and then sets a size, which runs resized(); that splits the height and ends
 * in applySampleZoom(), where the toolbar's zoom counter becomes the view's width. The toolbar
 * calls applySampleZoom() again when its counter moves or it becomes visible, and reaches the view
 * through getSampleView(). The editor, processor and controller pointers are borrowed and not
 * deleted here.
 */
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"

#include "gui/controls/QUOXParameterSlider.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponentHeader.h"
#include "gui/wavetableeditor/QUOXViewport.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// The toolbar's share of the whole page's height.
constexpr double kToolbarShare = 0.034782;
}

QUOXSamplerEditorComponent::QUOXSamplerEditorComponent (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse,
                                                        QUOXWaveTableEditorComponent* controllerToUse)
    : editor (editorToUse), processor (processorToUse), controller (controllerToUse)
{
    setName ("SamplerEditor");

    auto* view = new QUOXSamplerViewport();
    view->setName ("samplerViewport");
    view->editor = editor;
    view->processor = processor;
    view->controller = controller;
    c_viewportWAVLoop = std::make_unique<QUOXViewport> ("c_viewportWAVLoop");
    // With true the viewport deletes the view, so nothing else may delete it; no member is kept
    // here and getSampleView() fetches it back.
    c_viewportWAVLoop->setViewedComponent (view, true);
    c_viewportWAVLoop->setScrollBarsShown (false, true);
    c_viewportWAVLoop->setScrollBarThickness (12);
    addAndMakeVisible (*c_viewportWAVLoop);

    c_samplerHeaderComponent = std::make_unique<QUOXSamplerEditorComponentHeader> (editor, processor, controller);
    c_samplerHeaderComponent->setName ("c_samplerHeaderComponent");
    addAndMakeVisible (*c_samplerHeaderComponent);

    QUOXPanelParts::bindChildren (*this, processor);
    setOpaque (true);
    // Runs resized() at once, which dereferences both children unchecked, so they must exist by
    // now.
    setSize (800, 115);
    setName ("c_samplerEditorComponent");
}

QUOXSamplerEditorComponent::~QUOXSamplerEditorComponent()
{
    setLookAndFeel (nullptr);
    c_viewportWAVLoop.reset();
    c_samplerHeaderComponent.reset();
}

QUOXSamplerViewport* QUOXSamplerEditorComponent::getSampleView() const
{
    return c_viewportWAVLoop != nullptr ? dynamic_cast<QUOXSamplerViewport*> (c_viewportWAVLoop->getViewedComponent()) : nullptr;
}

void QUOXSamplerEditorComponent::paint (juce::Graphics& g)
{
    QUOXWaveTableEditorComponent::paintBackground (g, getLocalBounds());
}

void QUOXSamplerEditorComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // The toolbar keeps one height for the whole page, however the accordion shares it out.
    const double E = controller != nullptr ? controller->getHeight() : H;
    const int toolbar = juce::roundToInt (kToolbarShare * E);
    c_samplerHeaderComponent->setBounds (0, 0, W, toolbar);
    // With a page height of 800 and H = 115 the toolbar gets 28 and the viewport (int) 87.17 = 87.
    // A panel squeezed below the toolbar's height gives 0, not a negative height.
    c_viewportWAVLoop->setBounds (0, toolbar, W, (int) juce::jmax (H - kToolbarShare * E, 0.0));

    c_viewportWAVLoop->setScrollBarThickness (processor != nullptr ? QUOXViewport::scrollBarThicknessFor (*processor) : 10);
    // Comes after the bounds are set, because the zoom is computed from the viewport's new size.
    applySampleZoom();
}

void QUOXSamplerEditorComponent::applySampleZoom()
{
    auto* view = getSampleView();
    if (view == nullptr || c_samplerHeaderComponent == nullptr)
        return;
    // A counter at 4 over a viewport 800 wide makes the view 3200 wide; the lower limit of 1 keeps
    // it from becoming narrower than the viewport.
    view->zoomFactor = juce::jmax (1, (int) c_samplerHeaderComponent->m_iWAVScale->getValue());
    // setSize keeps the view's position; the viewport then keeps the scroll inside the new width.
    view->setSize (view->zoomFactor * c_viewportWAVLoop->getWidth(), c_viewportWAVLoop->getHeight());
}

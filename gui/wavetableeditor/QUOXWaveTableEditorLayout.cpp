#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXViewport.h"
#include "processor/QUOXAudioProcessor.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

namespace
{
// The views redraw at most this often, and only while the page is on screen.
constexpr int viewIntervalMs = 50;
constexpr int sampleViewIntervalMs = 40;

std::unique_ptr<QUOXViewport> makeViewport (const juce::String& name, juce::Component& content, juce::Component& parent,
                                           const QUOXAudioProcessor* processor)
{
    auto viewport = std::make_unique<QUOXViewport> (name);
    viewport->setViewedComponent (&content, true);
    viewport->setScrollBarsShown (false, true);
    viewport->setScrollBarThickness (processor != nullptr ? QUOXViewport::scrollBarThicknessFor (*processor) : 10);
    parent.addAndMakeVisible (*viewport);
    return viewport;
}
} // namespace

void QUOXWaveTableEditorComponent::buildViews()
{
    // The editor view over the sampler panel, sharing the page.
    concertina = std::make_unique<QUOXConcertinaPanel> (processor, true);
    concertina->setName ("c_concertinaEditor");
    addAndMakeVisible (*concertina);
    samplerEditor = std::make_unique<QUOXSamplerEditorComponent> (editor, processor, this);
    samplerView = samplerEditor->getSampleView();

    editorView = std::make_unique<juce::Component> ("WTEditorView");
    // The single-cycle view reads this ID to show the edited bank instead of a panel's bank.
    editorView->setComponentID ("WTEditorView");
    editorView->setInterceptsMouseClicks (false, true);

    auto* strip = new QUOXPositionViewport();
    strip->editor = editor;
    strip->processor = processor;
    strip->controller = this;
    positionViewport = strip;
    c_viewportPositions = makeViewport ("c_viewportPositions", *strip, *editorView, processor);

    auto* spectrum = new QUOXFreqDomainViewport();
    spectrum->editor = editor;
    spectrum->processor = processor;
    spectrum->controller = this;
    freqDomainViewport = spectrum;
    c_viewportFreqDomain = makeViewport ("c_viewportFreqDomain", *spectrum, *editorView, processor);

    c_editorOscilloscope = std::make_unique<QUOXOscilloscope>();
    c_editorOscilloscope->setName ("c_editorOscilloscope");
    c_editorOscilloscope->editor = editor;
    c_editorOscilloscope->processor = processor;
    c_editorOscilloscope->controller = this;
    editorView->addAndMakeVisible (*c_editorOscilloscope);
    concertina->addPanels (editorView.get(), samplerEditor.get(), 20000, 20000, true, 0.8f, true, true);
    applySampleZoom();
    // The views' timers then follow the page onto and off the screen themselves (tab changes, the
    // window opening).
    startDisplayTimers();
}

int QUOXWaveTableEditorComponent::toolbarHeight() const
{
    return juce::roundToInt (getHeight() * 0.16696);
}

void QUOXWaveTableEditorComponent::resized()
{
    if (editorView == nullptr)
        return;
    concertina->setBounds (getLocalBounds());
    const int W = editorView->getWidth(), H = editorView->getHeight();
    const int h = toolbarHeight();
    const double r = juce::jmax (0, H - h);
    c_viewportPositions->setBounds (0, h, W, (int) (r * 0.12));
    c_viewportFreqDomain->setBounds (0, (int) (h + r * 0.12), W, (int) (r * 0.23));
    c_editorOscilloscope->setBounds (0, (int) (r * 0.35 + h), W, (int) (r * 0.65));
    // The contents keep their widths (they scroll sideways) and take their viewport's height.
    for (auto* viewport : { c_viewportPositions.get(), c_viewportFreqDomain.get() })
        if (auto* content = viewport->getViewedComponent())
            content->setSize (juce::jmax (content->getWidth(), W), viewport->getMaximumVisibleHeight());
    applySampleZoom();
}

void QUOXWaveTableEditorComponent::stopDisplayTimers()
{
    if (c_editorOscilloscope != nullptr)
        c_editorOscilloscope->stopTimer();
    if (positionViewport != nullptr)
        positionViewport->stopTimer();
    if (freqDomainViewport != nullptr)
        freqDomainViewport->stopTimer();
    if (samplerView != nullptr)
        samplerView->stopTimer();
}

void QUOXWaveTableEditorComponent::startDisplayTimers()
{
    // Each view starts its timer only while it is showing and stops it when it no longer is.
    if (c_editorOscilloscope != nullptr)
        c_editorOscilloscope->startDisplayTimer (viewIntervalMs);
    if (positionViewport != nullptr)
        positionViewport->startStripTimer (viewIntervalMs);
    if (freqDomainViewport != nullptr)
        freqDomainViewport->startViewTimer (viewIntervalMs);
    if (samplerView != nullptr)
        samplerView->startViewTimer (sampleViewIntervalMs);
}

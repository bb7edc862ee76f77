/*
 * Assembles the wavetable editor's page and divides its height among four parts. The constructor
 * builds the children, hands them the shared editor, processor and controller pointers, and wires
 * the position strip to the toolbar's label; its closing setSize runs the first layout, so the
 * children must exist by then. Layout derives the toolbar's height from the controller and splits
 * the rest by fixed shares. When the page is shown, the controller brings zoom, selection, knobs
 * and views up to date.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"

#include "gui/controls/QUOXParameterSlider.h"
#include "gui/wavetableeditor/QUOXViewport.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// Passing true with the content makes the viewport its owner, so callers hand over a fresh object
// and keep only a raw pointer, which is valid no longer than the viewport. Only the horizontal
// scroll bar may appear.
std::unique_ptr<QUOXViewport> makeViewport (const juce::String& name, juce::Component* content)
{
    auto viewport = std::make_unique<QUOXViewport> (name);
    viewport->setViewedComponent (content, true);
    viewport->setScrollBarsShown (false, true);
    return viewport;
}
} // namespace

QUOXWaveTableEditorView::QUOXWaveTableEditorView (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse,
                                                  QUOXWaveTableEditorComponent* controller)
    : editor (editorToUse),
      processor (processorToUse),
      editorComponent (controller)
{
    setName ("WTEditorView");
    // The single-cycle view reads this ID to show the edited bank instead of a panel's bank.
    setComponentID ("WTEditorView");

    c_editorOscilloscope = std::make_unique<QUOXOscilloscope>();
    c_editorOscilloscope->setName ("c_editorOscilloscope");
    c_editorOscilloscope->editor = editor;
    c_editorOscilloscope->processor = processor;
    c_editorOscilloscope->controller = controller;
    addAndMakeVisible (*c_editorOscilloscope);

    auto* strip = new QUOXPositionViewport();
    strip->editor = editor;
    strip->processor = processor;
    strip->controller = controller;
    strip->setOpaque (true);
    positionViewport = strip;
    c_viewportPositions = makeViewport ("c_viewportPositions", strip);
    addAndMakeVisible (*c_viewportPositions);

    auto* spectrum = new QUOXFreqDomainViewport();
    spectrum->editor = editor;
    spectrum->processor = processor;
    spectrum->controller = controller;
    freqDomainViewport = spectrum;
    c_viewportFreqDomain = makeViewport ("c_viewportFreqDomain", spectrum);
    addAndMakeVisible (*c_viewportFreqDomain);

    c_editorHeaderComponent = std::make_unique<QUOXWaveTableEditorViewHeader> (editor, processor, controller);
    c_editorHeaderComponent->setName ("c_editorHeaderComponent");
    addAndMakeVisible (*c_editorHeaderComponent);
    // The strip writes the toolbar's position label as it renders (the strip goes first when the
    // view is destroyed, so the label outlives every call).
    positionViewport->onPositionLabel = [label = c_editorHeaderComponent->c_positionLabel.get()] (const juce::String& text) {
        label->setText (text, juce::dontSendNotification);
    };

    setOpaque (true);
    setSize (800, 460);
}

QUOXWaveTableEditorView::~QUOXWaveTableEditorView()
{
    setLookAndFeel (nullptr);
    c_editorOscilloscope.reset();
    c_viewportPositions.reset();
    c_viewportFreqDomain.reset();
    c_editorHeaderComponent.reset();
}

// Works from the controller's height, so the result does not depend on the bounds the view itself
// was given. A controller 575 high gives 575 x 0.16696 = 96.002, so 96.
int QUOXWaveTableEditorView::toolbarHeight() const
{
    const int controllerHeight = editorComponent != nullptr ? editorComponent->getHeight() : getHeight();
    return juce::roundToInt (controllerHeight * 0.16696);
}

void QUOXWaveTableEditorView::visibilityChanged()
{
    // Hiding the page also lands here, but only showing it needs the refresh. The views are
    // updated last, after zoom, selection and knobs have been dealt with.
    if (! isVisible() || editorComponent == nullptr)
        return;
    editorComponent->propagateZoom();
    editorComponent->selectWholeCycle();
    editorComponent->resetEditSliders();
    editorComponent->updateAllEditorViews (false);
}

void QUOXWaveTableEditorView::paint (juce::Graphics& g)
{
    QUOXWaveTableEditorComponent::paintBackground (g, getLocalBounds());
}

void QUOXWaveTableEditorView::resized()
{
    const int W = getWidth(), H = getHeight();
    const int h = toolbarHeight();
    c_editorHeaderComponent->setBounds (0, 0, W, h);
    // The toolbar's height can exceed H because it comes from the controller; the clamp keeps the
    // shares from going negative. With H 575 and h 96, r is 479: the strip gets 57 rows from 96,
    // the spectrum 110 from 153 and the single-cycle view 311 from 263. Truncation leaves the
    // bottom row to the painted background.
    const double r = juce::jmax (0, H - h);
    c_viewportPositions->setBounds (0, h, W, (int) (r * 0.12));
    c_viewportFreqDomain->setBounds (0, (int) (h + r * 0.12), W, (int) (r * 0.23));
    c_editorOscilloscope->setBounds (0, (int) (r * 0.35 + h), W, (int) (r * 0.65));
    // The contents keep their widths (they scroll sideways) and take their viewport's height.
    for (auto* viewport : { c_viewportPositions.get(), c_viewportFreqDomain.get() })
        if (auto* content = viewport->getViewedComponent())
            content->setSize (juce::jmax (content->getWidth(), W), viewport->getMaximumVisibleHeight());

    // Has to follow the header's setBounds, because the header's own resized also sets the style
    // of this text box.
    QUOXWaveTableEditorComponent::setZoomTextBox (*c_editorHeaderComponent->m_iWTEditorZoom);
    const int thickness = processor != nullptr ? QUOXViewport::scrollBarThicknessFor (*processor) : 10;
    c_viewportPositions->setScrollBarThickness (thickness);
    c_viewportFreqDomain->setScrollBarThickness (thickness);
}

/*
 * Builds the wavetable editor page, an editor view stacked over a sampler panel, and keeps its
 * views in step with the page's size, visibility and loaded presets. Building the page stores
 * pointers to the inner views, and the other methods reach the views through these, testing them
 * for null because they may run before the page is built. The zoom travels from the header's
 * slider to the viewports on building, resizing and showing. Display timers are started and
 * stopped for the views together, and larger changes set a dirty flag.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

namespace
{
// The views redraw at most this often, and only while the page is on screen.
constexpr int viewIntervalMs = 50;
// At 40 ms the sampler view can tick 25 times a second, against 20 times for the 50 ms views.
constexpr int sampleViewIntervalMs = 40;
} // namespace

// The order matters: both panels must exist before the concertina takes them, and the inner view
// pointers must be stored before the zoom and the timers are applied, since both skip a null view.
// The pointers taken with get() own nothing and hold only as long as the editor view keeps its
// children.
void QUOXWaveTableEditorComponent::buildViews()
{
    // The editor view over the sampler panel, sharing the page.
    concertina = std::make_unique<QUOXConcertinaPanel> (processor, true);
    concertina->setName ("c_concertinaEditor");
    addAndMakeVisible (*concertina);
    samplerEditor = std::make_unique<QUOXSamplerEditorComponent> (editor, processor, this);
    samplerView = samplerEditor->getSampleView();

    editorView = std::make_unique<QUOXWaveTableEditorView> (editor, processor, this);
    c_editorOscilloscope = editorView->c_editorOscilloscope.get();
    c_viewportPositions = editorView->c_viewportPositions.get();
    c_viewportFreqDomain = editorView->c_viewportFreqDomain.get();
    positionViewport = editorView->positionViewport;
    freqDomainViewport = editorView->freqDomainViewport;
    concertina->addPanels (editorView.get(), samplerEditor.get(), 20000, 20000, true, 0.8f, true, true);
    propagateZoom();
    // The views' timers then follow the page onto and off the screen themselves (tab changes, the
    // window opening).
    startDisplayTimers();
}

QUOXWaveTableEditorViewHeader* QUOXWaveTableEditorComponent::getHeader() const
{
    return editorView != nullptr ? editorView->c_editorHeaderComponent.get() : nullptr;
}

// Null when either the header or its name field does not exist, so callers have to test the
// result.
juce::TextEditor* QUOXWaveTableEditorComponent::getNameField() const
{
    auto* header = getHeader();
    return header != nullptr ? header->c_wtName.get() : nullptr;
}

// A fixed share of the page height, rounded: a height of 600 gives 100.176, so 100 pixels.
int QUOXWaveTableEditorComponent::toolbarHeight() const
{
    return juce::roundToInt (getHeight() * 0.16696);
}

void QUOXWaveTableEditorComponent::resized()
{
    // The editor view is created after the concertina, so this one test covers both.
    if (editorView == nullptr)
        return;
    concertina->setBounds (getLocalBounds());
    propagateZoom();
    if (auto* header = getHeader())
    {
        // Runs after the concertina has its bounds, because the text box size is taken from the
        // slider's laid-out size.
        setZoomTextBox (*header->m_iWTEditorZoom);
        header->updateNameFieldFont();
    }
}

void QUOXWaveTableEditorComponent::setZoomTextBox (juce::Slider& zoom)
{
    // The box takes 45 percent of the slider's width, rounded down, and its full height: a slider
    // of 200 x 24 gets a box of 90 x 24.
    const int width = (int) (zoom.getWidth() * 0.45), height = zoom.getHeight();
    // The style is set again only when something differs. An editable box counts as a difference,
    // as the box here is read-only.
    if (zoom.getTextBoxPosition() != juce::Slider::TextBoxLeft || zoom.isTextBoxEditable() || zoom.getTextBoxWidth() != width
        || zoom.getTextBoxHeight() != height)
        zoom.setTextBoxStyle (juce::Slider::TextBoxLeft, true, width, height);
}

void QUOXWaveTableEditorComponent::propagateZoom()
{
    // Applied before the header test, so the sample zoom is updated even while there is no header.
    applySampleZoom();
    auto* header = getHeader();
    if (header == nullptr)
        return;
    // The cast drops any fraction: a slider value of 3.7 zooms by 3.
    const int zoom = (int) header->m_iWTEditorZoom->getValue();
    if (freqDomainViewport != nullptr)
        freqDomainViewport->setZoomFactor (zoom);
    if (positionViewport != nullptr)
        positionViewport->setZoom (zoom);
}

void QUOXWaveTableEditorComponent::visibilityChanged()
{
    // Only becoming visible resets the selection and the edit sliders; hiding the page leaves them
    // as they are.
    if (! isVisible())
        return;
    propagateZoom();
    selectWholeCycle();
    resetEditSliders();
    viewsDirty = true;
}

void QUOXWaveTableEditorComponent::selectWholeCycle()
{
    // The selection is touched only while this editor is the oscilloscope's controller.
    if (c_editorOscilloscope == nullptr || c_editorOscilloscope->controller != this)
        return;
    c_editorOscilloscope->selectionStartX = 0;
    c_editorOscilloscope->selectionEndX = c_editorOscilloscope->getWidth();
    c_editorOscilloscope->selectionStart = 0;
    // The last index of a 2048-sample cycle, so the range includes both ends. Pixel and sample
    // limits are set together to describe the same selection.
    c_editorOscilloscope->selectionEnd = 2047;
    // Has to follow the assignments above, as it takes over the range the view holds at this
    // moment.
    takeSampleRangeFromView();
}

void QUOXWaveTableEditorComponent::paintBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The opaque base goes first: both gradient colours are translucent and would otherwise let
    // earlier content show through.
    g.setColour (juce::Colour (0xff323e44));
    g.fillRect (area);
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x4fa2a7b5), -0.04f * w, -0.0154f * h,
                                             juce::Colour (0xbd141618), 0.9467f * w, 1.0615f * h, false));
    g.fillRect (area);
}

void QUOXWaveTableEditorComponent::paint (juce::Graphics& g)
{
    paintBackground (g, getLocalBounds());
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

void QUOXWaveTableEditorComponent::updateAfterPresetLoad()
{
    resetPositionSelection();
    if (samplerView != nullptr)
    {
        // The loaded patch may bring another sample, so the selection is analysed again before the
        // view's timer is restarted.
        samplerView->analyseSelection();
        samplerView->startViewTimer (sampleViewIntervalMs);
    }
    if (freqDomainViewport != nullptr)
        freqDomainViewport->startViewTimer (viewIntervalMs);
    if (positionViewport != nullptr)
        positionViewport->startStripTimer (viewIntervalMs);
    if (auto* header = getHeader())
    {
        // A loaded patch starts from the toolbar's neutral state: full maximum for Generate and
        // Apply (at 0 every generated position would be the same), no solo play and no snapping.
        header->c_genMax->setValue (100.0, juce::dontSendNotification);
        header->c_applyMax->setValue (100.0, juce::dontSendNotification);
        // Unlike the two sliders above, the toggles notify synchronously, so their listeners have
        // already run when the views are marked dirty below.
        header->c_soloSelection->setToggleState (false, juce::sendNotificationSync);
        header->c_snap->setToggleState (false, juce::sendNotificationSync);
    }
    viewsDirty = true;
}

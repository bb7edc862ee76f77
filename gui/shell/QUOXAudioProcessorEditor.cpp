#include "gui/shell/QUOXAudioProcessorEditor.h"

#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
constexpr int kStatusIntervalMs = 100;
constexpr int kSliderIntervalMs = 10;
} // namespace

QUOXAudioProcessorEditor::QUOXAudioProcessorEditor (QUOXAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    // The screen's user area lowers the maxima; a host without a display keeps the stored ones.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        maxWidth = juce::jmin (maxWidth, display->userArea.getWidth());
        maxHeight = juce::jmin (maxHeight, display->userArea.getHeight());
    }
    maxWidth = juce::jmax (maxWidth, minWidth);
    maxHeight = juce::jmax (maxHeight, minHeight);

    mainFrame = std::make_unique<QUOXQuillmothComponent> (this, &processor);

    setResizable (true, true);
    if (processor.pluginWidth == 0 || processor.pluginHeight == 0)
    {
        processor.pluginWidth = processor.pluginDefaultWidth;
        processor.pluginHeight = processor.pluginDefaultHeight;
    }
    addAndMakeVisible (*mainFrame);

    boundsConstrainer.setFixedAspectRatio (processor.pluginSizeRatio);
    boundsConstrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setConstrainer (&boundsConstrainer);
    applyStoredSize();

    setOpaque (true);
    updateTimersForVisibility();
}

QUOXAudioProcessorEditor::~QUOXAudioProcessorEditor()
{
    if (mainFrame != nullptr && mainFrame->hasPaintedOnce)
        processor.createCachedQUOXEditorDelayed();
    stopTimer (kStatusTimer);
    stopTimer (kSliderTimer);
    setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);
    mainFrame.reset();
}

void QUOXAudioProcessorEditor::applyStoredSize()
{
    const int height = processor.pluginHeight;
    const int width = (int) (height * processor.pluginSizeRatio);
    setBoundsConstrained (juce::Rectangle<int> (getX(), getY(), width, height));
}

juce::Component* QUOXAudioProcessorEditor::findChildComponentByID (juce::Component* root, const juce::String& text)
{
    return QUOXQuillmothComponent::findChildComponentByID (root, text);
}

//==============================================================================
void QUOXAudioProcessorEditor::resized()
{
    // A corner drag stores the size at every step; the settings file is written once, when the
    // drag ends.
    if (boundsConstrainer.isDragging)
    {
        processor.pluginWidth = getWidth();
        processor.pluginHeight = getHeight();
    }
    if (mainFrame != nullptr)
        mainFrame->setBounds (mainFrame->getX(), mainFrame->getY(), getWidth(), getHeight());
}

void QUOXAudioProcessorEditor::QUOXComponentBoundsConstrainer::resizeStart()
{
    if (auto* frame = editor.mainFrame.get())
    {
        frame->resizeSnapshot = frame->createComponentSnapshot (frame->getLocalBounds(), true, 1.0f);
        frame->isResizing = true;
        for (auto* child : frame->heavyChildren())
            if (child != nullptr)
                child->setVisible (false);
    }
    isDragging = true;
}

void QUOXAudioProcessorEditor::QUOXComponentBoundsConstrainer::resizeEnd()
{
    if (auto* frame = editor.mainFrame.get())
    {
        for (auto* child : frame->heavyChildren())
            if (child != nullptr)
                child->setVisible (true);
        frame->isResizing = false;
        frame->resizeSnapshot = {};
        frame->resized();
        frame->repaint();
    }
    const bool dragged = isDragging;
    isDragging = false;
    if (dragged)
    {
        editor.processor.pluginWidth = editor.getWidth();
        editor.processor.pluginHeight = editor.getHeight();
        editor.processor.writeSettingsToFile();
    }
    editor.resized();
}

//==============================================================================
void QUOXAudioProcessorEditor::setSkin (int newSkinIndex)
{
    juce::ignoreUnused (newSkinIndex);
}

//==============================================================================
void QUOXAudioProcessorEditor::visibilityChanged()
{
    updateTimersForVisibility();
}

void QUOXAudioProcessorEditor::parentHierarchyChanged()
{
    updateTimersForVisibility();
}

void QUOXAudioProcessorEditor::updateTimersForVisibility()
{
    if (isShowing())
    {
        if (! isTimerRunning (kStatusTimer))
            startTimer (kStatusTimer, kStatusIntervalMs);
        if (! isTimerRunning (kSliderTimer))
            startTimer (kSliderTimer, kSliderIntervalMs);
    }
    else
    {
        stopTimer (kStatusTimer);
        stopTimer (kSliderTimer);
    }
}

void QUOXAudioProcessorEditor::timerCallback (int timerID)
{
    if (timerID == kSliderTimer)
        serviceSliderTimer();
    else
        serviceStatusTimer();
}

juce::String QUOXAudioProcessorEditor::errorStatusText (int errorNumber)
{
    return "Error state #" + juce::String (errorNumber) + " - reload plugin";
}

void QUOXAudioProcessorEditor::serviceSliderTimer()
{
}

void QUOXAudioProcessorEditor::serviceStatusTimer()
{
    if (mainFrame == nullptr || ! mainFrame->isConstructed)
        return;
    if (processor.presetChanged.exchange (false))
        mainFrame->updateAfterPresetLoad();
    if (processor.uiUpdateFlags[0].exchange (false))
    {
        if (processor.uiUpdateFlags[1].exchange (false))
            mainFrame->updateAll();
        if (processor.uiUpdateFlags[2].exchange (false))
            mainFrame->updateMatrixCurves();
        if (processor.uiUpdateFlags[3].exchange (false))
            repaintParameterSliders (processor.uiUpdateParameter[0].exchange (-1), processor.uiUpdateParameter[1].exchange (-1));
    }
}

void QUOXAudioProcessorEditor::repaintParameterSliders (int, int)
{
}

#include "gui/shell/QUOXAudioProcessorEditor.h"

#include "gui/panels/QUOXKeyboardComponent.h"

#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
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

    // Every slider of the new panels registers itself again when it binds.
    processor.parameterSliders.clear();
    mainFrame = std::make_unique<QUOXQuillmothComponent> (this, &processor);

    setResizable (true, true);
    // A stored size the window can never have had (0, negative, below the smallest window) is
    // broken settings: the editor opens at the design size, not squeezed to the smallest one.
    if (processor.pluginWidth < minWidth || processor.pluginHeight < minHeight)
    {
        processor.pluginWidth = processor.pluginDefaultWidth;
        processor.pluginHeight = processor.pluginDefaultHeight;
    }
    tooltipWindow.setLookAndFeel (skinAt (processor.skinIndex));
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
    keepStandaloneWindowOnScreen();
    const int height = processor.pluginHeight;
    const int width = (int) (height * processor.pluginSizeRatio);
    setBoundsConstrained (juce::Rectangle<int> (getX(), getY(), width, height));
    // The window has followed the new size: it is moved inside the screen once more.
    keepStandaloneWindowOnScreen();
}

bool QUOXAudioProcessorEditor::keepStandaloneWindowOnScreen()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return true;
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    if (window == nullptr || ! window->isOnDesktop())
        return false;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return false;
    // Everything around the editor: the window's title bar and borders, and the frame the window
    // manager draws outside the window.
    juce::BorderSize<int> outerFrame;
    // The window manager tells its frame a little after the window appears: until then the
    // window is placed without it and looked at again.
    bool frameKnown = false;
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
        {
            outerFrame = *frame;
            frameKnown = true;
        }
    const int frameWidth = window->getWidth() - getWidth() + outerFrame.getLeftAndRight();
    const int frameHeight = window->getHeight() - getHeight() + outerFrame.getTopAndBottom();
    const auto area = display->userArea;
    const int limitWidth = juce::jmax (minWidth, area.getWidth() - frameWidth);
    const int limitHeight = juce::jmax (minHeight, area.getHeight() - frameHeight);
    if (limitWidth != maxWidth || limitHeight != maxHeight)
    {
        maxWidth = limitWidth;
        maxHeight = limitHeight;
        boundsConstrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    }
    if (getWidth() > maxWidth || getHeight() > maxHeight)
        setBoundsConstrained (getBounds());

    // The window follows the editor's size; then it is moved inside the area, frame and all.
    const auto outer = outerFrame.addedTo (window->getBounds());
    const auto inside = outer.constrainedWithin (area);
    if (inside.getPosition() != outer.getPosition())
        window->setTopLeftPosition (inside.getX() + outerFrame.getLeft(), inside.getY() + outerFrame.getTop());
    return frameKnown;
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
    updateSkinScale();
    clearSkinImageCaches();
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
int QUOXAudioProcessorEditor::clampSkinIndex (int index, int numSkins)
{
    if (numSkins <= 0)
        return 0;
    return juce::jlimit (0, numSkins - 1, index);
}

QUOXLookAndFeel* QUOXAudioProcessorEditor::skinAt (int index) const
{
    return juce::isPositiveAndBelow (index, processor.lookAndFeels.size()) ? processor.lookAndFeels[index] : nullptr;
}

void QUOXAudioProcessorEditor::clearSkinImageCaches()
{
    for (auto* skin : processor.lookAndFeels)
        skin->clearImageCaches();
}

void QUOXAudioProcessorEditor::setSkin (int newSkinIndex)
{
    clearSkinImageCaches();
    processor.skinIndex = clampSkinIndex (newSkinIndex, processor.lookAndFeels.size());
    updateSkinScale();
    setLookAndFeel (skinAt (processor.skinIndex));
    tooltipWindow.setLookAndFeel (&getLookAndFeel());
    if (mainFrame != nullptr)
        mainFrame->setLookAndFeel (&getLookAndFeel());
}

void QUOXAudioProcessorEditor::updateSkinScale()
{
    // The drawing scales with the window as it is, also after a host resize that stores no size.
    if (auto* skin = skinAt (processor.skinIndex))
    {
        skin->zoomX = processor.pluginDefaultWidth > 0 ? (float) getWidth() / (float) processor.pluginDefaultWidth : 1.0f;
        skin->zoomY = processor.pluginDefaultHeight > 0 ? (float) getHeight() / (float) processor.pluginDefaultHeight : 1.0f;
    }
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
    frameSource.windowChanged();
    if (mainFrame != nullptr)
        mainFrame->windowShowingChanged();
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
    {
        if (mainFrame != nullptr && mainFrame->keyboardComponent != nullptr)
            mainFrame->keyboardComponent->pollIncomingMidi();
        serviceSliderTimer();
    }
    else
        serviceStatusTimer();
}

juce::String QUOXAudioProcessorEditor::errorStatusText (int errorNumber)
{
    // What each error means for the user; "reload plugin" only where reloading is the remedy.
    const char* meaning = " - reload plugin";
    switch (errorNumber)
    {
        case 5: meaning = " - preset file not writable"; break;
        case 6: meaning = " - preset file not readable"; break;
        case 7: meaning = " - preset version not supported"; break;
        case 8:
        case 9: meaning = " - preset wavetable unreadable"; break;
        case 10: meaning = " - preset data incomplete"; break;
        case 12: meaning = " - settings file not writable"; break;
        case 13: meaning = " - settings file not readable"; break;
        case 25: meaning = " - maximum buffer size exceeded"; break;
        default: break;
    }
    return "Error state #" + juce::String (errorNumber) + meaning;
}

float QUOXAudioProcessorEditor::sliderValueForController (const juce::Slider& slider, float normalisedValue)
{
    const double start = slider.getMinimum();
    const double end = slider.getMaximum();
    return (float) (start + (juce::jmax (start, end) - start) * juce::jlimit (0.0f, 1.0f, normalisedValue));
}

void QUOXAudioProcessorEditor::serviceSliderTimer()
{
    if (mainFrame == nullptr || ! mainFrame->isConstructed)
        return;
    int controller = -1;
    float value = 0.0f;
    // The audio thread only posts the controller and its value; the control is looked up here,
    // on the message thread.
    if (! processor.midiCCMap.takePendingControl (controller, value))
        return;
    const auto targetID = processor.midiCCMap.getEntry (controller).componentID;
    if (targetID.isEmpty())
        return;
    if (auto* slider = dynamic_cast<QUOXSlider*> (findChildComponentByID (mainFrame.get(), targetID)))
        slider->setValue (sliderValueForController (*slider, value), juce::sendNotificationAsync);
}

void QUOXAudioProcessorEditor::updateStatus()
{
    const bool error = processor.showErrorState.load();
    const int number = processor.errorState.load();
    auto text = error ? errorStatusText (number) : juce::String();
    juce::String tooltip;
    // An error about a file gives the system's reason on the line (narrow: a file name would be
    // cut off) and the file's whole path with the reason in the tooltip.
    if (error)
    {
        if (const auto detail = processor.getErrorDetail(); detail.number == number && detail.file != juce::File())
        {
            tooltip = text + "\n" + detail.file.getFullPathName() + "\n" + detail.reason;
            text += " (" + detail.reason + ")";
        }
    }
    if (text == statusText && error == statusIsError)
        return;
    statusText = text;
    statusIsError = error;
    if (mainFrame != nullptr)
        mainFrame->showStatus (statusText, statusIsError, tooltip);
}

void QUOXAudioProcessorEditor::serviceStatusTimer()
{
    if (mainFrame == nullptr || ! mainFrame->isConstructed)
        return;
    // Once, when the window has come on screen: later the user may move it where they like, to
    // another screen too.
    if (! windowPlacedOnScreen)
        windowPlacedOnScreen = keepStandaloneWindowOnScreen();
    updateStatus();
    if (processor.presetChanged.exchange (false))
        mainFrame->updateAfterPresetLoad();
    if (processor.uiUpdateFlags[0].exchange (false))
    {
        if (processor.uiUpdateFlags[1].exchange (false))
            mainFrame->updateAll();
        if (processor.uiUpdateFlags[2].exchange (false))
            mainFrame->updateMatrixCurves();
        if (processor.uiUpdateFlags[3].exchange (false))
        {
            const int first = processor.uiUpdateParameter[0].exchange (-1);
            const int second = processor.uiUpdateParameter[1].exchange (-1);
            repaintParameterSliders (first, second);
        }
        const bool browserRefresh = processor.presetBrowserNeedsRefresh.exchange (false);
        const bool rescan = processor.presetRescanRequested.exchange (false);
        mainFrame->servePresetBrowser (browserRefresh, rescan);
    }
    if (processor.loadPresetFailed.exchange (false))
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load preset failed",
                                                "Invalid data structure.", "Continue", this);
    mainFrame->showVoices (processor.engine.poly.numNotesPlaying(), processor.engine.poly.numOscsPlaying());
}

juce::StringArray QUOXAudioProcessorEditor::parameterIDsToRepaint (int destination1, int destination2) const
{
    // -1, -1 asks for every slider; 0 is no destination at all.
    juce::StringArray ids;
    for (const int destination : { destination1, destination2 })
    {
        if (destination <= 0)
            continue;
        const auto found = processor.parameterIDByModDestination.find (destination);
        if (found != processor.parameterIDByModDestination.end())
            ids.add (found->second);
    }
    return ids;
}

void QUOXAudioProcessorEditor::repaintParameterSliders (int destination1, int destination2)
{
    const bool all = destination1 == -1 && destination2 == -1;
    const auto ids = all ? juce::StringArray() : parameterIDsToRepaint (destination1, destination2);
    if (! all && ids.isEmpty())
        return;
    for (auto* slider : processor.parameterSliders)
        if (slider != nullptr && QUOXShowingWatcher::isVisibleInAWindow (*slider) && (all || ids.contains (slider->getComponentID(), true)))
            slider->repaint();
}

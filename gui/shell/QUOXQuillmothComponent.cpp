/*
 * Builds the main frame's panels and seven tab pages, lays them out as fractions of the frame's
 * size and passes keys, wheel turns, theme colours and refresh requests on to them. The
 * constructor makes the children first and sets the size last, which brings the first full layout
 * through resized; the destructor undoes this in a fixed order, because several containers hold
 * children they do not own. Pages are reached by tab index and cast to their type, so a page that
 * is missing is skipped. The same resized path later rebuilds the side panel when its width
 * changes, while a corner drag replaces layout and painting by a scaled snapshot.
 */
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/shell/QUOXQuillmothComponent.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXParameterLinkHub.h"
#include "gui/modulation/QUOXArpComponent.h"
#include "gui/modulation/QUOXLFOMsegComponent.h"
#include "gui/panels/QUOXFXComponent.h"
#include "gui/panels/QUOXFilterComponent.h"
#include "gui/panels/QUOXGeneratorsComponent.h"
#include "gui/panels/QUOXKeyboardComponent.h"
#include "gui/panels/QUOXLogoComponent.h"
#include "gui/panels/QUOXMasterVoicingComponent.h"
#include "gui/panels/QUOXMatrixComponent.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "gui/shell/QUOXPlaceholderPage.h"
#include "gui/presets/QUOXComboPreset.h"
#include "gui/shell/QUOXPresetEditorComponent.h"
#include "gui/shell/QUOXShellTheme.h"
#include "gui/shell/QUOXSidePanelComponent.h"
#include "gui/shell/QUOXSidePanelHeader.h"
#include "gui/shell/QUOXTabPageTimers.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

// The order must match TabIndex: the constructor uses one index for the name, the colour and the
// choice of page class.
const char* const QUOXQuillmothComponent::tabNames[numTabs] = {
    "WT EDITOR", "FILTER", "LFO MSEG ENV", "MATRIX", "FX", "ARP", "PRESET"
};

// Opaque ARGB colours used while the tabs are being made; lookAndFeelChanged, near the
// constructor's end, replaces them with the theme's.
const juce::uint32 QUOXQuillmothComponent::initialTabColours[numTabs] = {
    0xff3e3e3e, 0xff334761, 0xff68493e, 0xff2d5f33, 0xff7d7d3b, 0xff73376c, 0xff3d6065
};

namespace
{
// These equal what resized computes for a 1420 x 820 frame: 0.1014 * 1420 = 143.99 gives 144, and
// 0.03 * 820 = 24.6 gives 25. At that size the first layout therefore keeps the panel made in the
// constructor.
constexpr int kSidePanelDesignWidth = 144;
constexpr int kSidePanelDesignTitleHeight = 25;
constexpr int kTabWheelIntervalMs = 50;

} // namespace

QUOXQuillmothComponent::QUOXQuillmothComponent (QUOXAudioProcessorEditor* ownerEditor, QUOXAudioProcessor* ownerProcessor)
    : editor (ownerEditor),
      processor (ownerProcessor)
{
    lastTabWheelTime = juce::Time::currentTimeMillis();
    setName ("QuillmothComponent");

    masterVoicingComponent = std::make_unique<QUOXMasterVoicingComponent> (editor, processor);
    masterVoicingComponent->setName ("masterVoicingComponent");
    addAndMakeVisible (*masterVoicingComponent);
    headerComponent = std::make_unique<QUOXHeaderComponent> (editor, processor);
    headerComponent->setName ("headerComponent");
    addAndMakeVisible (*headerComponent);
    logoComponent = std::make_unique<QUOXLogoComponent> (editor, processor);
    logoComponent->setName ("logoComponent");
    addAndMakeVisible (*logoComponent);

    sidePanelComponent = std::make_unique<QUOXSidePanelComponent> (editor, processor);
    // Needs sidePanelComponent, which it puts into the new panel as content. The header does not
    // exist yet, so layoutSidePanel leaves it out and the title bar is attached two lines further
    // down.
    layoutSidePanel (kSidePanelDesignWidth, kSidePanelDesignTitleHeight);
    sidePanelHeader = std::make_unique<QUOXSidePanelHeader> (this);
    // The last false keeps ownership with sidePanelHeader; the panel must not delete it, since
    // layoutSidePanel moves the same header to a new panel.
    sidePanel->setTitleBarComponent (sidePanelHeader.get(), false, false);

    tabbedComponent = std::make_unique<QUOXTabbedComponent> (juce::TabbedButtonBar::TabsAtLeft);
    tabbedComponent->setTabBarDepth (30);
    // Set before any tab is added. A call that arrives while tabs are still being added does
    // nothing, because tabTimersChanged waits until all numTabs exist.
    tabbedComponent->tabTimersCallback = [this] (int index) { tabTimersChanged (index); };
    for (int i = 0; i < numTabs; ++i)
    {
        juce::Component* page = nullptr;
        if (i == tabPreset)
            page = new QUOXPresetEditorComponent (editor, processor);
        else if (i == tabLFOMsegEnv)
            page = new QUOXLFOMsegComponent (editor, processor);
        else if (i == tabArp)
            page = new QUOXArpComponent (editor, processor);
        else if (i == tabWTEditor)
            page = new QUOXWaveTableEditorComponent (editor, processor);
        else if (i == tabFilter)
            page = new QUOXFilterComponent (editor, processor);
        else if (i == tabMatrix)
            page = new QUOXMatrixComponent (editor, processor);
        else if (i == tabFX)
            page = new QUOXFXComponent (editor, processor);
        else
            page = new QUOXPlaceholderPage (tabNames[i], juce::Colour (initialTabColours[i]));
        // The final true hands the page to the tab host, which deletes it; this is why page is a
        // plain pointer here and no member keeps it.
        tabbedComponent->addTab (tabNames[i], juce::Colour (initialTabColours[i]), page, true);
    }
    tabbedComponent->setCurrentTabIndex (tabWTEditor, true);
    // Adding the first tab has already made index 0 current, and selecting the current index again
    // reports no change. The handler is therefore called by hand for the starting page.
    tabbedComponent->currentTabChanged (tabWTEditor, {});
    tabbedComponent->setOutline (0);
    tabbedComponent->setOpaque (false);
    lastTabWheelTime = juce::Time::currentTimeMillis();

    keyboardComponent = std::make_unique<QUOXKeyboardComponent> (editor, processor);
    keyboardComponent->setName ("keyboardComponent");
    // The keyboard state is the processor's and outlives editors: clearing it here would forget
    // notes that are sounding (a later release would find them off and send no note-off).
    processor->keyboardState.addListener (this);
    generatorsComponent = std::make_unique<QUOXGeneratorsComponent> (editor, processor);
    generatorsComponent->setName ("generatorsComponent");

    innerConcertinaPanel = std::make_unique<QUOXConcertinaPanel> (processor, false);
    concertinaPanel = std::make_unique<QUOXConcertinaPanel> (processor, true);
    concertinaPanel->setName ("c_concertinaPanel");
    innerConcertinaPanel->addPanels (generatorsComponent.get(), tabbedComponent.get(), 20000, 20000, true, 0.37465f, false, false);
    concertinaPanel->addPanels (innerConcertinaPanel.get(), keyboardComponent.get(), 20000, 20000, false, 0.89339f, true, false);
    innerConcertinaPanel->setOpaque (false);
    concertinaPanel->setOpaque (false);
    addAndMakeVisible (*concertinaPanel);

    // The frame listens to its own key events, so a key that no child used on its way up from the
    // focused component ends in the two-argument keyPressed below.
    addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // Has to follow the making of the tabs, side panel and keyboard, as it skips whatever is still
    // null.
    lookAndFeelChanged();
    setOpaque (true);
    // A new component is 0 x 0, so a size of at least 1 x 1 is sure to be a change and makes
    // resized run, now with concertinaPanel set. A stored size of 0 would otherwise leave the
    // frame without a layout.
    setSize (juce::jmax (1, processor->pluginWidth), juce::jmax (1, processor->pluginHeight));

    processor->presetChanged = true;
    processor->requestAllUIUpdates();
    isConstructed = true;
}

QUOXQuillmothComponent::~QUOXQuillmothComponent()
{
    isConstructed = false;
    // The listeners go before any child does: deleting a focused child changes the focus, and that
    // callback would reach a half-destroyed frame.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeKeyListener (this);
    processor->keyboardState.removeListener (this);
    // Comes before the loop, because a change here runs lookAndFeelChanged, which gives the side
    // panel and the keyboard an explicit look-and-feel again.
    setLookAndFeel (nullptr);
    for (juce::Component* child : std::initializer_list<juce::Component*> { sidePanel.get(), sidePanelComponent.get(), generatorsComponent.get(),
                         keyboardComponent.get() })
        if (child != nullptr)
            child->setLookAndFeel (nullptr);
    if (sidePanel != nullptr)
    {
        // The panel owns neither its content nor its title bar. It lets go of both here, so that
        // it holds no pointer to them when they are deleted by their own members.
        sidePanel->setContent (nullptr, false);
        sidePanel->setTitleBarComponent (nullptr, false, false);
    }
    // The concertinas take the panels out of their holders, so they go while the panels live.
    concertinaPanel.reset();
    innerConcertinaPanel.reset();
    generatorsComponent.reset();
    if (sidePanelHeader != nullptr)
        sidePanelHeader->setLookAndFeel (nullptr);
    sidePanelHeader.reset();
    // Deletes the tab pages as well. By now the inner concertina that held this component is gone.
    tabbedComponent.reset();
    keyboardComponent.reset();
    masterVoicingComponent.reset();
    headerComponent.reset();
    logoComponent.reset();
    sidePanel.reset();
    resizeSnapshot = {};
    sidePanelComponent.reset();
}

juce::Component* QUOXQuillmothComponent::findChildComponentByID (juce::Component* root, const juce::String& text)
{
    if (root == nullptr)
        return nullptr;
    juce::Component* held = nullptr;
    for (auto* child : root->getChildren())
    {
        if (child->getName().equalsIgnoreCase (text))
            return child;
        // Matches component names, not component IDs. Take children A (a match inside), B (has
        // children) and C (itself named text): A's match is held, and B ends the search with it
        // before C is looked at. If B had no children, C would be reached and would win.
        if (child->getNumChildComponents() > 0)
        {
            if (held != nullptr)
                return held;
            held = findChildComponentByID (child, text);
        }
    }
    return held;
}

// Gives null for a missing tab host or an index out of range. Callers feed the result to
// dynamic_cast, which turns null into null, so one test covers both a missing page and a page of
// another type.
juce::Component* QUOXQuillmothComponent::getPage (int tabIndex) const
{
    if (tabbedComponent == nullptr || tabIndex < 0 || tabIndex >= tabbedComponent->getNumTabs())
        return nullptr;
    return tabbedComponent->getTabContentComponent (tabIndex);
}

juce::Array<juce::Component*> QUOXQuillmothComponent::heavyChildren() const
{
    // The keyboard and the oscillator column are not listed because they sit inside
    // concertinaPanel. Fetch the list afresh for each use: layoutSidePanel can replace the side
    // panel, and entries may be null.
    return { masterVoicingComponent.get(), headerComponent.get(), concertinaPanel.get(), logoComponent.get(), sidePanel.get(),
             tabbedComponent.get() };
}

//==============================================================================
void QUOXQuillmothComponent::tabTimersChanged (int newTabIndex)
{
    if (tabbedComponent == nullptr || tabbedComponent->getNumTabs() < numTabs)
        return;
    runPageTimers (newTabIndex);
    auto* page = getPage (newTabIndex);
    // The LFO and arpeggiator pages do not get the focus on selection. The isShowing test is
    // needed because JUCE expects a component to be on screen when it grabs the focus.
    if (page != nullptr && newTabIndex != tabLFOMsegEnv && newTabIndex != tabArp && page->isShowing())
        page->grabKeyboardFocus();
}

void QUOXQuillmothComponent::runPageTimers (int currentTab)
{
    // Stops the current page's timers too, so that after any switch at most one page is running.
    // Pages without QUOXTabPageTimers fail the cast and are passed over.
    for (int i = 0; i < numTabs; ++i)
        if (auto* timers = dynamic_cast<QUOXTabPageTimers*> (getPage (i)))
            timers->stopDisplayTimers();
    // A hidden editor (a host's closed one, the cached one) runs no page's timers, whatever its
    // current tab; they start when its window shows.
    if (! QUOXShowingWatcher::isVisibleInAWindow (*this))
        return;
    if (auto* timers = dynamic_cast<QUOXTabPageTimers*> (getPage (currentTab)))
        timers->startDisplayTimers();
}

void QUOXQuillmothComponent::windowShowingChanged()
{
    // Goes straight to runPageTimers rather than tabTimersChanged, so opening the window does not
    // move the keyboard focus.
    if (tabbedComponent != nullptr && tabbedComponent->getNumTabs() >= numTabs)
        runPageTimers (tabbedComponent->getCurrentTabIndex());
}

bool QUOXQuillmothComponent::wheelSwitchTab (float deltaY, juce::int64 timeMs)
{
    // With the last switch at 1000 ms, an event at 1030 is dropped and one at 1050 is taken. A
    // dropped event leaves lastTabWheelTime alone, so a steady spin keeps switching instead of
    // being held off until it stops.
    if (timeMs - lastTabWheelTime < kTabWheelIntervalMs)
        return false;
    lastTabWheelTime = timeMs;
    const int n = tabbedComponent->getNumTabs();
    if (n <= 0)
        return false;
    const int current = tabbedComponent->getCurrentTabIndex();
    // A delta of exactly 0, as from a sideways wheel, keeps the current tab but still uses up the
    // interval and returns true.
    int next = current;
    // With 7 tabs, going forward from 6 gives 7 % 7 = 0, and going back from 0 gives 6 % 7 = 6.
    // Adding n - 1 instead of subtracting 1 keeps the remainder from becoming negative.
    if (deltaY < 0.0f)
        next = (current + 1) % n;
    else if (deltaY > 0.0f)
        next = (current + n - 1) % n;
    tabbedComponent->setCurrentTabIndex (next, true);
    return true;
}

void QUOXQuillmothComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (dynamic_cast<juce::TabBarButton*> (event.originalComponent) == nullptr || tabbedComponent == nullptr)
        return;
    auto& bar = tabbedComponent->getTabbedButtonBar();
    // A tab button belonging to another tab bar inside the frame would pass the cast above; the
    // position test leaves only this bar.
    if (! bar.getScreenBounds().contains (event.getScreenPosition()))
        return;
    wheelSwitchTab (wheel.deltaY, event.eventTime.toMilliseconds());
}

bool QUOXQuillmothComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // While the wavetable page is current it gets each key first, ahead of Tab handling and the
    // note keys.
    if (tabbedComponent != nullptr && tabbedComponent->getCurrentTabIndex() == tabWTEditor)
        if (auto* wtEditor = dynamic_cast<QUOXWaveTableEditorComponent*> (getPage (tabWTEditor)))
            if (wtEditor->handleEditorKey (key))
            {
                // The keyboard is handed the key as well, but its answer is ignored, since the
                // page has already used the key.
                if (keyboardComponent != nullptr)
                    keyboardComponent->keyPressed (key);
                return true;
            }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        // Tab moves the focus forwards and Shift+Tab backwards. The key counts as used even when
        // nothing has the focus, so it is not passed on.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->moveKeyboardFocusToSibling (! key.getModifiers().isShiftDown());
        return true;
    }
    // Note keys play the on-screen keyboard; every other key goes on to the host and to the
    // buttons' shortcuts (Page Up / Page Down step through the presets).
    return keyboardComponent != nullptr && keyboardComponent->keyPressed (key);
}

bool QUOXQuillmothComponent::keyStateChanged (bool isKeyDown, juce::Component*)
{
    // A focused text field keeps its keys, and the keyboard never plays from them.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;
    return keyboardComponent != nullptr && keyboardComponent->keyStateChanged (isKeyDown);
}

void QUOXQuillmothComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    releaseHeldKeysIfFocusLeft (focusedComponent);
}

void QUOXQuillmothComponent::releaseHeldKeysIfFocusLeft (juce::Component* focused)
{
    if (keyboardComponent == nullptr || keyboardComponent->c_midiKeyboard == nullptr)
        return;
    auto* window = getTopLevelComponent();
    // A null focus means that no component here has it, which counts as outside. Moving from one
    // slider to another stays inside and keeps held notes sounding; moving into a text field
    // passes this test but is caught by the next one.
    const bool insideWindow = focused != nullptr && (focused == window || window->isParentOf (focused));
    if (insideWindow && dynamic_cast<juce::TextEditor*> (focused) == nullptr)
        return;
    // The keyboard's own focus-loss handling sends the note-offs of every key it holds.
    keyboardComponent->c_midiKeyboard->focusLost (juce::Component::focusChangedDirectly);
}

//==============================================================================
void QUOXQuillmothComponent::updateAfterPresetLoad()
{
    // Called directly although the look-and-feel object is unchanged, because the theme colours
    // are read from the processor and have to be fetched again.
    lookAndFeelChanged();
    if (auto* wtEditor = dynamic_cast<QUOXWaveTableEditorComponent*> (getPage (tabWTEditor)))
        wtEditor->updateAfterPresetLoad();
    if (auto* lfoMseg = dynamic_cast<QUOXLFOMsegComponent*> (getPage (tabLFOMsegEnv)))
        lfoMseg->resetTemplateBoxes();
    repaint();
    // A load on a loader thread tells the parameters' listeners only with the next audio block,
    // which a stopped host or a program without an audio device may not run for a while: the
    // controls read the loaded values now.
    juce::SharedResourcePointer<QUOXParameterLinkHub>()->pollAll();
    processor->requestAllUIUpdates();
}

void QUOXQuillmothComponent::updateMatrixCurves()
{
    if (auto* matrix = dynamic_cast<QUOXMatrixComponent*> (getPage (tabMatrix)))
        matrix->updateAllCurves();
}

// The header and the side panel's content are used without a null test, so this may run only
// between the end of the constructor and the start of the destructor.
void QUOXQuillmothComponent::updateAll()
{
    const auto preset = processor->getCurrentPreset();
    headerComponent->setPresetText (preset.category + " " + preset.name);
    if (auto* settingsPage = dynamic_cast<QUOXPresetEditorComponent*> (getPage (tabPreset)))
        settingsPage->updateAll();
    if (auto* lfoMseg = dynamic_cast<QUOXLFOMsegComponent*> (getPage (tabLFOMsegEnv)))
        lfoMseg->updateMSEGPanes();
    if (auto* arp = dynamic_cast<QUOXArpComponent*> (getPage (tabArp)))
        arp->updateStepSeqInvertButtons();
    if (auto* fx = dynamic_cast<QUOXFXComponent*> (getPage (tabFX)))
        fx->updateAllBusPanes();
    sidePanelComponent->showCustomModulatorNames();
    if (keyboardComponent != nullptr)
        keyboardComponent->showBendRange();
}

void QUOXQuillmothComponent::toggleMaximizedTabs()
{
    // Just the pair inner 2, outer 0 counts as maximized. From there both become 1; from any other
    // pair, for example inner 2 with outer 1, the result is inner 2, outer 0.
    const bool maximized = innerConcertinaPanel->layoutMode == 2 && concertinaPanel->layoutMode == 0;
    innerConcertinaPanel->layoutMode = maximized ? 1 : 2;
    innerConcertinaPanel->applyLayoutMode (true);
    concertinaPanel->layoutMode = maximized ? 1 : 0;
    concertinaPanel->applyLayoutMode (true);
}

void QUOXQuillmothComponent::showStatus (const juce::String& text, bool isError, const juce::String& tooltip)
{
    headerComponent->setStatus (text, isError, tooltip);
}

void QUOXQuillmothComponent::showVoices (int voices, int oscillators)
{
    // The master panel's counter, found once by its name.
    if (! voicesLabelLookedUp)
    {
        // The lookup is marked as done only when it found a label, so a failed search is repeated
        // on the next call. The SafePointer becomes null if the label is deleted, and the text is
        // then left alone.
        voicesLabel = dynamic_cast<juce::Label*> (findChildComponentByID (this, "c_voices"));
        voicesLabelLookedUp = voicesLabel != nullptr;
    }
    // Asked ten times a second: the text is built only when a count changed.
    if (voicesLabel != nullptr && (voices != shownVoices || oscillators != shownOscillators))
    {
        // Both start at -1, so the first call writes its text even for "0/0".
        shownVoices = voices;
        shownOscillators = oscillators;
        voicesLabel->setText (juce::String (voices) + "/" + juce::String (oscillators), juce::dontSendNotification);
    }
}

void QUOXQuillmothComponent::servePresetBrowser (bool refresh, bool rescan)
{
    // Without an open preset browser the requests are dropped, and no rescan runs.
    QUOXComboPreset::serveOpenBrowser (*this, refresh, rescan);
}

//==============================================================================
juce::Rectangle<int> QUOXQuillmothComponent::sizeForMenuId (int menuId, int minWidth, int minHeight)
{
    // Entry 3 has factor 0.75 and gives 1065 x 615. The order must match the texts in
    // selectSizeMenu, whose item IDs are the index plus 1.
    static constexpr float factors[] = { 0.25f, 0.5f, 0.75f, 0.8f, 0.9f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
    float factor = 1.0f;
    if (menuId >= 1 && menuId <= 10)
        factor = factors[menuId - 1];
    int width = (int) (1420.0f * factor);
    int height = (int) (820.0f * factor);
    // One side below its minimum replaces both sides. Entry 1 gives 355 x 205, so with minimums of
    // 425 x 300 the result is 425 x 300.
    if (width < minWidth || height < minHeight)
    {
        width = minWidth;
        height = minHeight;
    }
    return { 0, 0, width, height };
}

void QUOXQuillmothComponent::selectSizeMenu()
{
    juce::PopupMenu menu;
    // The menu opens outside the frame's component tree and would not inherit its look-and-feel.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Set Zoom");
    static const char* const texts[] = { "25%", "50%", "75%", "80%", "90%", "100%", "125%", "150%", "175%", "200%" };
    for (int i = 0; i < 10; ++i)
        menu.addItem (i + 1, texts[i]);
    menu.addSeparator();
    // ID 20 lies outside 1 to 10, so sizeForMenuId keeps its starting factor of 1.0 and returns
    // 1420 x 820 before the minimum check.
    menu.addItem (20, "100% (default)");
    // The menu returns at once and answers later. If the editor is closed in between, this pointer
    // is null and the choice is dropped.
    juce::Component::SafePointer<QUOXQuillmothComponent> frame (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [frame] (int result) {
        if (frame != nullptr)
            frame->applySizeMenuChoice (result);
    });
}

void QUOXQuillmothComponent::applySizeMenuChoice (int menuId)
{
    if (menuId <= 0)
        return;
    const int minWidth = editor != nullptr ? editor->minWidth : 425;
    const int minHeight = editor != nullptr ? editor->minHeight : 300;
    const auto size = sizeForMenuId (menuId, minWidth, minHeight);
    // The fields are set first, since both writing the settings and applyStoredSize, which is
    // passed no size, come after them.
    processor->pluginWidth = size.getWidth();
    processor->pluginHeight = size.getHeight();
    processor->writeSettingsToFile();
    if (editor != nullptr)
        editor->applyStoredSize();
}

//==============================================================================
void QUOXQuillmothComponent::paint (juce::Graphics& g)
{
    if (isResizing)
    {
        // Drawn unscaled, because resized has already brought the snapshot to the frame's size.
        if (resizeSnapshot.isValid() && ! g.getClipBounds().isEmpty())
            g.drawImageAt (resizeSnapshot, 0, 0);
        return;
    }
    hasPaintedOnce = true;
    // The constructor declared the frame opaque, so it has to fill its whole area; the gaps
    // between the panels show this black.
    g.fillAll (juce::Colour (0xff000000));
}

void QUOXQuillmothComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    if (isResizing)
    {
        // During a drag the children keep their old bounds, so resized must run once more with
        // isResizing off to lay them out. A zero width or height leaves the snapshot as it is.
        if (resizeSnapshot.isValid() && w > 0 && h > 0)
            resizeSnapshot = resizeSnapshot.rescaled (w, h, juce::Graphics::highResamplingQuality);
        return;
    }
    if (concertinaPanel == nullptr)
        return; // still being built; the constructor's last step lays the frame out
    const double W = w, H = h;
    // The fractions of neighbours fit together. At 1420 x 820 this panel starts at 752 and is 668
    // wide, ending at 1420; the header covers 425 to 750 and the logo 0 to 423. The concertina
    // starts at 78 and is 742 high, ending at 820.
    masterVoicingComponent->setBounds (roundHalfEven (0.5296 * W), 0, roundHalfEven (0.4704 * W), roundHalfEven (0.0927 * H));
    headerComponent->setBounds (roundHalfEven (0.2993 * W), 0, roundHalfEven (0.2289 * W), roundHalfEven (0.0927 * H));
    logoComponent->setBounds (0, 0, roundHalfEven (0.2979 * W), roundHalfEven (0.0927 * H));

    concertinaPanel->setBounds (0, roundHalfEven (0.0951 * H), w, roundHalfEven (0.9049 * H));
    layoutSidePanel (roundHalfEven (0.1014 * W), roundHalfEven (0.03 * H));
    // The side panel overlaps the other children and has to stay above them; false leaves the
    // keyboard focus where it is.
    sidePanel->toFront (false);

    // Read after the concertina got its bounds, as the tab host lies inside it. The cast drops the
    // fraction: a width of 900 gives 31.5 and so a depth of 31.
    const int depth = (int) (0.035 * tabbedComponent->getWidth());
    if (depth != tabbedComponent->getTabBarDepth())
        tabbedComponent->setTabBarDepth (depth);
}

void QUOXQuillmothComponent::layoutSidePanel (int panelWidth, int titleBarHeight)
{
    // The framework fixes a side panel's width when it is made: a new width needs a new panel.
    // An open panel stays open across the change (the old one closed on every host resize).
    if (sidePanel == nullptr || sidePanelWidth != panelWidth)
    {
        // Has to be read before the old panel is emptied and replaced below.
        const bool wasOpen = sidePanel != nullptr && sidePanel->isPanelShowing();
        if (sidePanel != nullptr)
        {
            // The animator may still be sliding the old panel, which is about to be deleted; false
            // stops it without a jump to the end position.
            juce::Desktop::getInstance().getAnimator().cancelAnimation (sidePanel.get(), false);
            sidePanel->setContent (nullptr, false);
            sidePanel->setTitleBarComponent (nullptr, false, false);
            removeChildComponent (sidePanel.get());
        }
        // The assignment deletes the old panel, which by now holds neither the content nor the
        // header. The final false puts the panel on the right-hand side.
        sidePanel = std::make_unique<juce::SidePanel> ("Modulation Sources", panelWidth, false);
        sidePanelWidth = panelWidth;
        sidePanel->setName ("c_sidePanel");
        sidePanel->setExplicitFocusOrder (1);
        sidePanel->setContent (sidePanelComponent.get(), false);
        if (sidePanelHeader != nullptr)
            sidePanel->setTitleBarComponent (sidePanelHeader.get(), false, false);
        addAndMakeVisible (*sidePanel);
        if (wasOpen)
        {
            sidePanel->showOrHide (true);
            // showOrHide starts a slide; true ends it at the final position, so an open panel does
            // not slide in again at every resize step.
            juce::Desktop::getInstance().getAnimator().cancelAnimation (sidePanel.get(), true);
        }
    }
    // Outside the block above, so that a change of height alone keeps the panel. From 820 to 900
    // high at the same width, the title bar goes from 25 to 27 and the panel is just laid out
    // again.
    if (sidePanel->getTitleBarHeight() != titleBarHeight)
    {
        sidePanel->setTitleBarHeight (titleBarHeight);
        sidePanel->resized();
    }
}

juce::Colour QUOXQuillmothComponent::frontTabTextColour (juce::Colour skinColour, const juce::Array<juce::Colour>& tabColours)
{
    if (tabColours.isEmpty())
        return skinColour;
    const auto gap = [skinColour] (juce::Colour tab) {
        return std::abs (skinColour.getPerceivedBrightness() - tab.getPerceivedBrightness());
    };
    // Looks for the tab whose brightness is nearest to the text. For white text (1.0) and tabs of
    // 0.3 and 0.8 the gaps are 0.7 and 0.2; 0.2 is below 0.35, so the colour contrasting the 0.8
    // tab is used. On equal gaps the earlier tab stays.
    auto closest = tabColours.getFirst();
    for (const auto& colour : tabColours)
        if (gap (colour) < gap (closest))
            closest = colour;
    return gap (closest) >= kMinCaptionBrightnessGap ? skinColour : closest.contrasting();
}

void QUOXQuillmothComponent::lookAndFeelChanged()
{
    if (tabbedComponent == nullptr)
        return;
    auto& bar = tabbedComponent->getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0x00000000));
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0x00000000));
    juce::Array<juce::Colour> tabColours;
    for (int i = 0; i < juce::jmin ((int) numTabs, tabbedComponent->getNumTabs()); ++i)
    {
        // Tabs 0 to 6 take theme colours 68 to 74; 75 and 76 below are the captions of the front
        // tab and of the others. A new tab would run into 75.
        const auto colour = QUOXShellTheme::colour (*processor, 68 + i);
        tabColours.add (colour);
        if (tabbedComponent->getTabBackgroundColour (i) != colour)
            tabbedComponent->setTabBackgroundColour (i, colour);
    }
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, QUOXShellTheme::colour (*processor, 76));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, frontTabTextColour (QUOXShellTheme::colour (*processor, 75), tabColours));
    // From here on the children hold explicit look-and-feel pointers. Each one set here is cleared
    // in the destructor, and a child added to this list needs the same there.
    if (sidePanel != nullptr)
        sidePanel->setLookAndFeel (&getLookAndFeel());
    if (sidePanelComponent != nullptr)
        sidePanelComponent->setLookAndFeel (&getLookAndFeel());
    if (sidePanelHeader != nullptr)
        sidePanelHeader->setLookAndFeel (&getLookAndFeel());
    if (keyboardComponent != nullptr)
        keyboardComponent->setLookAndFeel (&getLookAndFeel());
}

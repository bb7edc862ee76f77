#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/panels/QUOXKeyboardComponent.h"
#include "gui/shell/QUOXTabbedComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXConcertinaPanel;
class QUOXHeaderComponent;
class QUOXLogoComponent;
class QUOXSidePanelComponent;
class QUOXSidePanelHeader;

// The main frame: the editor window's one child, always as large as the window. It owns every
// panel, lays them out, hosts the seven tab pages and is the drag-and-drop container of the
// modulation sources, matrix rows and effect rows inside it.
class QUOXQuillmothComponent : public juce::Component,
                               private QUOXFrameTimer,
                               public juce::DragAndDropContainer,
                               public juce::KeyListener,
                               public juce::MidiKeyboardState::Listener,
                               private juce::FocusChangeListener
{
public:
    // Tab pages at their fixed indices.
    enum TabIndex
    {
        tabWTEditor = 0,
        tabFilter,
        tabLFOMsegEnv,
        tabMatrix,
        tabFX,
        tabArp,
        tabPreset,
        numTabs
    };

    static const char* const tabNames[numTabs];
    static const juce::uint32 initialTabColours[numTabs];

    QUOXQuillmothComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXQuillmothComponent() override;

    // The control below root whose component name equals text, ignoring case. A direct child wins
    // over a match inside an earlier sibling's subtree; once one subtree has given a match the
    // search descends into no further subtree.
    static juce::Component* findChildComponentByID (juce::Component* root, const juce::String& text);

    // Refresh after a patch load: tab colours, the pages' selections and choosers, the oscillator
    // displays; then asks the status timer for a full update.
    void updateAfterPresetLoad();
    // Redraws every matrix slot's curve.
    void updateMatrixCurves();
    // Brings every page up to date with the processor's state.
    void updateAll();

    // What the status timer shows: the error line of the header, the voices counter.
    void showStatus (const juce::String& text, bool isError, const juce::String& tooltip = {});
    void showVoices (int voices, int oscillators);
    // Serves the preset browser's requests, when a browser is open; dropped otherwise.
    void servePresetBrowser (bool refresh, bool rescan);

    // The maximize buttons' toggle of the two concertinas: the tab area over the whole lower part
    // (inner mode 2, outer mode 0), or, from exactly that state, both split again.
    void toggleMaximizedTabs();

    // The zoom menu; its choice is applied asynchronously by applySizeMenuChoice.
    void selectSizeMenu();
    // Stores the size of a zoom menu entry (0 or below: dismissed, nothing changes), writes the
    // settings and sizes the window through its constrainer.
    void applySizeMenuChoice (int menuId);
    // The stored size that a zoom menu entry gives before the window's limits apply.
    static juce::Rectangle<int> sizeForMenuId (int menuId, int minWidth, int minHeight);

    juce::Component* getPage (int tabIndex) const;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    // The current tab's caption colour: the skin's, unless it would not stand out against one of
    // the tabs (the light skin's white on its pale tabs); then the colour contrasting that tab.
    static juce::Colour frontTabTextColour (juce::Colour skinColour, const juce::Array<juce::Colour>& tabColours);
    static constexpr float kMinCaptionBrightnessGap = 0.35f;
    void parentSizeChanged() override {}
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // juce::KeyListener: keys the frame does not use return false, so that the host and the
    // framework's own shortcuts (Page Up / Page Down among them) still get them.
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    // Releases the notes of computer keys held down when the keys can no longer reach the frame:
    // focus moved into a text field (which keeps its keys, releases included), out of this
    // window, or the window lost the focus. The keys' releases would never be seen otherwise.
    void releaseHeldKeysIfFocusLeft (juce::Component* focused);

    // juce::MidiKeyboardState::Listener
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    // Selects a tab by the mouse wheel at event time timeMs: at most once per 50 ms; a negative
    // delta goes to the next tab, a positive one to the previous, wrapping.
    bool wheelSwitchTab (float deltaY, juce::int64 timeMs);

    bool isConstructed = false;
    bool hasPaintedOnce = false;
    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;

    std::unique_ptr<QUOXTabbedComponent> tabbedComponent;
    juce::int64 lastTabWheelTime = 0;

    bool isResizing = false;
    juce::Image resizeSnapshot;

    // The top row and the areas around the tab host.
    std::unique_ptr<juce::Component> masterVoicingComponent;
    std::unique_ptr<QUOXHeaderComponent> headerComponent;
    std::unique_ptr<QUOXLogoComponent> logoComponent;
    std::unique_ptr<juce::Component> generatorsComponent;
    // The on-screen keyboard, playing into the processor's keyboard state.
    std::unique_ptr<QUOXKeyboardComponent> keyboardComponent;
    std::unique_ptr<QUOXSidePanelComponent> sidePanelComponent;
    std::unique_ptr<QUOXSidePanelHeader> sidePanelHeader;
    std::unique_ptr<juce::SidePanel> sidePanel;
    // The oscillator column beside the tab host, and that above the keyboard ("c_concertinaPanel").
    std::unique_ptr<QUOXConcertinaPanel> innerConcertinaPanel;
    std::unique_ptr<QUOXConcertinaPanel> concertinaPanel;

    // The six children a corner drag hides while the snapshot stands in for them.
    juce::Array<juce::Component*> heavyChildren() const;

    // The editor's window opened or closed: the current page's timers follow it.
    void windowShowingChanged();

private:
    void timerCallback() override {}
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void tabTimersChanged (int newTabIndex);
    // Stops every page's timers and starts the current page's while the frame is on screen.
    void runPageTimers (int currentTab);
    void layoutSidePanel (int panelWidth, int titleBarHeight);

    int sidePanelWidth = 0;
    juce::Component::SafePointer<juce::Label> voicesLabel;
    int shownVoices = -1, shownOscillators = -1;
    bool voicesLabelLookedUp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXQuillmothComponent)
};

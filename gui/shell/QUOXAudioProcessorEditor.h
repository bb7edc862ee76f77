#pragma once

#include "gui/controls/QUOXAdoptedTimer.h"
#include "gui/controls/QUOXFrameClock.h"
#include "gui/controls/QUOXFrameMultiTimer.h"
#include "gui/controls/QUOXShowingWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXLookAndFeel;
class QUOXQuillmothComponent;

// The editor window: a thin frame around the main frame, which fills it. It owns the size
// limits and the fixed aspect ratio, the live resize with a snapshot, the skin, the tooltip
// window and the two timers that poll the processor's request flags.
class QUOXAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public QUOXFrameMultiTimer
{
public:
    static constexpr int kDefaultWidth = 1420;
    static constexpr int kDefaultHeight = 820;
    static constexpr int kStatusTimer = 0;
    static constexpr int kSliderTimer = 1;

    explicit QUOXAudioProcessorEditor (QUOXAudioProcessor& owner);
    ~QUOXAudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback (int timerID) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // Clamps the index into the skins, stores it and shows that skin everywhere.
    void setSkin (int skinIndex);
    // Sizes the window from the stored size through the constrainer (height decides).
    void applyStoredSize();

    // The control below root whose component name equals text, ignoring case.
    static juce::Component* findChildComponentByID (juce::Component* root, const juce::String& text);

    static int clampSkinIndex (int index, int numSkins);
    // The value a controller's normalised position gives a slider: linear over its range, no skew.
    static float sliderValueForController (const juce::Slider& slider, float normalisedValue);
    // The ids of the parameter sliders that a repaint request names; empty for all (-1, -1).
    juce::StringArray parameterIDsToRepaint (int destination1, int destination2) const;

    // The status text for an error number: "Error state #" and the number, then what it means.
    static juce::String errorStatusText (int errorNumber);

    class QUOXComponentBoundsConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit QUOXComponentBoundsConstrainer (QUOXAudioProcessorEditor& owner) : editor (owner) {}
        void resizeStart() override;
        void resizeEnd() override;

        QUOXAudioProcessorEditor& editor;
        bool isDragging = false;
    };

    // The standalone program's window, title bar and frame included, stays inside the usable
    // area of its screen: the editor's size limits leave room for the frame, an editor too large
    // for them shrinks and the window moves inside the area. Does nothing in a plug-in host; false
    // while the standalone's window is not on screen yet.
    bool keepStandaloneWindowOnScreen();
    bool windowPlacedOnScreen = false;

    // Message-thread parts of the two timers, callable from tests.
    void serviceStatusTimer();
    void serviceSliderTimer();
    // Runs the timers only while the window is on screen: a cached editor costs nothing.
    void updateTimersForVisibility();

    // The error shown, or empty; read by the header's status label.
    juce::String statusText;
    bool statusIsError = false;

    std::unique_ptr<QUOXQuillmothComponent> mainFrame;
    int minWidth = 425, minHeight = 300, maxWidth = 3550, maxHeight = 2000;
    QUOXAudioProcessor& processor;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    // The tooltip window watches the mouse on the frame clock, only while the editor shows.
    QUOXAdoptedTimer tooltipWatch { QUOXAdoptedTimer::timerOf (tooltipWindow), *this };
    QUOXComponentBoundsConstrainer boundsConstrainer { *this };

    // The skin at an index of the processor's skins, or none outside them.
    QUOXLookAndFeel* skinAt (int index) const;

private:
    // The window's display frames drive every frame timer of the editor (and of any other editor).
    QUOXFrameClock::Source frameSource { *this };
    // The editor's timers follow whether it is on screen, also when the host's window is shown.
    QUOXShowingWatcher showingWatcher { *this, [this] { updateTimersForVisibility(); } };

    void updateStatus();
    void updateSkinScale();
    void clearSkinImageCaches();
    void repaintParameterSliders (int destination1, int destination2);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXAudioProcessorEditor)
};

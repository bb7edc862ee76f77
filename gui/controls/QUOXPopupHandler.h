#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The right-click parameter menu and the value bubble of one control. The control adds it as a
// mouse listener of itself and all its children. It never passes events on to the control: the
// framework has delivered them already, and a second delivery would nest host gestures and run
// every drag twice.
class QUOXPopupHandler : public juce::MouseListener,
                         private QUOXFrameTimer
{
public:
    // Menu item ids; there is no item 4 and no item 24.
    enum ItemID
    {
        itemDescription = 1,
        itemVarName = 2,
        itemLabel = 3,
        itemMidiMapping = 5,
        itemModulatable = 6,
        itemModulated = 7,
        itemMainSource = 8,
        itemMatrixValue = 9,
        itemModStart = 10,
        itemModEnd = 11,
        itemPolarity = 12,
        itemTypeModRange = 13,
        itemCurrentValue = 20,
        itemTypeValue = 21,
        itemResetDefault = 22,
        itemRemoveModulations = 23,
        itemLearnMidi = 25,
        itemForgetMidi = 26,
        itemResetMidiDefaults = 27,
        itemResetMidiNone = 28
    };
    static constexpr int kBubbleIntervalMs = 50;
    static constexpr int kBubbleShowMs = 2000;

    // What the menu builder captured when the menu opened; the result handler works from it. Every
    // component is held by a safe pointer: a window closed or a pane rebuilt while the menu is open
    // leaves them null and the result does nothing.
    struct MenuRecord
    {
        juce::Component::SafePointer<juce::Component> control;
        juce::Component::SafePointer<juce::Component> eventComponent;
        juce::Component::SafePointer<QUOXAudioProcessorEditor> editor;
        QUOXAudioProcessor* processor = nullptr;
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String componentID; // the control's real id (the MIDI items use it)
        float modStart = 0.0f, modEnd = 0.0f;
        int polarity = 0;
        juce::String valueText;
    };

    explicit QUOXPopupHandler (const juce::String& controlName) : name (controlName) {}
    ~QUOXPopupHandler() override;

    // Fills the menu and the record for a popup click on the component; false when the component
    // is none of the controls with a parameter menu (nor a child of one).
    static bool buildMenu (juce::Component* eventComponent, juce::PopupMenu& menu, MenuRecord& record);
    static void handleMenuResult (int result, const MenuRecord& record);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isDragging() const noexcept { return dragging; }
    juce::BubbleMessageComponent* getBubble() const noexcept { return bubble.get(); }
    // The bubble's text for the component being dragged; empty when it shows none.
    static juce::String bubbleTextFor (juce::Component* component);
    // One bubble tick (the timer's work), for the tests.
    void showBubbleNow() { timerCallback(); }

    juce::String name;

    // True when a drag with the popup button on the component sets a modulation amount (a knob
    // that an in-use matrix slot modulates); its menu then opens on the release instead of the press.
    static bool dragSetsModulationAmount (juce::Component* eventComponent);
    // How far the pointer must move from the press for a popup-button press to be a drag.
    static constexpr float kMenuDragDistance = 4.0f;
    static bool movedSincePress (const juce::MouseEvent& e);

private:
    void timerCallback() override;
    void showMenuFor (const juce::MouseEvent& e);

    juce::Component::SafePointer<juce::Component> dragComponent;
    bool dragging = false;
    bool menuAwaitsRelease = false;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;

    JUCE_DECLARE_NON_COPYABLE (QUOXPopupHandler)
};

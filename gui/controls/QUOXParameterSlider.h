#pragma once

#include "gui/controls/QUOXModulationTicker.h"
#include "gui/controls/QUOXPopupHandler.h"
#include "gui/lookandfeel/QUOXLookAndFeelClient.h"
#include "gui/controls/QUOXSliderParameterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QUOXAudioProcessor;

// A knob or slider bound to a host parameter; also the drop target of the modulation sources and
// the place where a popup-button drag sets the modulation amount.
class QUOXParameterSlider : public juce::Slider,
                            public juce::DragAndDropTarget,
                            public QUOXLookAndFeelClient,
                            private QUOXModulationTicker::Client
{
public:
    static constexpr int kModulationTimerMs = QUOXModulationTicker::kIntervalMs;
    // A popup-button drag of 10 pixels changes the amount by 3.
    static constexpr float kAmountPerPixel = 0.3f;

    explicit QUOXParameterSlider (const juce::String& controlName);
    ~QUOXParameterSlider() override;

    // Binds the slider to the parameter with this id; called again, it rebinds.
    void bindParameter (const juce::String& parameterID);

    // The slider's modulation destination; -1 when its id has none.
    int getModulationDestination() const;

    // A popup-button press is the menu's (or the amount drag's), not the start of a knob gesture.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The modulation repaint tick (the timer's work), for the tests.
    void checkModulationDisplay() { modulationTick(); }
    bool isModulationTimerRunning() const { return ticker->contains (*this); }

    // The look-and-feel draws the modulation ring and learn highlight from these.
    QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }
    bool isParameterBoundControl() const noexcept override { return true; }
    std::array<float, kNumVoiceTrails>* getLastDrawnVoicePositions() noexcept override { return &lastDrawnVoicePositions; }

    std::array<float, QUOXLookAndFeelClient::kNumVoiceTrails> lastDrawnVoicePositions {};
    QUOXPopupHandler popupHandler;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<QUOXSliderParameterLink> attachment;
    bool modulationTimerStarted = false;
    std::array<float, 16> lastSourceDisplayValues {};

private:
    void modulationTick() override;
    // What the ring shows of the slot that modulates the knob: the slot (-1 for none), its
    // source, amount and polarity. A change of any (an undo, an edit on the matrix page) must
    // redraw the ring even when no source value moves.
    std::array<float, 4> ringOf (int slot) const;
    std::array<float, 4> lastDrawnRing { -1.0f, 0.0f, 0.0f, 0.0f };
    juce::SharedResourcePointer<QUOXModulationTicker> ticker;
    struct DestinationLookup
    {
        const QUOXAudioProcessor* processor = nullptr;
        juce::String componentID;
        int destination = -1;
    };
    mutable DestinationLookup destinationLookup;

    // The processor this slider registered with, so that it always leaves the right list.
    QUOXAudioProcessor* registeredWith = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXParameterSlider)
};

#pragma once

#include "gui/controls/QUOXAdoptedTimer.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdint>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXPitchbendSlider;
class QUOXModwheelSlider;
class QUOXSlider;
class QUOXParameterSlider;

// The strip along the bottom of the editor: the on-screen keyboard, the pitch-bend and modulation
// wheels, the bend range box and the portamento knob. Notes go through the processor's keyboard
// state (played on MIDI channel 2, channels 1 and 2 shown); on-screen wheel moves go to the
// processor's wheel queue, which the next audio block turns into MIDI for all 16 channels; wheels
// moved and keys played by incoming MIDI are polled from the processor on a timer and shown
// without being sent back. Nothing here is called from the audio thread.
class QUOXKeyboardComponent : public juce::Component,
                              public juce::Slider::Listener
{
public:
    static constexpr int kMidiChannel = 2;
    static constexpr int kKeyMappingOctave = 4;
    // The computer keys of note offsets 0 to 23 from octave 4, one for each.
    static const char* const keyMap;

    QUOXKeyboardComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXKeyboardComponent() override;

    // The note keys the frame passes on.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    // Shows the engine's bend range (it can change behind the box: a patch, the settings page).
    void showBendRange();

    // The 14-bit wheel value of a pitch-wheel position -8192..8192.
    static int pitchWheelValue (double position);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<juce::MidiKeyboardComponent> c_midiKeyboard;
    std::unique_ptr<QUOXPitchbendSlider> c_pitchBend;
    std::unique_ptr<QUOXModwheelSlider> c_modWheel;
    std::unique_ptr<QUOXSlider> c_iBendRange;
    std::unique_ptr<juce::Label> labelBendRange, labelPortamento;
    std::unique_ptr<QUOXParameterSlider> m_fPortamento;
    juce::Path modWheelWedge, pitchWheelWedgeUp, pitchWheelWedgeDown;

    // Message thread: shows the newest MIDI wheel positions and the keys the incoming notes hold.
    // The editor calls it from its 10 ms timer, which runs only while the editor shows (one tick
    // for both, not two timers each waking the editor a hundred times a second); the first call
    // after showing catches up.
    void pollIncomingMidi();

    // The keyboard's own key refresh, on the frame clock while the keyboard shows.
    std::unique_ptr<QUOXAdoptedTimer> keyRefresh;

private:
    uint32_t seenPitchChanges = 0, seenModChanges = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXKeyboardComponent)
};

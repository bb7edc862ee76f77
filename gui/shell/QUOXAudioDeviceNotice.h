#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The standalone window's notice that no audio device is open. Without one the instrument plays
// into nothing: keys light up and nothing sounds, so the window says so and offers the audio
// settings. It shows while the device manager has no open device and hides once one is opened
// (from the settings or otherwise); it shows again when the device goes away.
class QUOXAudioDeviceNotice : public juce::Component,
                              private juce::ChangeListener
{
public:
    static constexpr const char* kMessage = "No audio device: nothing sounds";
    static constexpr const char* kButtonText = "Audio Settings...";

    QUOXAudioDeviceNotice (juce::AudioDeviceManager& manager, std::function<void()> openAudioSettings);
    ~QUOXAudioDeviceNotice() override;

    // The width that shows the message and the button whole at the given height.
    int getIdealWidth (int height) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update();

    juce::AudioDeviceManager& deviceManager;
    std::function<void()> showSettings;
    juce::Label message;
    juce::TextButton settingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXAudioDeviceNotice)
};

/*
 * Shows a message bar with a settings button for as long as the device manager has no current
 * audio device. The constructor and each change message from the manager run update, which sets
 * the visibility; the button calls the function passed in. Fonts and button width follow from the
 * bar's height.
 */
#include "gui/shell/QUOXAudioDeviceNotice.h"

namespace
{
// The framework's own standalone notices are drawn in these colours: the window's frame is the
// framework's, not a skin's, so the notice looks like the frame's other notices.
const juce::Colour kBackground = juce::Colours::lightgoldenrodyellow;
const juce::Colour kEdge = juce::Colours::darkgoldenrod;
constexpr int kGap = 6;

juce::Font messageFont (int height)
{
    return juce::Font ((float) height * 0.72f, juce::Font::bold);
}

int buttonWidth (int height)
{
    return juce::Font ((float) height * 0.65f).getStringWidth (QUOXAudioDeviceNotice::kButtonText) + 2 * kGap;
}
} // namespace

QUOXAudioDeviceNotice::QUOXAudioDeviceNotice (juce::AudioDeviceManager& manager, std::function<void()> openAudioSettings)
    : deviceManager (manager), showSettings (std::move (openAudioSettings))
{
    setName ("QUOXAudioDeviceNotice");
    message.setText (kMessage, juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, juce::Colours::black);
    message.setJustificationType (juce::Justification::centredLeft);
    message.setMinimumHorizontalScale (0.6f);
    message.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (message);

    settingsButton.setButtonText (kButtonText);
    settingsButton.onClick = [this] {
        if (showSettings)
            showSettings();
    };
    addAndMakeVisible (settingsButton);

    setOpaque (true);
    deviceManager.addChangeListener (this);
    // The listener hears later changes only, so the present state is read once here.
    update();
}

QUOXAudioDeviceNotice::~QUOXAudioDeviceNotice()
{
    // The manager is held by reference and must outlive the notice.
    deviceManager.removeChangeListener (this);
}

int QUOXAudioDeviceNotice::getIdealWidth (int height) const
{
    // The last 2 covers the one-pixel edge on both sides.
    return kGap + messageFont (height).getStringWidth (kMessage) + kGap + buttonWidth (height) + 2;
}

void QUOXAudioDeviceNotice::paint (juce::Graphics& g)
{
    // Fills the whole area, as setOpaque promises; the inner rectangle then leaves a one-pixel
    // edge.
    g.fillAll (kEdge);
    g.setColour (kBackground);
    g.fillRect (getLocalBounds().reduced (1));
}

void QUOXAudioDeviceNotice::resized()
{
    auto area = getLocalBounds().reduced (1);
    // In a narrow bar the button takes at most half, leaving the message the rest.
    settingsButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth() / 2, buttonWidth (getHeight()))));
    message.setFont (messageFont (getHeight()));
    // The left inset is one less because the edge already adds a pixel: 5 + 1 makes the gap of 6.
    message.setBorderSize ({ 0, kGap - 1, 0, kGap });
    message.setBounds (area);
}

void QUOXAudioDeviceNotice::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void QUOXAudioDeviceNotice::update()
{
    setVisible (deviceManager.getCurrentAudioDevice() == nullptr);
}

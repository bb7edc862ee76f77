/*
 * Checks that the audio notice follows the state of a real JUCE device manager, that a click on
 * its button reaches the callback, and that its width fits its content. A stub device type is
 * registered with the manager, so opening and closing a device runs JUCE's own code without sound
 * hardware. NoticeRig holds the manager, the notice and a desktop window, and the tests act on the
 * manager or the window's peer. They then pump the message loop until the notice has reacted.
 */
#include "gui/shell/QUOXAudioDeviceNotice.h"

#include "tests/gui/QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// Upper bound in milliseconds for pumpUntil. The waits end as soon as their condition holds, so
// the large value costs time just when a test fails.
constexpr int kGenerousMs = 60000;
// The device, the type's name list and the comparison in createDevice share this name. If they
// differed, the manager would pick a listed name for which createDevice returns null.
const char* const kDeviceName = "Test output";

// An output device that opens whenever asked and plays nothing: the device manager's view of a
// machine with one sound card.
class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice() : juce::AudioIODevice (kDeviceName, "Test") {}
    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    // JUCE reads an empty string as success and other text as the error message, so this open
    // succeeds with whatever channels, rate and buffer size are asked for.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override
    {
        juce::BigInteger channels;
        channels.setRange (0, 2, true);
        return channels;
    }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false, playing = false;
};

// Offers one output and no inputs. The answers have to agree: a name list with one entry goes with
// default index 0, and an empty one with -1.
class TestDeviceType : public juce::AudioIODeviceType
{
public:
    TestDeviceType() : juce::AudioIODeviceType ("Test") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray (kDeviceName);
    }
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr && ! asInput ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The manager takes ownership of the returned device, hence the plain new.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName == kDeviceName ? new TestDevice() : nullptr;
    }
};

// The notice in a window of its own, as the standalone shows it; the device manager knows only
// the test device and has opened nothing yet.
struct NoticeRig
{
    // Declared before the notice, which is built on a reference to it, so that it is destroyed
    // after the notice.
    juce::AudioDeviceManager manager;
    // Counts calls of the settings callback. The callback captures this, so a rig must stay where
    // it was built.
    int settingsShown = 0;
    std::unique_ptr<QUOXAudioDeviceNotice> notice;
    juce::Component window;

    NoticeRig()
    {
        // Registered before anything asks for device types: JUCE adds the platform's own types
        // just while its list is empty, so real sound cards stay out of the test.
        manager.addAudioDeviceType (std::make_unique<TestDeviceType>());
        notice = std::make_unique<QUOXAudioDeviceNotice> (manager, [this] { ++settingsShown; });
        window.setBounds (0, 0, 600, 40);
        notice->setBounds (10, 10, notice->getIdealWidth (20), 20);
        window.addAndMakeVisible (*notice);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~NoticeRig() { window.removeFromDesktop(); }

    juce::Button* button() const
    {
        for (auto* child : notice->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                return b;
        return nullptr;
    }

    juce::Label* label() const
    {
        for (auto* child : notice->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                return l;
        return nullptr;
    }

    // Asks for no inputs and two outputs, with no saved state and no fallback device. The ASSERT
    // leaves this helper but not the calling test, which therefore checks the current device
    // itself.
    void openDevice() { ASSERT_EQ (manager.initialise (0, 2, nullptr, false), juce::String()); }

    // With both names empty the manager closes its device and opens no other. The false keeps this
    // from counting as the user's chosen setup.
    void closeDevice()
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = {};
        setup.inputDeviceName = {};
        manager.setAudioDeviceSetup (setup, false);
    }

    // A left click at the middle of a component, through the window's peer as the mouse gives it.
    void click (juce::Component& c)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer expects positions relative to the window, not to the clicked component.
        const auto at = window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        auto t = juce::Time::currentTimeMillis();
        const auto send = [peer, at] (juce::ModifierKeys mods, juce::int64 time) {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
        };
        // The move without buttons comes first so that the component is under the mouse before the
        // press. The release ends the click, and the times rise by 10 ms per event to keep them in
        // order.
        send ({}, t);
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), t += 10);
        send ({}, t += 10);
    }
};
} // namespace

// The first state is checked without pumping, so the notice must already be right when its
// constructor returns. Later changes may arrive through the message loop, since the manager
// broadcasts them asynchronously.
TEST (QUOXAudioDeviceNotice, ShowsWhileNoDeviceIsOpenAndHidesOnceOneIs)
{
    NoticeRig rig;
    ASSERT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (rig.notice->isVisible());
    ASSERT_NE (rig.label(), nullptr);
    EXPECT_EQ (rig.label()->getText(), QUOXAudioDeviceNotice::kMessage);

    rig.openDevice();
    ASSERT_NE (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ! rig.notice->isVisible(); }, kGenerousMs)) << "the notice stayed with a device open";

    // The device goes away (another program took it, the settings chose none): sound is gone again.
    rig.closeDevice();
    ASSERT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return rig.notice->isVisible(); }, kGenerousMs)) << "no notice after the device closed";
}

TEST (QUOXAudioDeviceNotice, ItsButtonOpensTheAudioSettings)
{
    NoticeRig rig;
    auto* button = rig.button();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), QUOXAudioDeviceNotice::kButtonText);
    rig.click (*button);
    // Waits for the first call, then the exact count below catches a click that calls back twice.
    EXPECT_TRUE (pumpUntil ([&] { return rig.settingsShown > 0; }, kGenerousMs));
    EXPECT_EQ (rig.settingsShown, 1);
}

TEST (QUOXAudioDeviceNotice, ItsIdealWidthShowsTheWholeMessageAndButton)
{
    NoticeRig rig;
    for (int height : { 14, 18, 26 })
    {
        rig.notice->setBounds (0, 0, rig.notice->getIdealWidth (height), height);
        auto* label = rig.label();
        auto* button = rig.button();
        const auto font = label->getFont();
        // The label draws its text inside its border, so the border is taken off before the width
        // is compared with the text.
        const auto textArea = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        EXPECT_GE (textArea.getWidth(), font.getStringWidth (QUOXAudioDeviceNotice::kMessage)) << height;
        EXPECT_FALSE (label->getBounds().intersects (button->getBounds())) << height;
        EXPECT_TRUE (rig.notice->getLocalBounds().contains (button->getBounds())) << height;
        // The button's caption is measured at 0.6 of the notice's height: 8.4 for 14, 10.8 for 18
        // and 15.6 for 26.
        EXPECT_GE (button->getWidth(), juce::Font ((float) height * 0.6f).getStringWidth (button->getButtonText())) << height;
    }
}

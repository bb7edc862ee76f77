// The standalone program's application object: the framework's standalone frame, with two things
// that it leaves out on Linux. Without a display the frame would crash inside the window system
// while it places its window; the program says instead in one line that no display could be opened
// and ends with a failure code. Without an audio device the frame opens silently; the window shows
// a notice with the audio settings instead.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/shell/QUOXAudioDeviceNotice.h"

#include <cstdio>
#include <cstdlib>

namespace
{
class QUOXStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    QUOXStandaloneWindow (const juce::String& title, juce::PropertySet* settings)
        : juce::StandaloneFilterWindow (title,
                                        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                        settings, false),
          notice (getDeviceManager(), [this] { pluginHolder->showAudioSettingsDialog(); })
    {
        // In the title bar beside the frame's Options button, where it covers nothing of the editor.
        juce::Component::addChildComponent (notice);
        resized();
    }

    void resized() override
    {
        juce::StandaloneFilterWindow::resized();
        const int titleHeight = getTitleBarHeight();
        const int height = juce::jmax (12, titleHeight - 6);
        const int left = 76;
        // Up to the window's title, which the frame draws centred in the title bar.
        const auto titleWidth = juce::Font ((float) titleHeight * 0.65f, juce::Font::bold).getStringWidth (getName());
        const int right = (getWidth() - titleWidth) / 2 - 8;
        notice.setBounds (left, (titleHeight - height) / 2, juce::jlimit (0, juce::jmax (0, right - left), notice.getIdealWidth (height)), height);
    }

private:
    QUOXAudioDeviceNotice notice;
};

class QUOXStandaloneApp : public juce::JUCEApplication
{
public:
    QUOXStandaloneApp()
    {
        // The frame's settings file (window place, audio setup, saved state), where it always was.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            const char* display = std::getenv ("DISPLAY");
            std::fprintf (stderr, "Quillmoth2: no display could be opened (DISPLAY is %s%s%s); the program needs an X display\n",
                          display != nullptr ? "\"" : "", display != nullptr ? display : "not set", display != nullptr ? "\"" : "");
            std::fflush (stderr);
            setApplicationReturnValue (1);
            quit();
            return;
        }
        mainWindow = std::make_unique<QUOXStandaloneWindow> (getApplicationName(), appProperties.getUserSettings());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<QUOXStandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new QUOXStandaloneApp();
}

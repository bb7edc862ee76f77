// Loads the built VST3 bundle through JUCE's hosting classes, as a digital audio workstation would.
#include <juce_audio_processors/juce_audio_processors.h>

#include "../QUOXKeepModulesLoaded.h"
#include "../QUOXDifferenceDb.h"
#include "../QUOXMessageLoopStep.h"
#include "../QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QUOX_VST3_BUNDLE);
    if (found.isEmpty())
        return nullptr;
    description = *found[0];
    juce::String error;
    return format.createInstanceFromDescription (description, 48000.0, 512, error);
}
// The host keeps the component's state inside its own document; the instrument's chunk comes first
// in the component's part.
std::unique_ptr<juce::XmlElement> instrumentDocument (const juce::MemoryBlock& hostState)
{
    const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (outer == nullptr)
        return nullptr;
    const auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

// Magnitudes of an in-place radix-2 transform of x (its size a power of two).
std::vector<double> magnitudeSpectrum (std::vector<std::complex<double>> x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = x[start + k], v = x[start + k + length / 2] * w;
                x[start + k] = u + v;
                x[start + k + length / 2] = u - v;
            }
        }
    }
    std::vector<double> magnitudes (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        magnitudes[k] = std::abs (x[k]);
    return magnitudes;
}

// The frequency of the lowest spectral peak within 30 dB of the strongest, above 40 Hz, refined
// between bins by a parabola through the log magnitudes.
double lowestPartialHz (const std::vector<float>& signal, double sampleRate)
{
    std::vector<std::complex<double>> x (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        x[i] = signal[i] * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) signal.size()));
    const auto m = magnitudeSpectrum (std::move (x));
    const double binHz = sampleRate / (double) signal.size();
    const double strongest = *std::max_element (m.begin(), m.end());
    for (size_t k = (size_t) (40.0 / binHz) + 1; k + 1 < m.size(); ++k)
    {
        if (m[k] < strongest * 0.0316 || m[k] < m[k - 1] || m[k] < m[k + 1])
            continue;
        const double a = std::log (m[k - 1] + 1e-30), b = std::log (m[k]), c = std::log (m[k + 1] + 1e-30);
        const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
        return ((double) k + offset) * binHz;
    }
    return 0.0;
}
} // namespace

TEST (VST3Bundle, HostSeesTheInstrumentAsSpecified)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr) << "could not load " << QUOX_VST3_BUNDLE;

    EXPECT_EQ (description.name, "Quillmoth2");
    EXPECT_EQ (description.manufacturerName, "QUOX Dynamics");
    EXPECT_EQ (description.version, "3.2.0");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument"));
    EXPECT_TRUE (description.category.contains ("Synth"));
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // Our buses start inactive; a host switches them on.
    instance->enableAllBuses();
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);

    auto& parameters = instance->getParameters();
    // The VST3 wrapper adds its own parameters (bypass, MIDI controller mappings) after ours.
    ASSERT_GE (parameters.size(), 755);
    EXPECT_EQ (parameters[0]->getName (1024), "Master volume in dB. Parameter is saved as well with preset.");
    EXPECT_EQ (parameters[754]->getName (1024), "FXBUS 3 Waveshaper output gain");
    EXPECT_EQ (parameters[755]->getName (1024), "Bypass");

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    instance->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    instance->releaseResources();
}

TEST (VST3Bundle, StateSavedByOneInstanceRestoresInAnother)
{
    juce::PluginDescription description;
    auto first = loadBundle (description);
    ASSERT_NE (first, nullptr);
    auto& parameters = first->getParameters();
    ASSERT_GE (parameters.size(), 755);

    // Every one of our parameters away from its default, as automation would leave them.
    juce::Random random (755);
    for (int i = 0; i < 755; ++i)
        parameters[i]->setValueNotifyingHost (random.nextFloat());
    first->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    first->processBlock (buffer, midi);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 9u);

    juce::PluginDescription secondDescription;
    auto second = loadBundle (secondDescription);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    auto& restored = second->getParameters();
    ASSERT_EQ (restored.size(), parameters.size());

    // The host's copy of the first instance still holds the unsnapped numbers it sent, so the
    // values the instrument really holds are compared: the "PARAM" elements of both states, in
    // host order. Continuous values are kept to six significant digits (a skewed range may move
    // the sixth by one, hence 1e-5 relative); choices, switches and whole numbers exactly.
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    const auto a = instrumentDocument (state);
    const auto b = instrumentDocument (secondState);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    int compared = 0;
    for (auto* pa = a->getFirstChildElement(), *pb = b->getFirstChildElement(); pa != nullptr && pb != nullptr;
         pa = pa->getNextElement(), pb = pb->getNextElement())
    {
        if (! pa->hasTagName ("PARAM"))
            continue;
        const auto id = pa->getStringAttribute ("id");
        ASSERT_EQ (id, pb->getStringAttribute ("id"));
        const auto ta = pa->getStringAttribute ("text"), tb = pb->getStringAttribute ("text");
        if (id.startsWith ("m_f"))
            EXPECT_NEAR (ta.getDoubleValue(), tb.getDoubleValue(), 1.0e-5 * std::abs (ta.getDoubleValue()) + 1.0e-9) << id;
        else
            EXPECT_EQ (ta, tb) << id;
        ++compared;
    }
    EXPECT_EQ (compared, 755);
    // And the host sees the restored values: a switch or choice by its text.
    for (int i = 0; i < 755; ++i)
    {
        if (parameters[i]->isDiscrete())
        {
            EXPECT_EQ (restored[i]->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText()) << parameters[i]->getName (100);
        }
    }

    // A state of any content is refused without harm.
    juce::MemoryBlock junk (state);
    for (size_t i = 8; i < junk.getSize(); i += 97)
        junk[i] = (char) 0x7f;
    second->setStateInformation (junk.getData(), (int) junk.getSize());
    second->setStateInformation (state.getData(), 5);
    second->prepareToPlay (48000.0, 256);
    second->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    first->releaseResources();
    second->releaseResources();
}

TEST (VST3Bundle, PlaysAChordAtItsPitch)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    // About 1.4 s: 0.25 s for the fade-in and the attack to settle, then 2^16 samples analysed.
    constexpr int skipSamples = 12288;
    constexpr int analysedSamples = 1 << 16;
    instance->prepareToPlay (rate, blockSize);

    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    bool finite = true;
    for (int block = 0; (int) left.size() < skipSamples + analysedSamples; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : { 60, 64, 67 }) // C major: C4, E4, G4
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    instance->releaseResources();
    ASSERT_TRUE (finite);

    const std::vector<float> analysed (left.begin() + skipSamples, left.begin() + skipSamples + analysedSamples);
    double sumOfSquares = 0.0;
    for (const float v : analysed)
        sumOfSquares += (double) v * v;
    const double rmsDb = 10.0 * std::log10 (sumOfSquares / analysedSamples + 1e-30);
    EXPECT_GT (rmsDb, -40.0) << "the chord is audible";

    // The init sound is a sawtooth, so the lowest partial is the root's fundamental. The bins are
    // 0.73 Hz apart and the parabola places a windowed peak within a tenth of a bin; 1 Hz (about
    // 7 cents) allows for that and for the unison detune of the init oscillator.
    EXPECT_NEAR (lowestPartialHz (analysed, rate), 261.63, 1.0);
}

namespace
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    process.waitForProcessToFinish (QUOXWaitBound::kHangMs);
    return process.getExitCode() == 0;
}

// The screen as the X server shows it, through imagemagick.
juce::Image screenShot()
{
    // A name of its own: test runs side by side (two checkouts, two suites) share the folder.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmoth2-vst3-screen-" + juce::Uuid().toString(), ".png");
    if (! runTool ({ "import", "-window", "root", file.getFullPathName() }))
        return {};
    // A software image: its pixels are read in place, without a copy per pixel.
    auto image = juce::SoftwareImageType().convert (juce::ImageFileFormat::loadFrom (file));
    file.deleteFile();
    return image;
}

// The host's side of an open editor: a window on the desktop at the top left.
struct HostedEditor
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    explicit HostedEditor (juce::AudioPluginInstance& instance)
        : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    // Deleted while still on the desktop, as hosts close their windows: the host side's key
    // proxy window goes before the window that holds it.
    ~HostedEditor()
    {
        keepLoadedModules();
        editor.reset();
    }
};

// Runs blocks on a thread of its own, as a host's audio thread does, and checks every sample.
struct AudioThread
{
    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true }, allFinite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;

    explicit AudioThread (juce::AudioPluginInstance& i)
        : instance (i),
          thread ([this] { run(); })
    {
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (running)
        {
            midi.clear();
            if (n % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 40) % 24, (juce::uint8) 90), 0);
            if (n % 40 == 20)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            instance.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;
            ++blocks;
            ++n;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
};
} // namespace

TEST (VST3BundleEditor, OpensAtItsSizeAndResizesWithinLimitsAndRatio)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);
    {
        HostedEditor hosted (*instance);
        ASSERT_NE (hosted.editor, nullptr);
        pumpMessages (300);
        EXPECT_EQ (hosted.editor->getWidth(), 1420);
        EXPECT_EQ (hosted.editor->getHeight(), 820);

        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const int maxW = juce::jmin (3550, display->userArea.getWidth());
        const int maxH = juce::jmin (2000, display->userArea.getHeight());
        for (const auto size : { juce::Point<int> (710, 410), juce::Point<int> (200, 100), juce::Point<int> (1000, 700),
                                 juce::Point<int> (6000, 3000), juce::Point<int> (1420, 820) })
        {
            hosted.editor->setSize (size.x, size.y);
            pumpMessages (100);
            const int w = hosted.editor->getWidth(), h = hosted.editor->getHeight();
            EXPECT_GE (w, 425) << size.x << "x" << size.y;
            EXPECT_GE (h, 300) << size.x << "x" << size.y;
            EXPECT_LE (w, maxW) << size.x << "x" << size.y;
            EXPECT_LE (h, maxH) << size.x << "x" << size.y;
            EXPECT_NEAR ((double) w / (double) h, 1420.0 / 820.0, 0.01) << size.x << "x" << size.y;
        }
        EXPECT_EQ (hosted.editor->getWidth(), 1420);
    }
    instance->releaseResources();
}

TEST (VST3BundleEditor, RealClicksSwitchEveryTab)
{
    if (! haveDisplay() || ! juce::File ("/usr/bin/xdotool").existsAsFile() || ! juce::File ("/usr/bin/import").existsAsFile())
        GTEST_SKIP() << "needs a display, xdotool and imagemagick";
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);
    HostedEditor hosted (*instance);
    ASSERT_NE (hosted.editor, nullptr);
    pumpMessages (500);
    const auto origin = hosted.editor->getScreenPosition();

    // The tab bar runs down the left edge of the tab host, beside the oscillator column; each tab
    // button is a run of one colour along it.
    const int W = 1420, H = 820;
    const int columnWidth = (int) std::nearbyint (0.37465 * W);
    const int top = (int) std::nearbyint (0.0951 * H);
    const int upperHeight = (int) std::nearbyint (0.89339 * std::nearbyint (0.9049 * H));
    auto shot = screenShot();
    ASSERT_TRUE (shot.isValid());
    // Each tab button is a run of one colour along a line down the bar, left of its caption; the
    // line is found a few pixels in from the oscillator column's edge, past the concertina's
    // header strip.
    auto runsAlong = [&] (int x) {
        std::vector<int> centres;
        int runStart = origin.y + top;
        for (int y = origin.y + top + 1; y <= origin.y + top + upperHeight; ++y)
        {
            const bool end = y == origin.y + top + upperHeight;
            if (end || shot.getPixelAt (x, y) != shot.getPixelAt (x, y - 1))
            {
                if (y - runStart >= 20)
                    centres.push_back ((runStart + y) / 2);
                runStart = y;
            }
        }
        return centres;
    };
    int barX = origin.x + columnWidth;
    std::vector<int> tabCentres;
    for (int offset = 2; offset <= 16 && tabCentres.size() < 7; ++offset)
    {
        barX = origin.x + columnWidth + offset;
        tabCentres = runsAlong (barX);
    }
    ASSERT_GE (tabCentres.size(), 7u) << "tab buttons found along the bar";

    // The middle of the page area shows which page is current.
    const juce::Rectangle<int> pageArea (origin.x + columnWidth + 120, origin.y + top + 100, 300, 200);
    std::vector<juce::Image> pages;
    for (size_t i = 0; i < 7; ++i)
    {
        runTool ({ "xdotool", "mousemove", juce::String (barX), juce::String (tabCentres[i]), "click", "1" });
        pumpMessages (400);
        const auto after = screenShot();
        ASSERT_TRUE (after.isValid());
        pages.push_back (after.getClippedImage (pageArea).createCopy());
    }
    auto differs = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); y += 4)
            for (int x = 0; x < a.getWidth(); x += 4)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t j = i + 1; j < pages.size(); ++j)
            EXPECT_TRUE (differs (pages[i], pages[j])) << "tabs " << i << " and " << j << " show the same page";
}

TEST (VST3BundleEditor, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);
    AudioThread audio (*instance);
    for (int i = 0; i < 100; ++i)
    {
        HostedEditor hosted (*instance);
        ASSERT_NE (hosted.editor, nullptr) << "opening " << i;
        pumpMessages (i % 10 == 0 ? 150 : 20);
        if (i % 25 == 0)
            hosted.editor->setSize (710 + i, 410);
    }
    pumpMessages (1000);
    audio.stop();
    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_TRUE (audio.allFinite.load());
    instance->releaseResources();
}

int main (int argc, char** argv)
{
    // The plug-in keeps its settings below HOME: a temporary one keeps the user's untouched.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quillmoth2-vst3-home-" + juce::Uuid().toString());
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}

namespace
{
// The "PARAM" texts of a host state, by id.
juce::StringPairArray parameterTexts (const juce::MemoryBlock& hostState)
{
    juce::StringPairArray texts;
    if (const auto document = instrumentDocument (hostState))
        for (auto* p = document->getFirstChildElement(); p != nullptr; p = p->getNextElement())
            if (p->hasTagName ("PARAM"))
                texts.set (p->getStringAttribute ("id"), p->getStringAttribute ("text"));
    return texts;
}

// The same values as a patch stores them: continuous ones to their sixth digit, the rest exactly.
bool sameParameterTexts (const juce::StringPairArray& a, const juce::StringPairArray& b)
{
    if (a.size() != b.size() || a.size() < 755)
        return false;
    for (const auto& id : a.getAllKeys())
    {
        const auto ta = a[id], tb = b[id];
        if (id.startsWith ("m_f") ? std::abs (ta.getDoubleValue() - tb.getDoubleValue()) > 1.0e-5 * std::abs (ta.getDoubleValue()) + 1.0e-9
                                  : ta != tb)
            return false;
    }
    return true;
}
} // namespace

// What crashed hosts before: automation of every parameter from a host thread every 10 ms, a host
// program change every 300 ms on the message thread, saves and restores asked for by a thread of
// their own, while the audio thread plays. Afterwards the last restore holds.
TEST (VST3BundleStress, AutomationProgramChangesAndRestoresRunTogether)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);

    auto other = loadBundle (description);
    ASSERT_NE (other, nullptr);
    juce::Random seeds (41);
    for (int i = 0; i < 755; ++i)
        other->getParameters()[i]->setValueNotifyingHost (seeds.nextFloat());
    juce::MemoryBlock wanted;
    other->getStateInformation (wanted);
    const auto wantedTexts = parameterTexts (wanted);
    ASSERT_EQ (wantedTexts.size(), 755);

    std::atomic<bool> stop { false }, projectDone { false };
    std::atomic<int> rounds { 0 }, restores { 0 };
    {
        AudioThread audio (*instance);
        std::thread automation ([&] {
            juce::Random random (7);
            auto& parameters = instance->getParameters();
            while (! stop)
            {
                for (auto* p : parameters)
                    if (p != instance->getBypassParameter() && ! p->getName (64).equalsIgnoreCase ("Bypass"))
                        p->setValueNotifyingHost (random.nextFloat());
                ++rounds;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });
        std::thread project ([&] {
            for (int i = 0; ! stop; ++i)
            {
                // A VST3 host saves and restores on its UI thread: this thread asks for it there
                // and waits, as a host's project thread does. (The framework's host locks its
                // message manager around the calls, so they never ran beside that thread anyway.)
                juce::WaitableEvent done;
                juce::MessageManager::callAsync ([&] {
                    juce::MemoryBlock saved;
                    instance->getStateInformation (saved);
                    const auto& state = i % 2 == 0 ? wanted : saved;
                    instance->setStateInformation (state.getData(), (int) state.getSize());
                    done.signal();
                });
                done.wait();
                ++restores;
                for (int w = 0; w < 30 && ! stop; ++w)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            projectDone = true;
        });
        const int programs = std::max (1, instance->getNumPrograms());
        for (int i = 0; i < 14; ++i)
        {
            instance->setCurrentProgram (i % programs);
            pumpMessages (300);
        }
        stop = true;
        automation.join();
        // The project thread has its saves and restores run on this (the message) thread, so it
        // can only finish while this thread keeps dispatching.
        while (! projectDone)
            pumpMessages (10);
        project.join();
        // The last automation round still travels: a MIDI controller parameter becomes a
        // controller in the next block, which sets a mapped parameter, which the plug-in reports
        // back to the host at that block's end. A restore after that block owns every value.
        const int blocksAfterAutomation = audio.blocks.load() + 3;
        for (int waited = 0; waited < 60000 && audio.blocks.load() < blocksAfterAutomation; waited += 10)
            pumpMessages (10);

        // The last word is a restore; what program loads were still queued give way to it.
        instance->setStateInformation (wanted.getData(), (int) wanted.getSize());
        bool restored = false;
        for (int waited = 0; waited < 60000 && ! restored; waited += 50)
        {
            pumpMessages (50);
            juce::MemoryBlock now;
            instance->getStateInformation (now);
            restored = sameParameterTexts (parameterTexts (now), wantedTexts);
        }
        if (! restored)
        {
            // Which values the restore lost, to tell a stale program load from a stale tree.
            juce::MemoryBlock now;
            instance->getStateInformation (now);
            const auto nowTexts = parameterTexts (now);
            int shown = 0;
            for (const auto& id : wantedTexts.getAllKeys())
                if (shown < 12 && nowTexts[id] != wantedTexts[id])
                {
                    ADD_FAILURE() << id << ": restored " << wantedTexts[id] << ", now " << nowTexts[id];
                    ++shown;
                }
            ADD_FAILURE() << "name now: " << instance->getProgramName (instance->getCurrentProgram()) << ", " << nowTexts.size() << " values";
        }
        EXPECT_TRUE (restored);
        EXPECT_TRUE (audio.allFinite.load());
        EXPECT_GT (audio.blocks.load(), 100);
    }
    EXPECT_GT (rounds.load(), 10);
    EXPECT_GT (restores.load(), 5);
    instance->releaseResources();
}

// ---------------------------------------------------------------------------------------------
// The host's bypass and host blocks longer than the prepared size.
namespace
{
struct BlockStats
{
    float peak = 0.0f;
    int nonFinite = 0, nonZero = 0;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                if (! std::isfinite (x))
                    ++nonFinite;
                else
                    peak = std::max (peak, std::abs (x));
                nonZero += x != 0.0f ? 1 : 0;
            }
    }
};

// One block as a host sends it: cleared, with the given MIDI; the left channel is appended.
BlockStats hostBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                      std::vector<float>* left = nullptr)
{
    buffer.clear();
    instance.processBlock (buffer, midi);
    midi.clear();
    BlockStats stats;
    stats.add (buffer);
    if (left != nullptr)
        left->insert (left->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return stats;
}

// The output bus on, as a host switches it on for an instrument; the input bus too when asked.
bool switchOnBuses (juce::AudioPluginInstance& instance, bool input)
{
    if (input)
        return instance.enableAllBuses();
    auto* output = instance.getBus (false, 0);
    return output != nullptr && output->enable (true) && instance.getMainBusNumOutputChannels() == 2;
}

juce::AudioProcessorParameter* hostBypass (juce::AudioPluginInstance& instance)
{
    auto& parameters = instance.getParameters();
    return parameters.size() > 755 && parameters[755]->getName (64) == "Bypass" ? parameters[755] : nullptr;
}

void addChord (juce::MidiBuffer& midi, bool on)
{
    for (const int note : { 60, 64, 67 })
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);
}

// A chord from its first block on, as a freshly prepared instance plays it: the left channel.
std::vector<float> freshChord (double rate, int block, int length)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    if (instance == nullptr || ! switchOnBuses (*instance, false))
        return {};
    instance->prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> left;
    addChord (midi, true);
    while ((int) left.size() < length)
        hostBlock (*instance, buffer, midi, &left);
    instance->releaseResources();
    left.resize ((size_t) length);
    return left;
}

double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, to - from) + 1e-30);
}
} // namespace

TEST (VST3BundleHostSafety, BypassedInstrumentIsSilentAndResumesLikeAFreshStart)
{
    struct Case
    {
        double rate;
        int block;
        bool heldNotes, inputBus;
    };
    const Case cases[] = { { 44100.0, 64, false, false }, { 48000.0, 512, false, false }, { 48000.0, 512, true, false },
                           { 44100.0, 256, true, true } };
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.rate) + " Hz, " + juce::String (c.block) + (c.heldNotes ? ", notes held" : ", no notes")
                           + (c.inputBus ? ", input bus on" : "");
        juce::PluginDescription description;
        auto instance = loadBundle (description);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (switchOnBuses (*instance, c.inputBus));
        auto* bypass = hostBypass (*instance);
        ASSERT_NE (bypass, nullptr);
        instance->prepareToPlay (c.rate, c.block);
        juce::AudioBuffer<float> buffer (2, c.block);
        juce::MidiBuffer midi;
        const int quarterSecond = (int) c.rate / 4 / c.block + 1;

        if (c.heldNotes)
        {
            addChord (midi, true);
            float peak = 0.0f;
            for (int b = 0; b < quarterSecond; ++b)
                peak = std::max (peak, hostBlock (*instance, buffer, midi).peak);
            ASSERT_GT (peak, 0.01f) << label << ": the chord sounds before the bypass";
        }

        // Two seconds bypassed; the held keys are let go halfway through.
        bypass->setValueNotifyingHost (1.0f);
        BlockStats bypassed;
        const int twoSeconds = (int) (2.0 * c.rate) / c.block;
        for (int b = 0; b < twoSeconds; ++b)
        {
            if (c.heldNotes && b == twoSeconds / 2)
                addChord (midi, false);
            const auto stats = hostBlock (*instance, buffer, midi);
            bypassed.peak = std::max (bypassed.peak, stats.peak);
            bypassed.nonFinite += stats.nonFinite;
            bypassed.nonZero += stats.nonZero;
        }
        EXPECT_EQ (bypassed.nonFinite, 0) << label;
        EXPECT_EQ (bypassed.nonZero, 0) << label << ", peak " << bypassed.peak;

        // Bypass off: nothing held comes back, and a chord plays as it does in a fresh instance,
        // fade-in and all. Until the instrument has been prepared again its blocks are silent;
        // the chord is sent with every block until the first that sounds.
        bypass->setValueNotifyingHost (0.0f);
        BlockStats after;
        for (int b = 0; b < quarterSecond; ++b)
        {
            const auto stats = hostBlock (*instance, buffer, midi);
            after.nonZero += stats.nonZero;
            after.nonFinite += stats.nonFinite;
        }
        EXPECT_EQ (after.nonFinite, 0) << label;
        EXPECT_EQ (after.nonZero, 0) << label << ": a note held before the bypass came back";

        // The fade-in runs down with every block from the end of the preparation, sounding or
        // not, and that preparation may well have ended within the quarter second above. So the
        // chord is played after a short bypass of its own, from the first block after it: it
        // meets the preparation that bypass leads to, however fast the machine is. (A preparation
        // still pending from the first bypass only holds the engine a little longer.)
        bypass->setValueNotifyingHost (1.0f);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (hostBlock (*instance, buffer, midi).nonZero, 0) << label << ": the second bypass";
        bypass->setValueNotifyingHost (0.0f);

        std::vector<float> left;
        for (int waited = 0; waited < QUOXWaitBound::kHangMs && left.empty(); waited += 2)
        {
            addChord (midi, true);
            std::vector<float> block;
            if (hostBlock (*instance, buffer, midi, &block).nonZero > 0)
                left = block;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        ASSERT_FALSE (left.empty()) << label << ": the chord never sounded after the bypass";
        const int length = (int) c.rate / 2;
        while ((int) left.size() < length)
            hostBlock (*instance, buffer, midi, &left);
        instance->releaseResources();
        left.resize ((size_t) length);

        const auto fresh = freshChord (c.rate, c.block, length);
        ASSERT_EQ (fresh.size(), left.size());
        float peak = 0.0f, freshPeak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i])) << label;
            peak = std::max (peak, std::abs (left[i]));
            freshPeak = std::max (freshPeak, std::abs (fresh[i]));
        }
        EXPECT_LE (peak, freshPeak * 1.05f) << label;
        // The fade-in: the first 64 samples are far below the chord's level.
        float onset = 0.0f;
        for (size_t i = 0; i < 64; ++i)
            onset = std::max (onset, std::abs (left[i]));
        EXPECT_LT (onset, freshPeak * 0.1f) << label;
        EXPECT_NEAR (rmsDb (left, left.size() / 2, left.size()), rmsDb (fresh, fresh.size() / 2, fresh.size()), 1.0) << label;
    }
}

namespace
{
// The chord from the first block on, in host blocks of the given lengths (repeated in turn), after
// a preparation for `prepared` samples: the left channel.
std::vector<float> chordInBlocks (double rate, int prepared, const std::vector<int>& blocks, int length, BlockStats& stats)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    if (instance == nullptr || ! switchOnBuses (*instance, false))
        return {};
    instance->prepareToPlay (rate, prepared);
    juce::MidiBuffer midi;
    addChord (midi, true);
    std::vector<float> left;
    for (size_t b = 0; (int) left.size() < length; ++b)
    {
        juce::AudioBuffer<float> buffer (2, blocks[b % blocks.size()]);
        const auto s = hostBlock (*instance, buffer, midi, &left);
        stats.nonFinite += s.nonFinite;
        stats.peak = std::max (stats.peak, s.peak);
    }
    instance->releaseResources();
    left.resize ((size_t) length);
    return left;
}
} // namespace

// A host that changes its buffer size while the instrument runs, without preparing it again: the
// blocks are longer than the prepared size, and the instrument plays them as it plays the same
// audio in blocks of the prepared size.
TEST (VST3BundleHostSafety, BlocksLongerThanPreparedPlayAsPreparedBlocksDo)
{
    struct Case
    {
        int prepared;
        std::vector<int> blocks;
        int length;
        double toleranceDb; // sub-blocks cut where prepared-size blocks are not cut may differ a little
    };
    const Case cases[] = {
        { 512, { 1024 }, 1 << 17, -100.0 },
        { 256, { 1024 }, 1 << 17, -100.0 },
        { 512, { 4096 }, 1 << 17, -100.0 },
        { 64, { 64, 128, 256, 512, 1024 }, 1 << 17, -100.0 },
        { 300, { 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000 }, 1 << 17, -100.0 },
        { 1, { 1, 2, 3, 5, 8, 13, 23 }, 8192, -100.0 },
        { 512, { 700, 1500, 333, 4000, 32768 }, 1 << 17, -60.0 },
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        juce::String label = juce::String (c.prepared) + " ->";
        for (int b : c.blocks)
            label << " " << b;
        BlockStats stats, referenceStats;
        const auto played = chordInBlocks (rate, c.prepared, c.blocks, c.length, stats);
        const auto reference = chordInBlocks (rate, c.prepared, { c.prepared }, c.length, referenceStats);
        ASSERT_EQ (played.size(), (size_t) c.length) << label;
        ASSERT_EQ (reference.size(), (size_t) c.length) << label;
        EXPECT_EQ (stats.nonFinite, 0) << label;
        EXPECT_LT (stats.peak, 4.0f) << label;
        EXPECT_GT (rmsDb (played, (size_t) c.length / 2, (size_t) c.length), -40.0) << label << ": the chord is audible";
        EXPECT_LE (quoxDifferenceDb (played, reference), c.toleranceDb) << label;
        if (c.length >= (1 << 17))
        {
            const std::vector<float> analysed (played.end() - (1 << 16), played.end());
            EXPECT_NEAR (lowestPartialHz (analysed, rate), 261.63, 1.0) << label;
        }
    }
}

//==============================================================================
// A host state restore right after the instrument changed parameters itself: the validator's
// "Plugin state restoration" after its program changes and controller automation.
namespace
{
juce::File pluginDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth2");
}

juce::File pluginSettingsFile()
{
    return pluginDataFolder().getChildFile ("QUOXquillmothSettings.xml");
}

// The master volumes (normalised) of the four presets: far from the init patch's 0.75 and from
// each other, farther than the validator's tolerance of 0.1.
constexpr float kPresetMasterVolumes[] = { 0.05f, 0.3f, 0.55f, 0.95f };

// Four presets saved through the bundle (every other parameter away from its default) in the
// preset folder, and a program-change bank naming them, as a user's data folder holds them. No
// instance may be alive: an instance keeps the settings file current and would write over the bank.
void makePresetsAndBank()
{
    juce::PluginDescription description;
    juce::StringArray files;
    {
        auto writer = loadBundle (description);
        ASSERT_NE (writer, nullptr);
        const auto presets = pluginDataFolder().getChildFile ("Presets");
        ASSERT_TRUE (presets.createDirectory());
        juce::Random random (33);
        for (int i = 0; i < 4; ++i)
        {
            for (int p = 1; p < 755; ++p)
                writer->getParameters()[p]->setValueNotifyingHost (random.nextFloat());
            writer->getParameters()[0]->setValueNotifyingHost (kPresetMasterVolumes[i]);
            juce::MemoryBlock state;
            writer->getStateInformation (state);
            auto document = instrumentDocument (state);
            ASSERT_NE (document, nullptr);
            const auto name = "Restore" + juce::String (i);
            document->setAttribute ("PatchName", name);
            const auto file = presets.getChildFile (name + ".qmp");
            ASSERT_TRUE (file.replaceWithText (document->toString()));
            files.add (file.getFullPathName());
        }
    }
    auto settings = juce::parseXML (pluginSettingsFile());
    ASSERT_NE (settings, nullptr);
    auto* mapping = settings->getChildByName ("MIDIMapping");
    ASSERT_NE (mapping, nullptr);
    auto* bank = mapping->getChildByName ("ProgramChangeBankA");
    if (bank == nullptr)
        bank = mapping->createNewChildElement ("ProgramChangeBankA");
    for (int i = 0; i < files.size(); ++i)
        bank->setAttribute ("Prog" + juce::String (i), files[i]);
    ASSERT_TRUE (settings->writeTo (pluginSettingsFile()));
}

// The validator calls the state functions from its own thread, each handed to the message thread
// and waited for; this thread (the message thread) keeps dispatching meanwhile.
template <typename Body>
void runOnValidatorThread (Body&& body)
{
    std::atomic<bool> done { false };
    std::thread validator ([&] {
        body();
        done = true;
    });
    while (! done)
        pumpMessages (5);
    validator.join();
}

template <typename Call>
void callOnMessageThread (Call&& call)
{
    juce::WaitableEvent called;
    juce::MessageManager::callAsync ([&] {
        call();
        called.signal();
    });
    called.wait();
}

juce::String patchNameInState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    callOnMessageThread ([&] { instance.getStateInformation (state); });
    const auto document = instrumentDocument (state);
    return document != nullptr ? document->getStringAttribute ("PatchName") : juce::String();
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

struct RestoreCase
{
    const char* what;
    // Makes the instrument change its master volume itself, from the validator's thread; returns
    // the value it then holds.
    std::function<float (juce::AudioPluginInstance&)> changeMasterVolume;
};
} // namespace

class VST3BundleRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A settings file as every instance leaves it, kept to be put back.
        {
            juce::PluginDescription description;
            ASSERT_NE (loadBundle (description), nullptr);
        }
        savedSettings = pluginSettingsFile().loadFileAsString();
        makePresetsAndBank();
    }

    void TearDown() override
    {
        pluginDataFolder().getChildFile ("Presets").deleteRecursively();
        pluginDataFolder().getChildFile ("Presets").createDirectory();
        pluginSettingsFile().replaceWithText (savedSettings);
    }

    juce::String savedSettings;
};

// The validator saves a state, moves a parameter, restores the state and reads the parameter back:
// it must read what it read before. The instrument changed the master volume itself just before
// (a program load on a loader thread, a mapped controller on the audio thread) and no audio
// callback came since, so the host had heard nothing of the change: its value and the saved one
// disagreed, and the restore "lost" the master volume.
TEST_F (VST3BundleRestore, StateRestoredRightAfterTheInstrumentChangedAValueHoldsWhatTheHostRead)
{
    const RestoreCase cases[] = {
        { "a host program change, loaded on a loader thread",
          [] (juce::AudioPluginInstance& instance) {
              int program = -1;
              for (int i = 0; i < instance.getNumPrograms(); ++i)
                  if (instance.getProgramName (i).endsWith ("Restore0"))
                      program = i;
              if (program < 0)
                  return -1.0f;
              instance.setCurrentProgram (program);
              for (int waited = 0; waited < QUOXWaitBound::kHangMs && patchNameInState (instance) != "Restore0"; waited += 10)
                  juce::Thread::sleep (10);
              return kPresetMasterVolumes[0];
          } },
        { "the host's controller 111 parameter, mapped to the master volume",
          [] (juce::AudioPluginInstance& instance) {
              auto* controller = parameterNamed (instance, "MIDI CC 0|111");
              if (controller == nullptr)
                  return -1.0f;
              // Becomes controller value 12 in the next callback, which sets the master volume there.
              controller->setValue (0.1f);
              juce::AudioBuffer<float> buffer (2, 512);
              juce::MidiBuffer midi;
              instance.processBlock (buffer, midi);
              return 12.0f / 127.0f;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::PluginDescription description;
        auto instance = loadBundle (description);
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
        ASSERT_GE (instance->getNumPrograms(), 5);
        auto* master = instance->getParameters()[0];
        ASSERT_NEAR (master->getValue(), 0.75f, 1.0e-4f);

        float held = -1.0f, shown = -1.0f, readBack = -1.0f, savedText = 0.0f;
        runOnValidatorThread ([&] {
            held = c.changeMasterVolume (*instance);
            juce::MemoryBlock original;
            callOnMessageThread ([&] { instance->getStateInformation (original); });
            if (const auto document = instrumentDocument (original))
                if (const auto* param = document->getChildByAttribute ("id", "m_fMasterVolumedB"))
                    savedText = (float) param->getDoubleAttribute ("text");
            shown = master->getValue();
            master->setValue (0.5f);
            callOnMessageThread ([&] { instance->setStateInformation (original.getData(), (int) original.getSize()); });
            readBack = master->getValue();
        });
        ASSERT_GE (held, 0.0f) << "the case could not be set up";
        // The saved state holds what the instrument holds (-60 to 20 dB)...
        EXPECT_NEAR ((savedText + 60.0f) / 80.0f, held, 1.0e-3f);
        // ... the host showed it when it saved ...
        EXPECT_NEAR (shown, held, 1.0e-3f);
        // ... and the restore brings back what the host read, within the validator's tolerance.
        EXPECT_NEAR (readBack, shown, 0.1f);
        instance->releaseResources();
    }
}

// Loads the built VST3 bundle through JUCE's hosting classes, as a digital audio workstation would.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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
        if (parameters[i]->isDiscrete())
            EXPECT_EQ (restored[i]->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText()) << parameters[i]->getName (100);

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

// Loads the built VST3 bundle through JUCE's hosting classes, as a digital audio workstation would.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

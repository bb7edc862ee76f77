/*
 * Checks how the processor's loaded preset is read and changed: getCurrentPreset gives a separate
 * copy, and editCurrentPreset runs a function on the record itself. An edit then shows in the
 * patch XML and the program name. The second test does both while another thread loads states, to
 * show that records stay whole.
 */
#include "QUOXPatchTestSupport.h"

#include <thread>

using namespace QUOXPatchTestSupport;

TEST (QUOXCurrentPreset, ACopyIsACopyAndAnEditIsWhatASaveWrites)
{
    QUOXAudioProcessor processor;
    auto copy = processor.getCurrentPreset();
    EXPECT_TRUE (copy.isInit);
    copy.name = "Changed Copy";
    EXPECT_EQ (processor.getCurrentPreset().name, "Init Patch");

    processor.editCurrentPreset ([] (QUOXPresetElement& preset) {
        preset.name = "Renamed";
        preset.tags = "dark, wide";
    });
    const auto xml = processor.createPatchXML();
    EXPECT_EQ (xml->getStringAttribute ("PatchName"), "Renamed");
    EXPECT_EQ (xml->getStringAttribute ("PatchTag"), "dark, wide");
    EXPECT_EQ (processor.getProgramName (QUOXAudioProcessor::kLoadedPresetProgram), "Renamed");
}

// A host restoring states on its own thread while the editor reads and renames the loaded preset:
// every copy is one whole record, never half of one and half of another.
TEST (QUOXCurrentPreset, LoadsOnAnotherThreadAndEditsNeverMix)
{
    QUOXAudioProcessor source;
    juce::MemoryBlock states[2];
    // Name and author of a state end in the same digit, so differing digits betray a mixed record.
    for (int i = 0; i < 2; ++i)
    {
        source.editCurrentPreset ([i] (QUOXPresetElement& p) {
            p.name = "Name" + juce::String (i);
            p.author = "Author" + juce::String (i);
        });
        source.getStateInformation (states[i]);
    }

    QUOXAudioProcessor processor;
    std::atomic<bool> stop { false };
    std::thread host ([&] {
        // The last load is n = 19, and 19 % 2 = 1, hence "Name1" at the end.
        for (int n = 0; n < 20; ++n)
            processor.setStateInformation (states[n % 2].getData(), (int) states[n % 2].getSize());
        stop = true;
    });
    int mixed = 0;
    while (! stop.load())
    {
        const auto preset = processor.getCurrentPreset();
        // The name check skips the initial preset, which no state has replaced yet.
        if (preset.name.startsWith ("Name") && preset.name.getLastCharacter() != preset.author.getLastCharacter())
            ++mixed;
        processor.editCurrentPreset ([] (QUOXPresetElement& p) { p.comments = "seen"; });
    }
    host.join();
    EXPECT_EQ (mixed, 0);
    EXPECT_TRUE (processor.getCurrentPreset().name == "Name1");
}

// Seeded random mutations of real states and patch files: whatever arrives, the processor keeps
// finite output, parameters inside their ranges, and a working state afterwards.
#include "QUOXPatchTestSupport.h"

#include "processor/QUOXHostStateChunk.h"

#include <string>

using namespace QUOXPatchTestSupport;

namespace
{
juce::MemoryBlock mutate (const juce::MemoryBlock& source, juce::Random& random)
{
    juce::MemoryBlock data (source);
    const int kind = random.nextInt (7);
    const auto size = (int) data.getSize();
    auto* bytes = static_cast<char*> (data.getData());
    switch (kind)
    {
        case 0: // flip bytes
            for (int i = 0, n = 1 + random.nextInt (20); i < n; ++i)
                bytes[random.nextInt (size)] = (char) random.nextInt (256);
            break;
        case 1: // truncate
            data.setSize ((size_t) random.nextInt (size));
            break;
        case 2: // a slice repeated
        {
            const int at = random.nextInt (size), length = random.nextInt (juce::jmin (2000, size - at) + 1);
            juce::MemoryBlock slice (bytes + at, (size_t) length);
            data.insert (slice.getData(), slice.getSize(), (size_t) at);
            break;
        }
        case 3: // a number made huge or negative
        {
            // Worked on as bytes: a state's length word is no text.
            std::string text (bytes, (size_t) size);
            const char* words[] = { "2147483647", "-2147483648", "99999999999999999999", "nan", "-1", "1e308" };
            const auto at = text.find_first_of ("0123456789", (size_t) random.nextInt (juce::jmax (1, size)));
            if (at != std::string::npos)
                text.replace (at, 1, words[random.nextInt (6)]);
            data = juce::MemoryBlock (text.data(), text.size());
            break;
        }
        case 4: // deep nesting inserted
        {
            juce::String deep;
            for (int i = 0, n = 20 + random.nextInt (200); i < n; ++i)
                deep << "<d>";
            data.insert (deep.toRawUTF8(), deep.getNumBytesAsUTF8(), (size_t) random.nextInt (size));
            break;
        }
        case 5: // the length word rewritten
        {
            const juce::int32 length = random.nextBool() ? -random.nextInt (1000) : random.nextInt();
            if (size >= 8)
                std::memcpy (bytes + 4, &length, 4);
            break;
        }
        default: // names renamed
        {
            std::string text (bytes, (size_t) size);
            const std::string names[] = { "chunkData", "oscBank1", "sampleData", "PARAM", "PatchVersion", "numPositions", "audioDataLength" };
            const auto& name = names[random.nextInt (7)];
            const std::string replacement = "x" + std::to_string (random.nextInt (10));
            for (auto at = text.find (name); at != std::string::npos; at = text.find (name, at + replacement.size()))
                text.replace (at, name.size(), replacement);
            data = juce::MemoryBlock (text.data(), text.size());
            break;
        }
    }
    return data;
}

void expectHealthy (QUOXAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (100);
    }
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
} // namespace

TEST (QUOXStateFuzz, MutatedStatesAndPatchFilesAreSafe)
{
    // A small corpus made here: a sound with a sample and one-position tables, as state and as file.
    QUOXAudioProcessor source;
    randomiseParameters (source, 3);
    source.setSamplerSound (makeSample (2, 40));
    source.getOscillatorBank (1).setWaveTable (makeTable (source, "One", 1, 4));
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto fileText = QUOXPatchFormat::documentText (*source.createPatchXML());
    const juce::MemoryBlock file (fileText.toRawUTF8(), fileText.getNumBytesAsUTF8());

    QUOXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::Random random (20261231);
    for (int round = 0; round < 80; ++round)
    {
        const auto damagedState = mutate (state, random);
        processor.setStateInformation (damagedState.getData(), (int) damagedState.getSize());
        expectHealthy (processor);

        // A file is read as text first; bytes that are not UTF-8 never reach the parser.
        const auto damagedFile = mutate (file, random);
        const auto* bytes = static_cast<const char*> (damagedFile.getData());
        const bool isText = juce::CharPointer_UTF8::isValidString (bytes, (int) damagedFile.getSize());
        QUOXPresetElement out;
        processor.loadPatchFile (isText ? juce::String::fromUTF8 (bytes, (int) damagedFile.getSize()) : juce::String(), false,
                                 processor.getCurrentPreset(), 0, &out);
        waitForLoadersWhilePlaying (processor);
        expectHealthy (processor);
        ASSERT_FALSE (processor.engineSuspend.isSuspended()) << "round " << round;
        ASSERT_EQ (processor.pendingPatchLoads, 0);
    }

    // Still a working instrument: the undamaged state restores exactly.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    expectSameParameters (source, processor);
    expectSameChildTrees (source, processor);
}

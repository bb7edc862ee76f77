// The typical patch held against stored renders when the host's blocks differ from the prepared
// size: a host that prepared for 512 samples and sends shorter blocks (split at automation points)
// or blocks of changing length, and one prepared for 64. The work skipped at small blocks must not
// change what is played.
//
// The renders live in tests/data/voice-reference. To make them anew (only when a change of sound
// is intended), run this suite once with QUOX_WRITE_VOICE_REFERENCE=1 in the environment.
#include "bench/voice/VoiceScenarios.h"
#include "tests/QUOXDifferenceDb.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct HostBlockCase
{
    const char* name;
    int prepared;
    std::vector<int> blocks; // the host's block lengths, repeated
};

void PrintTo (const HostBlockCase& c, std::ostream* os) { *os << c.name; }

const HostBlockCase hostBlockCases[] = {
    { "PreparedFor512Blocks64", 512, { 64 } },
    { "PreparedFor512Blocks17", 512, { 17 } },
    { "PreparedFor512BlocksOf1", 512, { 1 } },
    { "PreparedFor512ChangingBlocks", 512, { 1, 17, 64, 5, 512, 100, 2, 3, 300 } },
    { "PreparedFor64Blocks64", 64, { 64 } },
};

constexpr int kLength = 6144;
constexpr int kCompared = 1024;

std::vector<float> renderTail (const HostBlockCase& c)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, c.prepared);
    const auto notes = VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    std::vector<float> left ((size_t) kLength), right ((size_t) kLength);
    juce::AudioBuffer<float> buffer (2, c.prepared);
    juce::MidiBuffer midi;
    size_t k = 0;
    for (int start = 0; start < kLength;)
    {
        const int n = juce::jmin (c.blocks[k++ % c.blocks.size()], kLength - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        midi.clear();
        if (start == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        p->processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) (start + i)] = buffer.getSample (0, i);
            right[(size_t) (start + i)] = buffer.getSample (1, i);
        }
        start += n;
    }
    std::vector<float> tail (left.end() - kCompared, left.end());
    tail.insert (tail.end(), right.end() - kCompared, right.end());
    return tail;
}

juce::File referenceFile (const HostBlockCase& c)
{
    return juce::File (QUOX_TEST_DATA_DIR).getChildFile ("voice-reference").getChildFile (juce::String ("TypicalPatch") + c.name + ".f32");
}

class HostBlockReferenceRender : public ::testing::TestWithParam<HostBlockCase>
{
};
} // namespace

TEST_P (HostBlockReferenceRender, TypicalPatchPlaysTheStoredRender)
{
    const auto& c = GetParam();
    const auto file = referenceFile (c);
    const auto tail = renderTail (c);
    const char* write = std::getenv ("QUOX_WRITE_VOICE_REFERENCE");
    if (write != nullptr && std::string (write) == "1")
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (tail.data(), tail.size() * sizeof (float))) << file.getFullPathName();
    }
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data) && data.getSize() == tail.size() * sizeof (float))
        << "no stored render " << file.getFullPathName() << " (QUOX_WRITE_VOICE_REFERENCE=1 makes it)";
    std::vector<float> reference (tail.size());
    std::memcpy (reference.data(), data.getData(), data.getSize());
    double level = 0.0;
    for (float x : reference)
        level = juce::jmax (level, (double) std::abs (x));
    ASSERT_GT (level, 1.0e-3) << "the stored render must sound, or it would compare nothing";
    // -100 dB: far below hearing, far above the rounding a reordered sum of floats gives.
    EXPECT_LE (quoxDifferenceDb (tail, reference), -100.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, HostBlockReferenceRender, ::testing::ValuesIn (hostBlockCases),
                          [] (const ::testing::TestParamInfo<HostBlockCase>& param) { return std::string (param.param.name); });

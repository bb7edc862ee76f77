// A steady voice whose one bank renders spreads, gains, envelopes and adds that bank into the
// banks' sum in one pass: eight samples at a time where the processor runs AVX2, four at a time
// in a program started with QUOX_SSE_ONLY. Both must give the same samples, to the bit, for every
// kind of channel gain (0, 1 and any other), with and without the spread, for the voice that
// copies into the cleared sum and the one that adds to it, and for host blocks of 1 to 40 samples
// (the eight-lane pass with every count of samples left over, and calls too short for it) and of
// 512.
#include "bench/voice/VoiceScenarios.h"
#include "engine/voice/CQUOXXperience.h"
#include "tests/engine/voice/HeldChordChangeRender.h"
#include "tests/engine/voice/VoiceRenderHarness.h"
#include "tests/QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;

struct GainCase
{
    const char* name;
    const char* pan;
    const char* gain;
    const char* unison; // more than one slot scales the gain by the unison's compensation
};

// The channel gains (left, right) each case gives.
const GainCase gainCases[] = {
    { "CentreAtTheTypicalGain", "0", "70", "7" },   // (other, other): the products need no test of their kind
    { "HardLeftAtFullGain", "-100", "100", "1" },   // (1, 0)
    { "HardRightAtFullGain", "100", "100", "1" },   // (about 0, 1)
    { "HardLeftAtHalfGain", "-100", "50", "1" },    // (other, 0)
    { "CentreAtFullGainAlone", "0", "100", "1" },   // (other, other) of one slot
    { "Silent", "0", "0", "7" },                    // (0, 0)
};

// Spread 100 leaves the channels as they are (no spread pass); any other spread mixes them.
const char* const spreads[] = { "100", "35" };

std::vector<int> blockSizes()
{
    std::vector<int> sizes;
    for (int n = 1; n <= 40; ++n)
        sizes.push_back (n);
    sizes.push_back (512);
    return sizes;
}

constexpr int kSamples = 1100; // two calls of 512 and some over

uint64_t fnv1a (const std::vector<float>& x, uint64_t h)
{
    for (float v : x)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k)
        {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::string caseKey (const GainCase& g, const char* spread, int block)
{
    return std::string (g.name) + "/spread" + spread + "/block" + std::to_string (block);
}

// The renders of every case, each a hash of its samples by case key. Two notes of OSC A alone,
// whose banks' sum over all voices goes to bus 1 beside the voices' own filter, so that both the
// shaped samples and the sum are heard. The processor is prepared again for each host block
// size, from 1 up, so that its buffers are as long as the block: a call of the whole block finds
// the sum marked clear, and the first voice copies into it while the second adds (a shorter last
// call has both add; a buffer longer than the block is zeroed without the mark).
std::map<std::string, uint64_t> renderEveryCase()
{
    std::map<std::string, uint64_t> hashes;
    for (const auto& g : gainCases)
        for (const char* spread : spreads)
        {
            auto p = VoiceRenderHarness::makeProcessor (48000.0, 1);
            VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
            p->setParameterText ("m_uOscRouting2_OscA", "FXBus1", false);
            p->setParameterText ("m_fOscPan_OscA", g.pan, false);
            p->setParameterText ("m_fOscGain_OscA", g.gain, false);
            p->setParameterText ("m_iNumOscs_OscA", g.unison, false);
            p->setParameterText ("m_fSpread_OscA", spread, false);
            for (int block : blockSizes())
            {
                HeldChordChange::preparedAgain (*p, 48000.0, block);
                const std::vector<VoiceRenderHarness::Event> notes { VoiceRenderHarness::on (0, 48, 1, 90),
                                                                     VoiceRenderHarness::on (0, 55, 1, 80) };
                int calls = 0, steadyCalls = 0;
                const auto r = VoiceRenderHarness::render (*p, notes, kSamples, block, [&] (int) {
                    ++calls;
                    int steady = 0;
                    HeldChordChange::forEachVoice (*p, [&] (CQUOXSingleNote& v) { steady += v.keepsSteadyVoice() ? 1 : 0; });
                    steadyCalls += steady == 2 ? 1 : 0;
                });
                const auto key = caseKey (g, spread, block);
                EXPECT_GE (steadyCalls, calls - 1) << key << ": both voices render steadily from the second call on";
                if (std::strcmp (g.gain, "0") != 0)
                    EXPECT_GT (VoiceRenderHarness::rms (r.left, 0, r.left.size()) + VoiceRenderHarness::rms (r.right, 0, r.right.size()), 1e-3)
                        << key << " sounds";
                hashes[key] = fnv1a (r.right, fnv1a (r.left, 0xcbf29ce484222325ull));
            }
        }
    return hashes;
}

const char* const kLinePrefix = "steady one pass ";
} // namespace

// Renders every case on this program's CPU path; on the four-lane path it lists the hashes of the
// samples, which the next test reads from a program it starts there.
TEST (SteadyBankOnePassPaths, EveryGainKindRendersSteadily)
{
    const auto hashes = renderEveryCase();
    if (std::getenv ("QUOX_SSE_ONLY") != nullptr)
        for (const auto& [key, hash] : hashes)
            std::printf ("%s%s %016llx\n", kLinePrefix, key.c_str(), (unsigned long long) hash);
}

// The kernel set is chosen as the program loads, so the four-lane pass renders in this test
// program started again with QUOX_SSE_ONLY; where the processor runs AVX2 this compares the
// eight-lane pass with it.
TEST (SteadyBankOnePassPaths, FourLanePassGivesTheSameSamples)
{
    if (std::getenv ("QUOX_SSE_ONLY") != nullptr)
        GTEST_SKIP() << "this run is the one the test starts";
    const auto here = renderEveryCase();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", "QUOX_SSE_ONLY=1", self, "--gtest_filter=SteadyBankOnePassPaths.EveryGainKindRendersSteadily" }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (QUOXWaitBound::kHangMs));
    ASSERT_EQ (child.getExitCode(), 0u) << output;
    std::map<std::string, uint64_t> fourLane;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (kLinePrefix))
        {
            const auto rest = line.substring ((int) std::strlen (kLinePrefix));
            fourLane[rest.upToFirstOccurrenceOf (" ", false, false).toStdString()] =
                (uint64_t) std::strtoull (rest.fromLastOccurrenceOf (" ", false, false).toRawUTF8(), nullptr, 16);
        }
    for (const auto& [key, hash] : here)
    {
        const auto found = fourLane.find (key);
        ASSERT_NE (found, fourLane.end()) << key << " rendered on the four-lane path";
        EXPECT_EQ (found->second, hash) << key << ": the four-lane pass gives other samples";
    }
}

#include "engine/dsp/CDecimator.h"
#include "engine/filters/FilterLaneDecimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Four voices decimated together, in blocks whose state is carried by the voices, give bit for bit
// what one CDecimator per voice gives; a NaN in one voice (lane 2) is caught in that voice only:
// it stays finite and the other three are not touched.
TEST (FilterLaneDecimatorTest, MatchesOneHalfBandDecimatorPerVoice)
{
    constexpr int kBlock = 64, kBlocks = 12;
    CDecimator reference[4];
    FilterLaneDecimator::VoiceState states[4];
    for (int b = 0; b < kBlocks; ++b)
    {
        std::vector<QUOXSimd> inL (kBlock), inR (kBlock);
        std::vector<float> refIn[4][2];
        for (int lane = 0; lane < 4; ++lane)
            for (int ch = 0; ch < 2; ++ch)
                refIn[lane][ch].resize (kBlock);
        for (int i = 0; i < kBlock; ++i)
            for (int lane = 0; lane < 4; ++lane)
            {
                const int n = b * kBlock + i;
                float l = std::sin (0.07f * (float) (n * (lane + 1))) + (n == 5 ? 1.0f : 0.0f);
                const float r = 0.5f * std::cos (0.13f * (float) (n + lane));
                if (lane == 2 && n == 300)
                    l = NAN;
                inL[(size_t) i].laneRef (lane) = l;
                inR[(size_t) i].laneRef (lane) = r;
                refIn[lane][0][(size_t) i] = l;
                refIn[lane][1][(size_t) i] = r;
            }
        float outL[4][kBlock / 2], outR[4][kBlock / 2];
        FilterLaneDecimator::VoiceState* s[4] = { &states[0], &states[1], &states[2], &states[3] };
        float* oL[4] = { outL[0], outL[1], outL[2], outL[3] };
        float* oR[4] = { outR[0], outR[1], outR[2], outR[3] };
        FilterLaneDecimator::process (s, inL.data(), inR.data(), kBlock, oL, oR);
        for (int lane = 0; lane < 4; ++lane)
        {
            float rL[kBlock / 2], rR[kBlock / 2];
            reference[lane].processTwoChannels (refIn[lane][0].data(), refIn[lane][1].data(), kBlock, rL, rR);
            for (int m = 0; m < kBlock / 2; ++m)
            {
                ASSERT_TRUE (std::isfinite (outL[lane][m]) && std::isfinite (outR[lane][m]));
                if (lane == 2 && b * kBlock >= 256)
                    continue;
                ASSERT_EQ (outL[lane][m], rL[m]) << "block " << b << " lane " << lane << " output " << m;
                ASSERT_EQ (outR[lane][m], rR[m]);
            }
        }
    }
}

// One to four groups in one call, in blocks of uneven (even) lengths, some lanes without a state:
// the eight-lane path (where the processor has it) and the four-lane path give the same samples
// bit for bit, and every voice gets what its own CDecimator gives. A NaN in voice 6 is caught in
// that voice alone.
TEST (FilterLaneDecimatorTest, BothPathsMatchForEveryGroupCount)
{
    constexpr int kMaxVoices = 4 * FilterLaneDecimator::kMaxGroups;
    constexpr int kLengths[] = { 64, 22, 128, 2, 4, 6, 40, 128 };
    for (int groups = 1; groups <= FilterLaneDecimator::kMaxGroups; ++groups)
    {
        const int voices = 4 * groups;
        CDecimator reference[kMaxVoices];
        FilterLaneDecimator::VoiceState wideStates[kMaxVoices], fourStates[kMaxVoices];
        // Lane 1 of every group has no state: it is skipped and must not disturb its neighbours.
        auto hasState = [] (int v) { return (v & 3) != 1; };
        int n0 = 0;
        for (const int length : kLengths)
        {
            std::vector<QUOXSimd> inL ((size_t) (groups * length)), inR ((size_t) (groups * length));
            std::vector<std::vector<float>> refL ((size_t) voices), refR ((size_t) voices);
            for (int v = 0; v < voices; ++v)
                for (int i = 0; i < length; ++i)
                {
                    const int n = n0 + i;
                    float l = 0.6f * std::sin (0.05f * (float) (n * (v + 1))) + (n == 7 + v ? 1.0f : 0.0f);
                    const float r = 0.4f * std::cos (0.11f * (float) (n + 3 * v));
                    if (v == 6 && n == 150)
                        l = INFINITY;
                    inL[(size_t) ((v >> 2) * length + i)].laneRef (v & 3) = l;
                    inR[(size_t) ((v >> 2) * length + i)].laneRef (v & 3) = r;
                    refL[(size_t) v].push_back (l);
                    refR[(size_t) v].push_back (r);
                }
            float wideL[kMaxVoices][64], wideR[kMaxVoices][64], fourL[kMaxVoices][64], fourR[kMaxVoices][64];
            FilterLaneDecimator::VoiceState* ws[kMaxVoices] {};
            FilterLaneDecimator::VoiceState* fs[kMaxVoices] {};
            float* pw[2][kMaxVoices];
            float* pf[2][kMaxVoices];
            for (int v = 0; v < voices; ++v)
            {
                ws[v] = hasState (v) ? &wideStates[v] : nullptr;
                fs[v] = hasState (v) ? &fourStates[v] : nullptr;
                pw[0][v] = wideL[v];
                pw[1][v] = wideR[v];
                pf[0][v] = fourL[v];
                pf[1][v] = fourR[v];
            }
            FilterLaneDecimator::process (ws, inL.data(), inR.data(), length, pw[0], pw[1], groups, true);
            FilterLaneDecimator::process (fs, inL.data(), inR.data(), length, pf[0], pf[1], groups, false);
            for (int v = 0; v < voices; ++v)
            {
                if (! hasState (v))
                    continue;
                float rL[64], rR[64];
                reference[v].processTwoChannels (refL[(size_t) v].data(), refR[(size_t) v].data(), length, rL, rR);
                for (int m = 0; m < length / 2; ++m)
                {
                    ASSERT_EQ (wideL[v][m], fourL[v][m]) << groups << " groups, voice " << v << " output " << n0 / 2 + m;
                    ASSERT_EQ (wideR[v][m], fourR[v][m]) << groups << " groups, voice " << v << " output " << n0 / 2 + m;
                    ASSERT_TRUE (std::isfinite (fourL[v][m]) && std::isfinite (fourR[v][m]));
                    if (v == 6 && n0 + length > 150)
                        continue;
                    ASSERT_EQ (fourL[v][m], rL[m]) << groups << " groups, voice " << v << " output " << n0 / 2 + m;
                    ASSERT_EQ (fourR[v][m], rR[m]);
                }
            }
            n0 += length;
        }
    }
}

// Chains kept from call to call give bit for bit what moving every voice's state in and out at each
// call gives, whatever changes between two calls: the same voices again (kept), a voice leaving,
// coming back into another lane, two voices trading lanes, the lane count growing and shrinking,
// the path switching, a voice whose output turns infinite. After a flush the records hold what the
// moved states hold.
TEST (FilterLaneDecimatorTest, KeptChainsMatchStatesMovedAtEveryCall)
{
    constexpr int kVoices = 4 * FilterLaneDecimator::kMaxGroups;
    struct Call
    {
        int groups;
        bool wide;
        int length;          // 2x samples, even
        int voice[kVoices];  // the voice in each lane, -1: none
        bool flushAfter;
    };
    const Call calls[] = {
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
        { 2, true, 34, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, -1 }, false },   // voice 7 leaves
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, -1 }, false },
        { 2, true, 4, { 0, 1, 2, 3, 7, 5, 6, -1 }, false },   // 7 comes back where 4 was, 4 pauses
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
        { 2, true, 2, { 1, 0, 2, 3, 4, 5, 6, 7 }, false },    // 0 and 1 trade lanes
        { 3, true, 6, { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, -1, 11 }, false },
        { 3, true, 2, { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, -1, 11 }, false },
        { 3, false, 2, { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, -1, 11 }, false },
        { 3, false, 8, { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, -1, 11 }, true },
        { 4, true, 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, false },
        { 4, true, 64, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, false },
        { 1, true, 2, { 15, 14, 13, 12 }, false },
        { 1, true, 2, { 15, 14, 13, 12 }, false },
        { 1, false, 2, { 15, 14, 13, 12 }, false },
        { 2, true, 2, { 0, 1, 2, 3, 4, 5, 6, 7 }, true },
    };
    FilterLaneDecimator::Resident resident;
    FilterLaneDecimator::VoiceState kept[kVoices], moved[kVoices];
    int time[kVoices] {};
    int callIndex = 0;
    for (const Call& call : calls)
    {
        if (call.wide && ! FilterLaneDecimator::widePathAvailable())
            continue;
        const int lanes = 4 * call.groups;
        std::vector<QUOXSimd> inL ((size_t) (call.groups * call.length)), inR ((size_t) (call.groups * call.length));
        FilterLaneDecimator::VoiceState* keptStates[kVoices] {};
        FilterLaneDecimator::VoiceState* movedStates[kVoices] {};
        float keptOut[2][kVoices][32], movedOut[2][kVoices][32];
        float* keptDst[2][kVoices];
        float* movedDst[2][kVoices];
        for (int lane = 0; lane < lanes; ++lane)
        {
            const int v = call.voice[lane];
            for (int i = 0; i < call.length; ++i)
            {
                const int n = v < 0 ? i : time[v] + i;
                float l = v < 0 ? 0.3f : 0.7f * std::sin (0.03f * (float) (n * (v + 2))) + (n == 3 ? 1.0f : 0.0f);
                if (v == 9 && n == 5)
                    l = INFINITY;
                inL[(size_t) ((lane >> 2) * call.length + i)].laneRef (lane & 3) = l;
                inR[(size_t) ((lane >> 2) * call.length + i)].laneRef (lane & 3) = 0.5f * std::cos (0.09f * (float) (n + v));
            }
            if (v >= 0)
            {
                time[v] += call.length;
                keptStates[lane] = &kept[v];
                movedStates[lane] = &moved[v];
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                keptDst[ch][lane] = keptOut[ch][lane];
                movedDst[ch][lane] = movedOut[ch][lane];
            }
        }
        FilterLaneDecimator::process (resident, keptStates, inL.data(), inR.data(), call.length, keptDst[0], keptDst[1],
                                      call.groups, call.wide);
        FilterLaneDecimator::process (movedStates, inL.data(), inR.data(), call.length, movedDst[0], movedDst[1],
                                      call.groups, call.wide);
        for (int lane = 0; lane < lanes; ++lane)
            if (call.voice[lane] >= 0)
                for (int ch = 0; ch < 2; ++ch)
                    for (int m = 0; m < call.length / 2; ++m)
                        ASSERT_EQ (keptOut[ch][lane][m], movedOut[ch][lane][m])
                            << "call " << callIndex << " lane " << lane << " channel " << ch << " output " << m;
        if (call.flushAfter)
        {
            FilterLaneDecimator::flush (resident);
            for (int v = 0; v < kVoices; ++v)
                ASSERT_EQ (0, std::memcmp (&kept[v], &moved[v], sizeof (kept[v]))) << "call " << callIndex << " voice " << v;
        }
        ++callIndex;
    }
}

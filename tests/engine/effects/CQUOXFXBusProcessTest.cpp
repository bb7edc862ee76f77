#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using fxtest::EffectRig;

namespace
{
constexpr int kFXBus1 = 4, kFXBus2 = 5, kFXBus3 = 6;

// The engine's buffers for one block: every source and the three bus buffers.
struct EngineBuffers
{
    explicit EngineBuffers (int n) : numSamples (n)
    {
        for (auto* b : all())
        {
            b->setSize (2, n);
            b->clear();
        }
    }

    std::vector<juce::AudioBuffer<float>*> all()
    {
        std::vector<juce::AudioBuffer<float>*> list { &noise, &sampler };
        for (auto& b : osc) list.push_back (&b);
        for (auto& b : filter) list.push_back (&b);
        for (auto& b : fxBus) list.push_back (&b);
        return list;
    }

    // Laid out as the engine's routing buffers, so the bus builds its view with sourcesOf.
    struct Set
    {
        std::array<juce::AudioBuffer<float>, 4>& oscBuffers;
        juce::AudioBuffer<float>& noiseBuffer;
        juce::AudioBuffer<float>& samplerBuffer;
        std::array<juce::AudioBuffer<float>, 3>& filterBuffers;
        std::array<juce::AudioBuffer<float>, 3>& fxBusBuffers;
    };

    CQUOXFXBus::Sources sources()
    {
        Set set { osc, noise, sampler, filter, fxBus };
        return CQUOXFXBus::sourcesOf (set, numSamples);
    }

    // Runs the buses in the engine's order, each from a cleared buffer; with routingReadFirst the
    // routing is read once for all three, as the engine does, otherwise each bus reads it.
    void runBuses (EffectRig& rig, int oldestVoice = 0, bool routingReadFirst = false)
    {
        juce::MidiBuffer midi;
        auto s = sources();
        if (routingReadFirst)
        {
            s.routing = CQUOXFXBus::routingOf (rig.params());
            s.routingRead = true;
        }
        for (int b = 0; b < 3; ++b)
        {
            fxBus[(size_t) b].clear();
            rig.bus (b).processBlock (s, midi, oldestVoice);
        }
    }

    int numSamples;
    std::array<juce::AudioBuffer<float>, 4> osc;
    juce::AudioBuffer<float> noise, sampler;
    std::array<juce::AudioBuffer<float>, 3> filter, fxBus;
};

void fill (juce::AudioBuffer<float>& b, float value)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, b.getNumSamples());
}

// Stands in for an effect of the bus: logs every processed call, passes the signal, and can
// poison its output.
class SpyEffect : public CQUOXEffect
{
public:
    struct Call
    {
        int effect;
        int numSamples;
        int sampleRate;
        bool oversampledBuffer;
    };

    SpyEffect() { m_iSampleRate = 41000; }
    void parameterChanged (const juce::String&, float) override {}
    void init (CQUOXSettings*) override {}
    void initCompatibilityParameters() override {}
    void initCompatibilityParameters5() override {}
    void prepareToPlay (double, int) override {}
    void updateTiming() override {}
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples) override
    {
        ++everyCall;
        if (m_bIsOff.load() && m_bShallBeOff.load())
            return;
        ++callsThisBlock;
        if (log != nullptr && log->size() < log->capacity())
            log->push_back ({ number, numSamples, m_iSampleRate, buffer.getNumSamples() != numSamplesAtBase });
        if (poison)
            buffer.getWritePointer (poisonedChannel)[numSamples / 2] = std::numeric_limits<float>::quiet_NaN();
    }

    void setOn (bool on)
    {
        m_bIsOff = ! on;
        m_bShallBeOff = ! on;
    }

    int number = 0;
    int numSamplesAtBase = 0;
    std::vector<Call>* log = nullptr;
    std::atomic<int> callsThisBlock { 0 };
    // Every call the bus made, the fully-off ones that return at once included.
    int everyCall = 0;
    bool poison = false;
    int poisonedChannel = 0;
};

// A bus on a whole processor, prepared, with every slot's effect replaced by a spy.
struct SpiedBus
{
    explicit SpiedBus (int blockSize = 64) : buffers (blockSize)
    {
        rig.prepare (48000, blockSize);
        log.reserve (4096);
        for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
        {
            auto& spy = spies[(size_t) n];
            spy.number = n;
            spy.numSamplesAtBase = blockSize;
            spy.log = &log;
            spy.setOn (true);
            bus().fxSlots[(size_t) n].effect = &spy;
        }
        fill (buffers.osc[0], 0.25f); // oscillator A goes to bus 1 by default
    }

    CQUOXFXBus& bus() { return rig.bus (0); }

    void setOrder (const std::vector<int>& front)
    {
        std::vector<int> order = front;
        for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
            if (std::find (order.begin(), order.end(), n) == order.end())
                order.push_back (n);
        juce::ValueTree tree ("fxBusData1");
        tree.setProperty ("numFX", (int) order.size(), nullptr);
        for (size_t p = 0; p < order.size(); ++p)
        {
            juce::ValueTree child ("fxSequence" + juce::String ((int) p));
            child.setProperty ("fxNo", order[p], nullptr);
            tree.appendChild (child, nullptr);
        }
        bus().readFxSequence (tree);
        ASSERT_EQ (bus().getFxSequence(), order);
    }

    void runBlock()
    {
        log.clear();
        juce::MidiBuffer midi;
        auto s = buffers.sources();
        buffers.fxBus[0].clear();
        bus().processBlock (s, midi, 0);
    }

    std::vector<std::pair<int, int>> runs() const
    {
        std::vector<std::pair<int, int>> r;
        for (int k = 0; k < rig.processor->engine.fxBuses[0]->lastBlockNumRuns; ++k)
        {
            const auto& run = rig.processor->engine.fxBuses[0]->lastBlockRuns[(size_t) k];
            r.emplace_back (run.lastPosition - run.firstPosition + 1, run.decimatorUnit);
        }
        return r;
    }

    EffectRig rig;
    EngineBuffers buffers;
    std::array<SpyEffect, CQUOXFXBus::kNumEffects> spies;
    std::vector<SpyEffect::Call> log;
};

// Every effect that is on ran once in the last block, in the bus's order; the oversampled ones at
// four times the rate on four times the samples.
void expectEffectsOnRanInOrder (SpiedBus& s, int blockSize, const char* what)
{
    size_t next = 0;
    for (int effect : s.bus().getFxSequence())
    {
        if (s.spies[(size_t) effect].m_bShallBeOff.load())
            continue;
        ASSERT_LT (next, s.log.size()) << what;
        const auto& call = s.log[next++];
        EXPECT_EQ (call.effect, effect) << what;
        const bool oversampled = s.bus().fxSlots[(size_t) effect].oversample;
        EXPECT_EQ (call.numSamples, oversampled ? 4 * blockSize : blockSize) << what;
        EXPECT_EQ (call.sampleRate, oversampled ? 192000 : 48000) << what;
        EXPECT_EQ (call.oversampledBuffer, oversampled) << what;
    }
    EXPECT_EQ (next, s.log.size()) << what << ": an effect that is off must not process";
}

void routeNothing (CQUOXParamState& p)
{
    for (auto* r : { p.m_uOscRouting1_OscA, p.m_uOscRouting2_OscA, p.m_uOscRouting1_OscB, p.m_uOscRouting2_OscB,
                     p.m_uOscRouting1_OscC, p.m_uOscRouting2_OscC, p.m_uOscRouting1_OscD, p.m_uOscRouting2_OscD,
                     p.m_uNoiseRouting1, p.m_uNoiseRouting2, p.m_uSamplerRouting1, p.m_uSamplerRouting2,
                     p.m_uFilterRouting_Filter1, p.m_uFilterRouting_Filter2, p.m_uFilterRouting_Filter3,
                     p.m_uFilterRouting2_Filter1, p.m_uFilterRouting2_Filter2, p.m_uFilterRouting2_Filter3,
                     p.m_uFxBusRouting, p.m_uFxBusRouting_Bus2 })
        r->store (0.0f);
}
} // namespace

TEST (CQUOXFXBusProcess, GathersTheSourcesRoutedToEachBus)
{
    // Every source carries its own power of two, so each bus's level says which sources entered
    // and how often.
    EffectRig rig;
    rig.prepare (48000, 32);
    auto& p = rig.params();

    struct Route
    {
        std::atomic<float>* routing;
        float value;
    };
    struct Case
    {
        const char* what;
        std::vector<Route> routes;
        float bus1, bus2, bus3;
    };
    const Case cases[] = {
        { "nothing routed", {}, 0, 0, 0 },
        { "oscillator A on both routings enters once", { { p.m_uOscRouting1_OscA, kFXBus1 }, { p.m_uOscRouting2_OscA, kFXBus1 } }, 1, 0, 0 },
        { "oscillators B, C, D to buses 1, 2, 3",
          { { p.m_uOscRouting1_OscB, kFXBus1 }, { p.m_uOscRouting2_OscC, kFXBus2 }, { p.m_uOscRouting1_OscD, kFXBus3 } }, 2, 4, 8 },
        { "noise on routing 2, sampler on both", { { p.m_uNoiseRouting2, kFXBus2 }, { p.m_uSamplerRouting1, kFXBus3 }, { p.m_uSamplerRouting2, kFXBus3 } }, 0, 16, 32 },
        { "filter 1 on both routings enters twice", { { p.m_uFilterRouting_Filter1, kFXBus1 }, { p.m_uFilterRouting2_Filter1, kFXBus1 } }, 128, 0, 0 },
        { "filters 2 and 3 split over buses", { { p.m_uFilterRouting_Filter2, kFXBus2 }, { p.m_uFilterRouting2_Filter3, kFXBus3 } }, 0, 128, 256 },
        { "a choice between two buses names neither", { { p.m_uOscRouting1_OscA, kFXBus1 + 0.5f }, { p.m_uNoiseRouting1, kFXBus2 + 0.25f }, { p.m_uFilterRouting_Filter1, kFXBus3 + 1.0e-6f } }, 0, 0, 0 },
        { "a source routed to the master reaches no bus", { { p.m_uOscRouting1_OscA, 7 }, { p.m_uFilterRouting_Filter1, 7 } }, 0, 0, 0 },
        { "bus 1 into bus 2", { { p.m_uOscRouting1_OscA, kFXBus1 }, { p.m_uOscRouting1_OscB, kFXBus2 }, { p.m_uFxBusRouting, 1 } }, 1, 3, 0 },
        { "bus 1 into bus 3", { { p.m_uOscRouting1_OscA, kFXBus1 }, { p.m_uFxBusRouting, 2 } }, 1, 0, 1 },
        { "bus 1 into bus 2 into bus 3",
          { { p.m_uOscRouting1_OscA, kFXBus1 }, { p.m_uNoiseRouting1, kFXBus2 }, { p.m_uFxBusRouting, 1 }, { p.m_uFxBusRouting_Bus2, 2 } }, 1, 17, 17 },
        { "bus 1 to the master is no bus input", { { p.m_uOscRouting1_OscA, kFXBus1 }, { p.m_uFxBusRouting, 3 } }, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        routeNothing (p);
        for (const auto& r : c.routes)
            r.routing->store (r.value);

        EngineBuffers buffers (32);
        float value = 1.0f;
        for (auto* source : { &buffers.osc[0], &buffers.osc[1], &buffers.osc[2], &buffers.osc[3], &buffers.noise,
                              &buffers.sampler, &buffers.filter[0], &buffers.filter[1], &buffers.filter[2] })
        {
            fill (*source, source == &buffers.filter[0] ? 64.0f : value);
            value = source == &buffers.filter[0] ? 128.0f : value * 2.0f;
        }
        for (bool routingReadFirst : { false, true })
        {
            buffers.runBuses (rig, 0, routingReadFirst);

            const float expected[3] = { c.bus1, c.bus2, c.bus3 };
            for (int b = 0; b < 3; ++b)
                for (int ch = 0; ch < 2; ++ch)
                {
                    EXPECT_EQ (buffers.fxBus[(size_t) b].getSample (ch, 0), expected[b])
                        << c.what << ", bus " << b + 1 << (routingReadFirst ? ", routing read first" : "");
                    EXPECT_EQ (buffers.fxBus[(size_t) b].getSample (ch, 31), expected[b])
                        << c.what << ", bus " << b + 1 << (routingReadFirst ? ", routing read first" : "");
                }
        }
    }
}

// Each routing parameter on its own, at every value that names a bus and at values that name
// none: it sets its own source's bit in the chosen bus's mask and nothing else, and a missing
// parameter names no bus.
TEST (CQUOXFXBusProcess, EachRoutingSetsItsOwnSourceBitInTheChosenBusOnly)
{
    EffectRig rig;
    rig.prepare (48000, 32);
    auto& p = rig.params();

    struct Source
    {
        std::atomic<float>* CQUOXParamState::*routing;
        const char* name;
        int bit;
    };
    const Source sources[] = {
        { &CQUOXParamState::m_uOscRouting1_OscA, "bank A, routing 1", 0 },
        { &CQUOXParamState::m_uOscRouting2_OscA, "bank A, routing 2", 0 },
        { &CQUOXParamState::m_uOscRouting1_OscB, "bank B, routing 1", 1 },
        { &CQUOXParamState::m_uOscRouting2_OscB, "bank B, routing 2", 1 },
        { &CQUOXParamState::m_uOscRouting1_OscC, "bank C, routing 1", 2 },
        { &CQUOXParamState::m_uOscRouting2_OscC, "bank C, routing 2", 2 },
        { &CQUOXParamState::m_uOscRouting1_OscD, "bank D, routing 1", 3 },
        { &CQUOXParamState::m_uOscRouting2_OscD, "bank D, routing 2", 3 },
        { &CQUOXParamState::m_uNoiseRouting1, "noise, routing 1", 4 },
        { &CQUOXParamState::m_uNoiseRouting2, "noise, routing 2", 4 },
        { &CQUOXParamState::m_uSamplerRouting1, "sampler, routing 1", 5 },
        { &CQUOXParamState::m_uSamplerRouting2, "sampler, routing 2", 5 },
        { &CQUOXParamState::m_uFilterRouting_Filter1, "filter 1, routing 1", 6 },
        { &CQUOXParamState::m_uFilterRouting2_Filter1, "filter 1, routing 2", 7 },
        { &CQUOXParamState::m_uFilterRouting_Filter2, "filter 2, routing 1", 8 },
        { &CQUOXParamState::m_uFilterRouting2_Filter2, "filter 2, routing 2", 9 },
        { &CQUOXParamState::m_uFilterRouting_Filter3, "filter 3, routing 1", 10 },
        { &CQUOXParamState::m_uFilterRouting2_Filter3, "filter 3, routing 2", 11 },
    };
    struct Value
    {
        float value;
        int bus; // -1: none
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Value values[] = { { (float) kFXBus1, 0 }, { (float) kFXBus2, 1 }, { (float) kFXBus3, 2 }, { 0.0f, -1 },
                             { 3.0f, -1 },           { 7.0f, -1 },           { 4.5f, -1 },           { -4.0f, -1 },
                             { 6.0f + 1.0e-6f, -1 }, { std::nanf (""), -1 }, { inf, -1 },            { -0.0f, -1 } };

    for (const auto& source : sources)
    {
        for (const auto& v : values)
        {
            routeNothing (p);
            (p.*source.routing)->store (v.value);
            const auto routed = CQUOXFXBus::routingOf (p);
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ (routed[(size_t) b], b == v.bus ? 1u << source.bit : 0u)
                    << source.name << " at " << v.value << ", bus " << b + 1;
        }
        // A parameter that is not there names no bus, whatever the others say.
        routeNothing (p);
        auto* const present = p.*source.routing;
        present->store ((float) kFXBus1);
        p.*source.routing = nullptr;
        const auto routed = CQUOXFXBus::routingOf (p);
        p.*source.routing = present;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (routed[(size_t) b], 0u) << source.name << " missing, bus " << b + 1;
    }

    // The earlier buses' outputs: "---", "FXBus2", "FXBus3", "Master".
    struct Output
    {
        float bus1, bus2;
        std::array<uint32_t, 3> routed;
    };
    const uint32_t fromBus1 = 1u << 12, fromBus2 = 1u << 13;
    const Output outputs[] = {
        { 0, 0, { 0, 0, 0 } },          { 1, 0, { 0, fromBus1, 0 } }, { 2, 0, { 0, 0, fromBus1 } },
        { 3, 0, { 0, 0, 0 } },          { 0, 2, { 0, 0, fromBus2 } }, { 1, 2, { 0, fromBus1, fromBus2 } },
        { 2, 2, { 0, 0, fromBus1 | fromBus2 } }, { 0, 1, { 0, 0, 0 } }, { 0, 3, { 0, 0, 0 } },
        { 1.5f, std::nanf (""), { 0, 0, 0 } },
    };
    for (const auto& o : outputs)
    {
        routeNothing (p);
        p.m_uFxBusRouting->store (o.bus1);
        p.m_uFxBusRouting_Bus2->store (o.bus2);
        EXPECT_EQ (CQUOXFXBus::routingOf (p), o.routed) << "bus 1 to " << o.bus1 << ", bus 2 to " << o.bus2;
    }
}

TEST (CQUOXFXBusProcess, MonoLowBandPassesIdenticalChannelsUnchangedAndFoldsTheBassToMono)
{
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        EffectRig rig;
        rig.prepare (rate, 256);
        routeNothing (rig.params());
        rig.params().m_uOscRouting1_OscA->store (kFXBus1);
        rig.params().m_fMBMonoFrequency->store (200.0f);

        // Identical channels: x - y + (y + y) / 2 = x. Tolerance 1e-6: two float roundings of
        // values below 1.
        fxtest::EffectRig* r = &rig;
        EngineBuffers buffers (256);
        uint32_t seed = 12345;
        std::vector<float> input;
        double worst = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const float v = (float) ((double) (seed >> 8) / 16777216.0 - 0.5);
                buffers.osc[0].setSample (0, i, v);
                buffers.osc[0].setSample (1, i, v);
            }
            buffers.runBuses (*r);
            for (int i = 0; i < 256; ++i)
            {
                worst = std::max (worst, (double) std::abs (buffers.fxBus[0].getSample (0, i) - buffers.osc[0].getSample (0, i)));
                ASSERT_EQ (buffers.fxBus[0].getSample (0, i), buffers.fxBus[0].getSample (1, i));
            }
        }
        EXPECT_LT (worst, 1.0e-6) << rate;

        // Opposite channels: the bass cancels in the mono band (with the split at 500 Hz its
        // shelf corner is 550 Hz, and 30 Hz keeps about 0.14 of its level for the effects, -17 dB),
        // while 5 kHz keeps 7/8 of its level (-1.2 dB).
        rig.params().m_fMBMonoFrequency->store (500.0f);
        for (double frequency : { 30.0, 5000.0 })
        {
            double inSum = 0.0, outSum = 0.0;
            for (int block = 0; block < 40; ++block)
            {
                for (int i = 0; i < 256; ++i)
                {
                    const double t = (double) (block * 256 + i) / rate;
                    const float v = (float) (0.5 * std::sin (2.0 * 3.141592653589793 * frequency * t));
                    buffers.osc[0].setSample (0, i, v);
                    buffers.osc[0].setSample (1, i, -v);
                }
                buffers.runBuses (*r);
                if (block >= 20)
                    for (int i = 0; i < 256; ++i)
                    {
                        inSum += std::pow (buffers.osc[0].getSample (0, i), 2.0);
                        outSum += std::pow (buffers.fxBus[0].getSample (0, i), 2.0);
                    }
            }
            const double gainDB = 10.0 * std::log10 (outSum / inSum);
            if (frequency < 100.0)
                EXPECT_LT (gainDB, -12.0) << rate;
            else
                EXPECT_NEAR (gainDB, 20.0 * std::log10 (7.0 / 8.0), 0.5) << rate;
        }
    }
}

TEST (CQUOXFXBusProcess, OversampledEffectsRunInGroupsWithOneDecimatorPerRun)
{
    struct Case
    {
        const char* what;
        std::vector<int> order;
        std::vector<int> off;
        std::vector<std::pair<int, int>> runs; // (effects in the run, decimator unit)
    };
    const Case cases[] = {
        { "default order: distortion, bitcrush, comb filter; waveshaper alone", {}, {}, { { 3, 0 }, { 1, 1 } } },
        { "5, 6, 0, 7, 13", { 5, 6, 0, 7, 13 }, {}, { { 2, 0 }, { 2, 1 } } },
        { "four runs share the third unit", { 5, 0, 6, 1, 7, 2, 13 }, {}, { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 2 } } },
        { "bitcrush off between distortion and comb filter", { 5, 6, 7 }, { 6 }, { { 1, 0 }, { 1, 1 }, { 1, 2 } } },
        { "all oversampled effects off", {}, { 5, 6, 7, 13 }, {} },
    };

    for (const auto& c : cases)
    {
        SpiedBus s (64);
        for (const auto& unit : s.bus().decimators)
            EXPECT_EQ (unit.factor, 4) << "prepared to decimate by four";
        if (! c.order.empty())
            s.setOrder (c.order);
        for (int n : c.off)
            s.spies[(size_t) n].setOn (false);
        s.runBlock();
        EXPECT_EQ (s.runs(), c.runs) << c.what;
        expectEffectsOnRanInOrder (s, 64, c.what);
    }
}

// Which effects run, and where, is worked out again after any change of the order or of an
// effect's switch, even when the two blocks around the change are alike in everything else.
TEST (CQUOXFXBusProcess, AChangeOfOrderOrSwitchBetweenTwoBlocksHoldsFromTheNextBlock)
{
    struct Case
    {
        const char* what;
        std::vector<int> order; // set before the first block
        std::vector<int> off;   // switched off before the first block
        void (*change) (SpiedBus&);
        std::vector<std::pair<int, int>> runs; // of the block after the change
    };
    const Case cases[] = {
        { "nothing changed", {}, {}, [] (SpiedBus&) {}, { { 3, 0 }, { 1, 1 } } },
        { "bitcrush switched on", {}, { 2, 6 }, [] (SpiedBus& s) { s.spies[6].setOn (true); }, { { 3, 0 }, { 1, 1 } } },
        { "bitcrush switched off", {}, {}, [] (SpiedBus& s) { s.spies[6].setOn (false); }, { { 1, 0 }, { 1, 1 }, { 1, 2 } } },
        { "one off and another on at once", {}, { 6 },
          [] (SpiedBus& s) {
              s.spies[6].setOn (true);
              s.spies[5].setOn (false);
          },
          { { 2, 0 }, { 1, 1 } } },
        { "distortion exchanged with the equalizer", {}, {}, [] (SpiedBus& s) { s.bus().swapEffects (5, 0); },
          { { 1, 0 }, { 2, 1 }, { 1, 2 } } },
        { "an order read anew", { 5, 6, 0, 7, 13 }, {}, [] (SpiedBus& s) { s.setOrder ({ 13, 7, 0, 6, 1, 5 }); },
          { { 2, 0 }, { 1, 1 }, { 1, 2 } } },
    };
    for (const auto& c : cases)
    {
        SpiedBus s (64);
        if (! c.order.empty())
            s.setOrder (c.order);
        for (int n : c.off)
            s.spies[(size_t) n].setOn (false);
        s.runBlock();
        s.runBlock();
        c.change (s);
        s.runBlock();
        EXPECT_EQ (s.runs(), c.runs) << c.what;
        expectEffectsOnRanInOrder (s, 64, c.what);
    }
}

TEST (CQUOXFXBusProcess, PassThroughRunsComeBackAtTheBaseRateWithTheSignalIntact)
{
    // With pass-through effects in a run, a 1 kHz tone goes up by repetition and comes back down
    // through the decimator at its level (within 0.1 dB: the filter is flat to 0.44 of the base
    // rate; the repetition's sinc droop at 1 kHz is below 0.01 dB).
    SpiedBus s (128);
    const int n = 128;
    double inSum = 0.0, outSum = 0.0;
    for (int block = 0; block < 60; ++block)
    {
        for (int i = 0; i < n; ++i)
        {
            const float v = (float) (0.5 * std::sin (2.0 * 3.141592653589793 * 1000.0 * (block * n + i) / 48000.0));
            s.buffers.osc[0].setSample (0, i, v);
            s.buffers.osc[0].setSample (1, i, v);
        }
        s.runBlock();
        if (block >= 30)
            for (int i = 0; i < n; ++i)
            {
                inSum += std::pow (s.buffers.osc[0].getSample (0, i), 2.0);
                outSum += std::pow (s.buffers.fxBus[0].getSample (0, i), 2.0);
            }
    }
    EXPECT_NEAR (10.0 * std::log10 (outSum / inSum), 0.0, 0.1);
}

TEST (CQUOXFXBusProcess, OrderExchangedByAnotherThreadNeverRunsAnEffectTwiceOrSkipsOne)
{
    SpiedBus s (32);
    std::atomic<bool> done { false };
    std::thread editor ([&] {
        for (int i = 0; i < 30000; ++i)
            s.bus().swapEffects (i % 14, (i * 5 + 3) % 14);
        done = true;
    });

    int blocks = 0;
    bool everyEffectOnce = true;
    while (! done.load() || blocks < 500)
    {
        for (auto& spy : s.spies)
            spy.callsThisBlock = 0;
        s.runBlock();
        for (auto& spy : s.spies)
            everyEffectOnce = everyEffectOnce && spy.callsThisBlock.load() == 1;
        ++blocks;
    }
    editor.join();
    EXPECT_TRUE (everyEffectOnce) << "after " << blocks << " blocks";
}

TEST (CQUOXFXBusProcess, NonFiniteOutputOfAnEffectIsCaughtAndItsFadeRestarts)
{
    struct Case
    {
        int poisoned; // a base-rate (2) or an oversampled (6) effect
        int block;    // a block of one sample is looked at apart from longer ones
        int channel;
    };
    const Case cases[] = { { 2, 64, 0 }, { 6, 64, 0 }, { 2, 64, 1 }, { 2, 1, 0 }, { 2, 1, 1 }, { 6, 1, 1 } };
    for (const auto& c : cases)
    {
        SpiedBus s (c.block);
        auto& spy = s.spies[(size_t) c.poisoned];
        spy.poison = true;
        spy.poisonedChannel = c.channel;
        s.runBlock();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.block; ++i)
                ASSERT_TRUE (std::isfinite (s.buffers.fxBus[0].getSample (ch, i))) << c.poisoned << " in " << c.block;
        EXPECT_TRUE (spy.m_bIsOff.load()) << "the effect fades in again: " << c.poisoned << " in " << c.block;
        EXPECT_FALSE (spy.m_bShallBeOff.load());
        EXPECT_EQ (spy.m_iSoftFadeCounter, 0);
        // Only the effect that produced the bad sample restarts its fade.
        for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
            if (n != c.poisoned)
                EXPECT_FALSE (s.spies[(size_t) n].m_bIsOff.load()) << n << " after " << c.poisoned << " in " << c.block;
    }
}

TEST (CQUOXFXBusProcess, SoftFadeOfAnEffectRunsThroughTheBusSampleBySample)
{
    // The stereo delay on bus 1: switching it on counts its fade up one step per sample until it
    // is fully on; switching it off counts down and then leaves the bus signal untouched, even at
    // an output gain other than 100.
    EffectRig rig;
    rig.prepare (48000, 100);
    routeNothing (rig.params());
    rig.params().m_uOscRouting1_OscA->store (kFXBus1);
    rig.set ("m_fDelayGain", 50.0f);
    auto& delay = rig.bus (0).stereoDelay;
    EngineBuffers buffers (100);
    fill (buffers.osc[0], 0.1f);

    rig.set ("m_bDelayOnOff", 1.0f);
    for (int block = 1; block <= 21; ++block)
    {
        buffers.runBuses (rig);
        EXPECT_EQ (delay.m_iSoftFadeCounter, std::min (block * 100, 2000)) << block;
        EXPECT_EQ (delay.m_bIsOff.load(), block * 100 <= 2000) << block;
    }
    EXPECT_NEAR (buffers.fxBus[0].getSample (0, 50), 0.05f, 1.0e-3f) << "gain 50 % while on";

    rig.set ("m_bDelayOnOff", 0.0f);
    for (int block = 1; block <= 21; ++block)
    {
        buffers.runBuses (rig);
        EXPECT_EQ (delay.m_iSoftFadeCounter, std::max (2000 - block * 100, 0)) << block;
    }
    EXPECT_TRUE (delay.m_bIsOff.load() && delay.m_bShallBeOff.load());
    buffers.runBuses (rig);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (buffers.fxBus[0].getSample (0, i), 0.1f) << "fully off: the bus passes unchanged";
}

TEST (CQUOXFXBusProcess, AllFourteenEffectsOnStayFiniteAtEveryHostRate)
{
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        EffectRig rig;
        rig.prepare (rate, 256);
        routeNothing (rig.params());
        rig.params().m_uOscRouting1_OscA->store (kFXBus1);
        rig.params().m_fMBMonoFrequency->store (19990.0f); // the split's corner above Nyquist at 44.1 kHz
        for (auto& slot : rig.bus (0).fxSlots)
            rig.set (slot.effect->m_onOffParameterID, 1.0f);

        EngineBuffers buffers (256);
        uint32_t seed = 99;
        double loudest = 0.0;
        bool finite = true;
        for (int block = 0; block < 3 * rate / 256; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    buffers.osc[0].setSample (ch, i, block < rate / 256 ? (float) ((double) (seed >> 8) / 16777216.0 - 0.5) : 0.0f);
                }
            buffers.runBuses (rig);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffers.fxBus[0].getSample (ch, i);
                    finite = finite && std::isfinite (v);
                    loudest = std::max (loudest, (double) std::abs (v));
                }
        }
        EXPECT_TRUE (finite) << rate;
        // The compressor's make-up gains (up to +14 dB) and the delay's feedback lift the level;
        // a runaway would go far beyond this.
        EXPECT_LT (loudest, 40.0) << rate;
    }
}

TEST (CQUOXFXBusProcess, ABlockLongerThanPreparedGivesTheSameOutputAsPreparedBlocks)
{
    // Hosts sometimes send more than they announced; the bus then runs prepared-length pieces,
    // which must sound exactly like the same samples sent as separate blocks.
    auto render = [] (int hostBlock)
    {
        EffectRig rig;
        rig.prepare (48000, 128);
        routeNothing (rig.params());
        rig.params().m_uOscRouting1_OscA->store (kFXBus1);
        rig.params().m_fMBMonoFrequency->store (150.0f);
        for (const char* id : { "m_bDelayOnOff", "m_bReverbOnOff", "m_bMultibandCompressorOffOn" })
            rig.set (id, 1.0f);
        rig.set ("m_fDelayTime", 20.0f);

        std::vector<float> out;
        EngineBuffers buffers (hostBlock);
        for (int block = 0; block < 49152 / hostBlock; ++block)
        {
            for (int i = 0; i < hostBlock; ++i)
            {
                const int t = block * hostBlock + i;
                const float v = t < 2000 ? 0.3f * (float) std::sin (0.05 * t) : 0.0f;
                buffers.osc[0].setSample (0, i, v);
                buffers.osc[0].setSample (1, i, 0.5f * v);
            }
            buffers.runBuses (rig);
            for (int i = 0; i < hostBlock; ++i)
                out.push_back (buffers.fxBus[0].getSample (0, i));
        }
        return out;
    };
    const auto prepared = render (128);
    const auto longer = render (512);
    ASSERT_EQ (prepared.size(), longer.size());
    EXPECT_EQ (prepared, longer);
    EXPECT_GT (fxtest::peak (prepared, 4000, prepared.size()), 1.0e-4) << "the effects were really on";
}

TEST (CQUOXFXBusProcess, ARunThatReopensPlaysNothingOfWhatItHeardBeforeItClosed)
{
    // A tone through the oversampled runs, then those effects off while the tone stops, then on
    // again over silence: the decimators must not bring back the tone they held when the runs
    // closed. Also with every effect off and the source gone quiet (marked clear) in between: the
    // bus is idle for that block and runs nothing at all.
    for (const bool everyEffectOff : { false, true })
    {
        SpiedBus s (128);
        auto setOversampledOn = [&s, everyEffectOff] (bool on) {
            for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
                if (everyEffectOff || s.bus().fxSlots[(size_t) n].oversample)
                    s.spies[(size_t) n].setOn (on);
        };
        auto feed = [&s] (float level, int block) {
            for (int i = 0; i < 128; ++i)
            {
                const float v = level * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * (block * 128 + i) / 48000.0);
                s.buffers.osc[0].setSample (0, i, v);
                s.buffers.osc[0].setSample (1, i, v);
            }
        };
        for (int block = 0; block < 20; ++block)
        {
            feed (0.5f, block);
            s.runBlock();
    }
    setOversampledOn (false);
    feed (0.0f, 0);
    if (everyEffectOff)
        s.buffers.osc[0].clear();
    s.runBlock();
    if (everyEffectOff)
        EXPECT_TRUE (s.buffers.fxBus[0].hasBeenCleared()) << "an idle bus stays clear";
    setOversampledOn (true);
    feed (0.0f, 0);
    s.runBlock();
    double peakOut = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            peakOut = std::max (peakOut, (double) std::abs (s.buffers.fxBus[0].getSample (ch, i)));
    EXPECT_LT (peakOut, 1.0e-6) << (everyEffectOff ? "every effect off in between" : "the oversampled effects off in between");
    }
}

TEST (CQUOXFXBusProcess, ABusWithEveryEffectOffPassesWhatReachesItAndStaysClearWhenNothingDoes)
{
    // Every effect off and no low band: a source routed to the bus still reaches its buffer (its
    // non-finite samples replaced by silence), and with nothing routed the buffer keeps its clear
    // flag, so the engine neither clears it again nor adds it to the master.
    struct Case
    {
        const char* name;
        bool sourceSounds;
        bool nonFinite;
    };
    for (const Case c : { Case { "silent source", false, false }, Case { "sounding source", true, false },
                          Case { "source with a NaN", true, true } })
    {
        SpiedBus s (64);
        for (auto& spy : s.spies)
            spy.setOn (false);
        if (c.sourceSounds)
        {
            fill (s.buffers.osc[0], 0.25f);
            if (c.nonFinite)
                s.buffers.osc[0].setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
        }
        else
            s.buffers.osc[0].clear();
        for (int block = 0; block < 3; ++block)
            s.runBlock();
        const auto& out = s.buffers.fxBus[0];
        EXPECT_EQ (out.hasBeenCleared(), ! c.sourceSounds) << c.name;
        EXPECT_TRUE (s.log.empty()) << c.name << ": an effect that is off never runs";
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
            {
                const float expected = ! c.sourceSounds || (c.nonFinite && ch == 1 && i == 10) ? 0.0f : 0.25f;
                ASSERT_EQ (out.getSample (ch, i), expected) << c.name << ", channel " << ch << ", sample " << i;
            }
    }
}

// The gather gives every sample the bits of the framework's addFrom at every block length, the
// few-sample blocks of a host that splits its blocks included: the first channel of a clear bus
// takes a copy and the second an add (a negative zero stays negative on the one and not on the
// other), a source marked clear adds nothing, and a filter on both routings enters twice.
TEST (CQUOXFXBusProcess, GatherGivesTheBitsOfAddFromAtEveryBlockLength)
{
    EffectRig rig;
    auto& p = rig.params();
    struct Case
    {
        int n;
        bool filterClear;
    };
    for (const Case c : { Case { 1, false }, Case { 2, true }, Case { 5, false }, Case { 7, false }, Case { 8, false },
                          Case { 9, true }, Case { 32, false } })
    {
        rig.prepare (48000, c.n);
        routeNothing (p);
        p.m_uOscRouting1_OscA->store ((float) kFXBus1);
        p.m_uOscRouting2_OscB->store ((float) kFXBus1);
        p.m_uFilterRouting_Filter1->store ((float) kFXBus1);
        p.m_uFilterRouting2_Filter1->store ((float) kFXBus1);

        EngineBuffers buffers (c.n);
        auto shape = [] (juce::AudioBuffer<float>& b, float scale) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, i % 3 == 0 ? -0.0f : scale * std::sin (0.7f * (float) i + (float) ch));
        };
        shape (buffers.osc[0], 1.0f);
        shape (buffers.osc[1], 0.3f);
        if (! c.filterClear)
            shape (buffers.filter[0], -2.1f);

        juce::AudioBuffer<float> expected (2, c.n);
        expected.clear();
        for (auto* source : { &buffers.osc[0], &buffers.osc[1], &buffers.filter[0], &buffers.filter[0] })
            for (int ch = 0; ch < 2; ++ch)
                expected.addFrom (ch, 0, *source, ch, 0, c.n);

        buffers.runBuses (rig);
        const auto& bus = buffers.fxBus[0];
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.n; ++i)
            {
                const float got = bus.getSample (ch, i), want = expected.getSample (ch, i);
                ASSERT_TRUE (got == want && std::signbit (got) == std::signbit (want))
                    << "block " << c.n << ", channel " << ch << ", sample " << i << ": " << got << " against " << want;
            }
    }
}

// Each block leaves every effect of the bus at the rate it runs at (four times the host rate for
// the oversampled ones), whatever changed it since the last block: a host rate set without a
// prepare, an effect switched to the other rate or left at a stale one from outside.
TEST (CQUOXFXBusProcess, EveryBlockLeavesEachEffectAtTheRateItRunsAt)
{
    struct Case
    {
        const char* what;
        void (*disturb) (CQUOXFXBus& bus, CQUOXSettings& settings);
        int hostRate;
    };
    const Case cases[] = {
        { "nothing changed", [] (CQUOXFXBus&, CQUOXSettings&) {}, 48000 },
        { "the host rate, without a prepare", [] (CQUOXFXBus&, CQUOXSettings& s) { s.m_iSampleRate = 96000; }, 96000 },
        { "the reverb at the oversampled rate", [] (CQUOXFXBus& b, CQUOXSettings& s) { b.reverb.setOversampling (s.m_iSampleRate, true); }, 48000 },
        { "the distortion at the base rate", [] (CQUOXFXBus& b, CQUOXSettings& s) { b.distortion.setOversampling (s.m_iSampleRate, false); }, 48000 },
        { "a stale rate left in the delay", [] (CQUOXFXBus& b, CQUOXSettings&) { b.stereoDelay.m_iSampleRate = 44100; }, 48000 },
        { "a stale rate left in the bitcrush", [] (CQUOXFXBus& b, CQUOXSettings&) { b.bitcrush.m_iSampleRate = 44100 * 4; }, 48000 },
    };
    for (const auto& c : cases)
    {
        EffectRig rig;
        rig.prepare (48000, 32);
        routeNothing (rig.params());
        rig.params().m_uOscRouting1_OscA->store ((float) kFXBus1);
        EngineBuffers buffers (32);
        fill (buffers.osc[0], 0.25f);
        buffers.runBuses (rig);
        auto& settings = rig.processor->engine.m_settingsObject;
        c.disturb (rig.bus (0), settings);
        buffers.runBuses (rig);
        for (const auto& slot : rig.bus (0).fxSlots)
        {
            EXPECT_EQ (slot.effect->m_bOversampling, slot.oversample) << c.what << ": " << slot.effect->m_effectName;
            EXPECT_EQ (slot.effect->m_iSampleRate, slot.oversample ? 4 * c.hostRate : c.hostRate) << c.what << ": " << slot.effect->m_effectName;
        }
    }
}

// What a bus keeps between calls (which effects are on, and that each runs at its rate) follows
// every writer of the switches and rates: stores, assignments, the oversampling switch, a host
// rate set without a prepare. After a change between two calls of 1, 17 or 64 samples, and in the
// call after that, the bus calls exactly the effects that are not fully off, in its order, at the
// rate each runs at, and leaves every effect at that rate; with nothing changed it goes on so.
TEST (CQUOXFXBusProcess, TheEffectsOnAndTheirRatesFollowEveryWriterBetweenCalls)
{
    struct Case
    {
        const char* what;
        void (*change) (SpiedBus&);
    };
    const Case cases[] = {
        { "nothing changed", [] (SpiedBus&) {} },
        { "the delay switched off by stores",
          [] (SpiedBus& s) {
              s.spies[11].m_bShallBeOff.store (true);
              s.spies[11].m_bIsOff.store (true, std::memory_order_relaxed);
          } },
        { "the flanger switched on by assignments",
          [] (SpiedBus& s) {
              s.spies[3].m_bShallBeOff = false;
              s.spies[3].m_bIsOff = false;
          } },
        { "the flanger's switch alone cleared, as a fade-in starts", [] (SpiedBus& s) { s.spies[3].m_bShallBeOff = false; } },
        { "the bitcrush switched off and its fade flag cleared again", [] (SpiedBus& s) {
              s.spies[6].setOn (false);
              s.spies[6].m_bIsOff.store (false);
          } },
        { "every effect off", [] (SpiedBus& s) {
              for (auto& spy : s.spies)
                  spy.setOn (false);
          } },
        { "the host rate, without a prepare", [] (SpiedBus& s) { s.rig.settings().m_iSampleRate = 96000; } },
        { "prepared again at another rate", [] (SpiedBus& s) { s.rig.prepare (44100, s.buffers.numSamples); } },
        { "a stale rate written into the reverb", [] (SpiedBus& s) { s.spies[12].m_iSampleRate = 44100; } },
        { "the oversampling flag of the bitcrush written", [] (SpiedBus& s) { s.spies[6].m_bOversampling = false; } },
        { "the chorus set to the oversampled rate", [] (SpiedBus& s) { s.spies[1].setOversampling (48000, true); } },
    };
    for (int block : { 1, 17, 64 })
        for (const auto& c : cases)
        {
            SpiedBus s (block);
            s.setOrder ({ 12, 5, 0, 6, 3, 7, 11, 13 });
            s.spies[3].setOn (false);
            s.spies[9].setOn (false);
            for (int call = 0; call < 3; ++call)
                s.runBlock();
            c.change (s);
            for (int call = 0; call < 2; ++call)
            {
                for (auto& spy : s.spies)
                    spy.everyCall = 0;
                s.runBlock();
                const std::string what = std::string (c.what) + ", block " + std::to_string (block) + ", call " + std::to_string (call);
                const int hostRate = s.rig.settings().m_iSampleRate;
                size_t next = 0;
                for (int effect : s.bus().getFxSequence())
                {
                    const auto& spy = s.spies[(size_t) effect];
                    const bool on = ! (spy.m_bIsOff.load() && spy.m_bShallBeOff.load());
                    EXPECT_EQ (spy.everyCall, on ? 1 : 0) << what << ": effect " << effect;
                    if (! on)
                        continue;
                    ASSERT_LT (next, s.log.size()) << what;
                    const auto& call = s.log[next++];
                    const bool oversampled = s.bus().fxSlots[(size_t) effect].oversample;
                    EXPECT_EQ (call.effect, effect) << what;
                    EXPECT_EQ (call.numSamples, oversampled ? 4 * block : block) << what;
                    EXPECT_EQ (call.sampleRate, oversampled ? 4 * hostRate : hostRate) << what;
                }
                EXPECT_EQ (next, s.log.size()) << what;
                for (const auto& slot : s.bus().fxSlots)
                {
                    EXPECT_EQ (slot.effect->m_bOversampling, slot.oversample) << what;
                    EXPECT_EQ (slot.effect->m_iSampleRate, slot.oversample ? 4 * hostRate : hostRate) << what;
                }
            }
        }
}

// The bus passes an idle block by (its buffer left clear) once the last effect's fade-out has
// ended inside an effect's own block, and runs the effect again from the call after the host
// switches it back on, at every call length.
TEST (CQUOXFXBusProcess, AnEffectWhoseFadeOutEndsLeavesTheBusIdleUntilTheHostSwitchesItOn)
{
    for (int block : { 1, 17, 64 })
    {
        EffectRig rig;
        rig.prepare (48000, block);
        routeNothing (rig.params());
        auto& bus = rig.bus (0);
        for (const auto& slot : bus.fxSlots)
            rig.set (slot.effect->m_onOffParameterID, 0.0f);
        auto& delay = bus.stereoDelay;
        rig.set (delay.m_onOffParameterID, 1.0f);
        EngineBuffers buffers (block);
        auto allOff = [&bus] {
            for (const auto& slot : bus.fxSlots)
                if (! (slot.effect->m_bIsOff.load() && slot.effect->m_bShallBeOff.load()))
                    return false;
            return true;
        };
        // Waits for the state, never longer than a fade and a block.
        const int longest = (CQUOXEffect::kSoftFadeLength + 2 * block) / block + 2;
        int calls = 0;
        for (; calls < longest && delay.m_bIsOff.load(); ++calls)
            buffers.runBuses (rig);
        ASSERT_FALSE (delay.m_bIsOff.load()) << "block " << block << ": the delay's fade-in never ended";
        buffers.runBuses (rig);
        EXPECT_FALSE (buffers.fxBus[0].hasBeenCleared()) << "block " << block << ": the delay is on";

        rig.set (delay.m_onOffParameterID, 0.0f);
        for (calls = 0; calls < longest && ! allOff(); ++calls)
            buffers.runBuses (rig);
        ASSERT_TRUE (allOff()) << "block " << block << ": a fade-out never ended";
        for (int call = 0; call < 2; ++call)
        {
            buffers.runBuses (rig);
            EXPECT_TRUE (buffers.fxBus[0].hasBeenCleared()) << "block " << block << ": every effect is off, call " << call;
        }

        rig.set (delay.m_onOffParameterID, 1.0f);
        buffers.runBuses (rig);
        EXPECT_FALSE (buffers.fxBus[0].hasBeenCleared()) << "block " << block << ": the delay was switched on again";
    }
}

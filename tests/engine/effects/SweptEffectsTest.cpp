#include "EffectSignalRig.h"

#include <functional>

using namespace effecttest;

namespace
{
struct Case
{
    const char* name;
    std::function<CQUOXEffect&(Rig&)> effect;
    bool oversample;
    Settings settings;
};

const std::vector<Case>& fourEffects()
{
    static const std::vector<Case> cases = {
        { "flanger", [] (Rig& r) -> CQUOXEffect& { return r.bus().flanger; }, false,
          { { "m_fFlangerFeedback", 0.4f }, { "m_fFlangerLFOFreq", 2.0f } } },
        { "phaser", [] (Rig& r) -> CQUOXEffect& { return r.bus().phaser; }, false,
          { { "m_fPhaserLFOFreq", 2.0f }, { "m_uPhaserLFOWave", 5.0f } } },
        { "formant filter", [] (Rig& r) -> CQUOXEffect& { return r.bus().formantFilter; }, false,
          { { "m_fFormantVowelOne", 2.0f }, { "m_fFormantVowelTwo", 4.0f }, { "m_fFormantVowelMix", 30.0f } } },
        { "waveshaper", [] (Rig& r) -> CQUOXEffect& { return r.bus().waveshaper; }, true,
          { { "m_uWaveshaperType", 1.0f }, { "m_fWaveshaperDryWet", 70.0f }, { "m_fWaveshaperLowcut", 300.0f },
            { "m_fWaveshaperGain", 150.0f } } },
    };
    return cases;
}
} // namespace

// Every effect renders the same samples whatever block sizes the bus hands it.
TEST (SweptEffects, OutputIndependentOfBlockSizes)
{
    const auto input = loudInput (30000, 440.0 / 48000.0);
    for (const auto& c : fourEffects())
    {
        Stereo outputs[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            Rig rig;
            auto& effect = c.effect (rig);
            apply (rig, c.settings);
            Rig::prepare (effect, 48000, c.oversample);
            rig.switchOnAndSettle (effect);
            outputs[pass] = pass == 0 ? Rig::run (effect, input, { 4096 }) : Rig::run (effect, input, { 1, 7, 32, 333, 64, 1000 });
        }
        EXPECT_EQ (outputs[0].left, outputs[1].left) << c.name;
        EXPECT_EQ (outputs[0].right, outputs[1].right) << c.name;
    }
}

// Switched off, every effect fades its wet part out over 2000 samples and, from the block after the
// fade ended (blocks of 512: from sample 2048), passes the buffer untouched, without its gain.
TEST (SweptEffects, SwitchedOffTheyFadeOutThenPassTheBufferUntouched)
{
    const auto input = loudInput (12000, 440.0 / 48000.0);
    for (const auto& c : fourEffects())
    {
        Rig rig;
        auto& effect = c.effect (rig);
        apply (rig, c.settings);
        Rig::prepare (effect, 48000, c.oversample);
        rig.switchOnAndSettle (effect);
        rig.set (effect.m_onOffParameterID, 0.0f);
        const auto out = Rig::run (effect, input);
        EXPECT_TRUE (effect.m_bIsOff.load()) << c.name;
        EXPECT_NE (std::vector<float> (out.left.begin(), out.left.begin() + 1000),
                   std::vector<float> (input.left.begin(), input.left.begin() + 1000))
            << c.name << " still sounds while fading";
        EXPECT_EQ (std::vector<float> (out.left.begin() + 2048, out.left.end()),
                   std::vector<float> (input.left.begin() + 2048, input.left.end()))
            << c.name;
    }
}

// Only bus 1's parameters are matrix destinations, but every bus asks the matrix with those
// numbers: a slot aimed at "FormantFilterGain" raises the gain of the formant filters on bus 1 and
// on bus 3, each from its own value.
TEST (SweptEffects, AMatrixSlotMovesTheValueOnEveryBus)
{
    Rig rig;
    auto& settings = rig.settings();
    settings.m_routingBuffers.resize (64);
    rig.processor->setParameterText ("m_uModMatSrce1", "ModWheel", false);
    rig.processor->setParameterText ("m_uModMatDest1", "FormantFilterGain", false);
    rig.processor->setParameterText ("m_fModMatVal1", "100", false);
    rig.processor->setParameterText ("m_uModMatPolarity1", "Unipolar", false);
    settings.updateModMatrixFlags();

    const auto x = dsptest::sine (4000, 0.01, 0.25);
    for (int busIndex : { 0, 2 })
    {
        auto& filter = rig.processor->engine.fxBuses[(size_t) busIndex]->formantFilter;
        const juce::String suffix = busIndex == 0 ? "" : "_bus3";
        rig.set ("m_fFormantDryWet" + suffix, 0.0f); // the output is the input times the gain
        rig.set ("m_fFormantGain" + suffix, 50.0f);
        double levels[2] {};
        for (int wheel : { 0, 127 })
        {
            settings.m_iModWheel = wheel;
            Rig::prepare (filter, 48000);
            rig.switchOnAndSettle (filter);
            levels[wheel == 0 ? 0 : 1] = dsptest::rms (Rig::run (filter, both (x)).left, 2000, 2000);
        }
        EXPECT_NEAR (levels[0] / dsptest::rms (x, 2000, 2000), 0.5, 1.0e-4) << "bus " << busIndex + 1;
        EXPECT_GT (levels[1], 1.5 * levels[0]) << "bus " << busIndex + 1 << " follows the slot";
    }
}

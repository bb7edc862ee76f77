#include "engine/voice/SharedVoiceInputs.h"

#include "engine/dsp/QUOXFloatBits.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/QUOXVoiceParameterTables.h"

#include <cmath>
#include <cstring>

using namespace QUOXVoiceParameterTables;

void SharedVoiceInputs::gather (const CQUOXSettings& settings) noexcept
{
    const auto& P = *settings.m_paramState;
    auto bitsOf = [] (const std::atomic<float>* p) { return quoxBitsOf (p->load (std::memory_order_relaxed)); };
    // A bank that is off reads none of its values (they stand at 0 here): each sits apart in
    // memory, and a switch turned on gives a new stamp anyway.
    uint32_t now[kInputs] {};
    for (int b = 0; b < 4; ++b)
    {
        const float on = (P.*oscOnOff[b])->load (std::memory_order_relaxed);
        now[b] = quoxBitsOf (on);
        if (! (on == 1.0f))
            continue;
        uint32_t* bank = now + kFixedInputs + b * kInputsPerBank;
        bank[spread] = bitsOf (P.*oscSpread[b]);
        bank[pan] = bitsOf (P.*oscPan[b]);
        bank[gain] = bitsOf (P.*oscGain[b]);
        bank[cents] = bitsOf (P.*oscCents[b]);
        bank[envelope] = bitsOf (P.*oscVCAEnv[b]);
    }
    now[4] = bitsOf (P.m_bNoiseOnOff);
    now[5] = bitsOf (P.m_bSamplerOnOff);
    now[6] = bitsOf (P.m_fPortamento);
    now[7] = settings.m_bGlobalPitchBendCentred.load (std::memory_order_relaxed) ? 1u : 0u;
    now[8] = quoxBitsOf (settings.m_fGlobalPitchBend.load (std::memory_order_relaxed));
    now[9] = (uint32_t) settings.m_iBendRange.load (std::memory_order_relaxed);
    static_assert (kFixedInputs == 10, "the fixed inputs above");

    // The routes are read at every gathering: they hold for this sub-block alone, as they do for
    // the voices that read them anew at each call.
    const auto& modulatedFlags = settings.m_bDestinationModulated;
    auto flag = [&] (int d) { return modulatedFlags[(size_t) d].load (std::memory_order_relaxed); };
    unsigned routed = 0;
    for (int b = 0; b < 4; ++b)
        routed |= (flag (gainDestination[b]) | flag (panDestination[b]) | flag (centsDestination[b]) | flag (detuneDestination[b])
                   | flag (spreadDestination[b]))
                      ? 1u << b
                      : 0u;
    routedBanks = routed;
    voiceRoutesFree = settings.voiceDestinationUnmodulated (1) && settings.voiceDestinationUnmodulated (2);

    // The bank route's inputs: nothing a voice does while it renders writes a parameter, a route
    // or the rate, so each voice of the sub-block would read these same values.
    unsigned steadyRoute = 0;
    for (int b = 0; b < 4; ++b)
    {
        if (! (valueOfBits (now[b]) == 1.0f) || ! settings.voiceDestinationUnmodulated (phaseDestination[b])
            || ! settings.voiceDestinationUnmodulated (morphDestination[b]) || ! settings.voiceDestinationUnmodulated (wtPosDestination[b]))
            continue;
        steadyRoute |= 1u << b;
        auto& route = bankRoute[b];
        route.transformType = (int) (P.*wtfxType[b])->load (std::memory_order_relaxed);
        route.phase = (P.*oscPhase[b])->load (std::memory_order_relaxed);
        route.morph = (P.*oscMorph[b])->load (std::memory_order_relaxed);
        route.position = (P.*oscWTPos[b])->load (std::memory_order_relaxed) * 0.01f;
        route.invert = (P.*oscInvert[b])->load (std::memory_order_relaxed) == 1.0f;
    }
    steadyRouteBanks = steadyRoute;
    sampleRate = settings.m_iSampleRate.load();

    uint32_t differs = stamp == 0 ? 1u : 0u;
    for (int i = 0; i < kInputs; ++i)
        differs |= now[i] ^ inputs[i];
    if (differs == 0)
        return;
    std::memcpy (inputs, now, sizeof (inputs));
    ++stamp;
    unsigned on = 0;
    for (int b = 0; b < 4; ++b)
        on |= valueOf (b) == 1.0f ? 1u << b : 0u;
    banksOn = on;
    mayKeep = ! (valueOf (4) == 1.0f) && ! (valueOf (5) == 1.0f) && ! (valueOf (6) > 0.0f);
    // As each voice's set-up works it out: the same inputs give the same bend.
    globalBend = now[7] != 0 ? 1.0f : std::exp2 ((valueOf (8) - 1.0f) * (float) (int) now[9] / 12.0f);
}

float SharedVoiceInputs::valueOf (int i) const noexcept { return valueOfBits (inputs[i]); }

float SharedVoiceInputs::valueOfBits (uint32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

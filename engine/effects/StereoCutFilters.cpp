#include "engine/effects/StereoCutFilters.h"

// Every step inlined into the loop, which keeps the histories in registers from one sample to the next.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((flatten))
#endif
void runStereoCutsAhead (CQUOXBiQuad& lowcutL, CQUOXBiQuad& lowcutR, CQUOXBiQuad& highcutL, CQUOXBiQuad& highcutR,
                         const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    if (StereoBiQuad::canPair (lowcutL, lowcutR) && StereoBiQuad::canPair (highcutL, highcutR))
    {
        StereoBiQuad lowcut (lowcutL, lowcutR), highcut (highcutL, highcutR);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = highcut.run (lowcut.run (QUOXSimdPair::fromFloats (inL[i], inR[i])).roundedToFloat());
            outL[i] = y.floatLane0();
            outR[i] = y.floatLane1();
        }
        lowcut.store();
        highcut.store();
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        outL[i] = (float) runBiQuad (highcutL, (float) runBiQuad (lowcutL, inL[i]));
    for (int i = 0; i < numSamples; ++i)
        outR[i] = (float) runBiQuad (highcutR, (float) runBiQuad (lowcutR, inR[i]));
}

/*
 * Turns a filter type, corner, q and gain into the five coefficients of one section through the
 * bilinear transform. Arguments are checked and limited first, then the prewarped corner K and the
 * linear gain V feed one closed formula per type. Each formula is divided by the leading term of
 * its denominator, which is why no b0 is stored. Peak and shelf cuts swap the numerator and
 * denominator of the matching boost.
 */
#include "engine/dsp/CQUOXBiQuad.h"

#include <algorithm>
#include <cmath>

void CQUOXBiQuad::calculateCoefficients (int type, double cutoffHz, double sampleRate, double q, double gainDB)
{
    if (type < kLowPass || type > kHighShelf)
        return;
    // The negated comparison also rejects a NaN rate. An infinite q may pass, since K / q then
    // simply becomes 0.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || ! std::isfinite (cutoffHz) || ! std::isfinite (gainDB)
        || std::isnan (q))
        return;

    // At 48000 Hz the corner stops at 23952 Hz, which keeps the tangent below finite and positive.
    cutoffHz = std::clamp (cutoffHz, kMinCutoffHz, kMaxCutoffFraction * sampleRate);
    q = std::max (q, kMinQ);
    gainDB = std::clamp (gainDB, -kMaxGainDB, kMaxGainDB);

    constexpr double pi = 3.141592653589793;
    constexpr double r = 1.4142135623730951; // sqrt (2)

    // A corner at a quarter of the sample rate gives K = 1.
    const double K = std::tan (pi * cutoffHz / sampleRate);
    const double KK = K * K;
    // The gain factor is formed in single precision, as the equaliser has always done; the
    // difference to a double computation is far below anything audible.
    const double V = (double) std::pow (10.0f, (float) std::abs (gainDB) * 0.05f);
    // V comes from the magnitude, so +6 and -6 dB both give about 1.995 and only this flag tells
    // them apart. At 0 dB V is 1 and the boost formulas pass the signal unchanged.
    const bool boost = gainDB >= 0.0;

    if (type <= kPeak)
    {
        // The types up to kPeak share this denominator; only a peak cut replaces b1 and b2
        // afterwards.
        const double n = 1.0 / (1.0 + K / q + KK);
        m_f_b1 = n * (2.0 * KK - 2.0);
        m_f_b2 = n * (1.0 - K / q + KK);

        switch (type)
        {
            case kLowPass:
                // With K = 1 and q = 0.7071, a0 is about 0.293 and b2 about 0.172, giving unity
                // gain at DC.
                m_f_a0 = n * KK;
                m_f_a1 = 2.0 * n * KK;
                m_f_a2 = n * KK;
                break;
            case kHighPass:
                m_f_a0 = n;
                m_f_a1 = -2.0 * n;
                m_f_a2 = n;
                break;
            case kBandPass:
                // Dividing by q holds the gain at the corner at 1 for any q.
                m_f_a0 = n * K / q;
                m_f_a1 = 0.0;
                m_f_a2 = -n * K / q;
                break;
            case kNotch:
                m_f_a0 = n * (1.0 + KK);
                m_f_a1 = n * (2.0 * KK - 2.0);
                m_f_a2 = n * (1.0 + KK);
                break;
            default: // kPeak
                if (boost)
                {
                    m_f_a0 = n * (1.0 + V * K / q + KK);
                    m_f_a1 = n * (2.0 * KK - 2.0);
                    m_f_a2 = n * (1.0 - V * K / q + KK);
                }
                else
                {
                    // A cut is the inverse of the boost: the V term moves into the denominator.
                    const double nc = 1.0 / (1.0 + V * K / q + KK);
                    m_f_a0 = nc * (1.0 + K / q + KK);
                    m_f_a1 = nc * (2.0 * KK - 2.0);
                    m_f_a2 = nc * (1.0 - K / q + KK);
                    m_f_b1 = nc * (2.0 * KK - 2.0);
                    m_f_b2 = nc * (1.0 - V * K / q + KK);
                }
                break;
        }
        return;
    }

    // At V = 1 this equals r, so a flat shelf has matching numerator and denominator.
    const double s2V = std::sqrt (2.0 * V);

    if (type == kLowShelf)
    {
        if (boost)
        {
            const double m = 1.0 / (1.0 + r * K + KK);
            m_f_a0 = m * (1.0 + s2V * K + V * KK);
            m_f_a1 = m * (2.0 * V * KK - 2.0);
            m_f_a2 = m * (1.0 - s2V * K + V * KK);
            m_f_b1 = m * (2.0 * KK - 2.0);
            m_f_b2 = m * (1.0 - r * K + KK);
        }
        else
        {
            const double m = 1.0 / (1.0 + s2V * K + V * KK);
            m_f_a0 = m * (1.0 + r * K + KK);
            m_f_a1 = m * (2.0 * KK - 2.0);
            m_f_a2 = m * (1.0 - r * K + KK);
            m_f_b1 = m * (2.0 * V * KK - 2.0);
            m_f_b2 = m * (1.0 - s2V * K + V * KK);
        }
        return;
    }

    // kHighShelf
    if (boost)
    {
        const double m = 1.0 / (1.0 + r * K + KK);
        m_f_a0 = m * (V + s2V * K + KK);
        m_f_a1 = m * 2.0 * (KK - V);
        m_f_a2 = m * (V - s2V * K + KK);
        m_f_b1 = m * (2.0 * KK - 2.0);
        m_f_b2 = m * (1.0 - r * K + KK);
    }
    else
    {
        // The denominator now leads with V, so the normalising factor must include it; the top end
        // settles at 1 / V and DC stays at 1.
        const double m = 1.0 / (V + s2V * K + KK);
        m_f_a0 = m * (1.0 + r * K + KK);
        m_f_a1 = m * (2.0 * KK - 2.0);
        m_f_a2 = m * (1.0 - r * K + KK);
        m_f_b1 = m * 2.0 * (KK - V);
        m_f_b2 = m * (V - s2V * K + KK);
    }
}

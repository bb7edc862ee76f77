#pragma once

#include "engine/dsp/QUOXSimd.h"
#include "engine/modulation/ModMatrixWideKernels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// A slot's source value (-1 .. 1) through its curve and polarity: 0 .. 1 unipolar, -1 .. 1 bipolar.
struct ModMatrixSlotShape
{
    ModMatrixSlotShape (float curve, int polarityToUse)
        : k (((double) curve + 100.0) * (double) 0.005f), curved (! juce::approximatelyEqual (k, 0.5)), polarity (polarityToUse)
    {
    }

    float operator() (float h) const
    {
        double u = unit (h);
        if (curved)
        {
            if (k <= 0.000001)
                u = 0.0;
            else if (k >= 0.999999)
                u = 1.0;
            else
                u = bend (u);
        }
        return polarity == 1 ? (float) (2.0 * u - 1.0) : (float) u;
    }

    // How a run of values is shaped: all to one value (the curve's extremes pin it), by the
    // first-order form of a curve within a hair of straight, or by the curve's five steps.
    enum class Form
    {
        constant,
        nearlyStraight,
        fiveSteps
    };

    Form form() const
    {
        if (curved && (k <= 0.000001 || k >= 0.999999))
            return Form::constant;
        if (curved && std::abs (1.0 - 2.0 * k) <= kNearlyStraight)
            return Form::nearlyStraight;
        return Form::fiveSteps;
    }

    // The same for n values at once, eight or four lanes at a time (each lane rounds as the scalar
    // form); w may be h itself.
    void apply (const float* h, float* w, int n) const
    {
        const Form f = form();
        if (f == Form::constant)
        {
            std::fill (w, w + n, (*this) (0.0f));
            return;
        }
        const int wide = ModMatrixWideKernels::shapeEight (*this, h, w, n);
        if (f == Form::nearlyStraight)
            applyNearlyStraight (h + wide, w + wide, n - wide);
        else
            applyFiveSteps (h + wide, w + wide, n - wide);
    }

    void applyFiveSteps (const float* h, float* w, int n) const
    {
        const QUOXSimd minusOne (-1.0f), one (1.0f);
        const QUOXSimdPair zero (0.0), half (0.5), whole (1.0), two (2.0), bendK (k);
        // Sixteen values at a time as eight pairs of doubles: the curve's five steps depend on each
        // other, so eight chains side by side keep the processor busy.
        constexpr int kPairs = 8;
        constexpr int kGroup = 2 * kPairs;
        auto shapeGroup = [&] (const float* in, float* out, int groups) {
            QUOXSimdPair u[kPairs];
            for (int g = 0; g < groups; ++g)
            {
                const QUOXSimd x = QUOXSimd::loadUnaligned (in + QUOXSimd::kLanes * g);
                const QUOXSimd limited = QUOXSimd::select (QUOXSimd::lessThan (x, minusOne), minusOne,
                                                           QUOXSimd::select (QUOXSimd::lessThan (one, x), one, x));
                u[2 * g] = QUOXSimdPair::fromLowLanes (limited);
                u[2 * g + 1] = QUOXSimdPair::fromHighLanes (limited);
            }
            for (int j = 0; j < 2 * groups; ++j)
            {
                const QUOXSimdPair v = u[j] * half + half;
                u[j] = QUOXSimdPair::select (QUOXSimdPair::lessThan (v, zero), zero,
                                             QUOXSimdPair::select (QUOXSimdPair::lessThan (whole, v), whole, v));
            }
            if (curved)
                for (int r = 0; r < 5; ++r)
                    for (int j = 0; j < 2 * groups; ++j)
                        u[j] = ((whole - u[j]) * two * bendK + u[j]) * u[j];
            if (polarity == 1)
                for (int j = 0; j < 2 * groups; ++j)
                    u[j] = u[j] * two - whole;
            for (int g = 0; g < groups; ++g)
                QUOXSimd::fromPairs (u[2 * g], u[2 * g + 1]).storeUnaligned (out + QUOXSimd::kLanes * g);
        };
        int s = 0;
        for (; s + kGroup <= n; s += kGroup)
            shapeGroup (h + s, w + s, kPairs / 2);
        if (const int groups = (n - s) / QUOXSimd::kLanes; groups > 0)
        {
            shapeGroup (h + s, w + s, groups);
            s += QUOXSimd::kLanes * groups;
        }
        for (; s < n; ++s)
            w[s] = (*this) (h[s]);
    }

    // A curve within a hair of straight (curve 0 itself has k = 0.49999998882...). With
    // e = 1 - 2k each of the five steps takes u to u - e u (1 - u), so together they move it by
    // 5 e u (1 - u), give or take 3 e^2 (below 1e-13) and the steps' own rounding (below 1e-15).
    // The float that this first-order form rounds to is the five steps' float wherever the form
    // lies more than kRoundingMargin from a point where the rounding changes: both ends of the
    // margin round alike there. The rare values too close to such a point take the five steps.
    static constexpr double kNearlyStraight = 1.0e-7;
    static constexpr double kRoundingMargin = 1.0e-12;

    // The first-order form's factors: 5 e, and 5 e / 2 for the bipolar form (see below).
    double pull() const { return 5.0 * (1.0 - 2.0 * k); }
    double halfPull() const { return 2.5 * (1.0 - 2.0 * k); }

    // Four values by the first-order form.
    QUOXSimd nearlyStraightFour (QUOXSimd x) const
    {
        const QUOXSimd minusOne (-1.0f), one (1.0f);
        const QUOXSimdPair half (0.5), whole (1.0), pullPair (pull()), margin (kRoundingMargin);
        const bool bipolar = polarity == 1;
        // The ends of the margin around the first-order value of two lanes, as the output rounds them.
        // A value limited to -1 .. 1 is 0 .. 1 after the halving already, exactly: unit()'s own
        // limits change nothing here. Bipolar, 2 u - 1 is the value h itself and 4 u (1 - u) is
        // 1 - h^2 (h^2 is exact in double), so the form is h - (5 e / 2) (1 - h^2), its margin doubled.
        const QUOXSimdPair halfPullPair (halfPull()), twoMargins (2.0 * kRoundingMargin);
        auto ends = [&] (QUOXSimdPair v, QUOXSimdPair& low, QUOXSimdPair& high) {
            if (bipolar)
            {
                const QUOXSimdPair b = v - halfPullPair * (whole - v * v);
                low = b - twoMargins;
                high = b + twoMargins;
                return;
            }
            const QUOXSimdPair u = v * half + half;
            const QUOXSimdPair a = u - pullPair * (u * (whole - u));
            low = a - margin;
            high = a + margin;
        };
        const QUOXSimd limited = QUOXSimd::select (QUOXSimd::lessThan (x, minusOne), minusOne,
                                                   QUOXSimd::select (QUOXSimd::lessThan (one, x), one, x));
        QUOXSimdPair lowA, highA, lowB, highB;
        ends (QUOXSimdPair::fromLowLanes (limited), lowA, highA);
        ends (QUOXSimdPair::fromHighLanes (limited), lowB, highB);
        QUOXSimd low = QUOXSimd::fromPairs (lowA, lowB);
        const QUOXSimd high = QUOXSimd::fromPairs (highA, highB);
        // Lanes whose ends round apart (and NaN) are worked out in full, from the source value
        // as it was loaded: the output may overwrite the source.
        if (const int apart = QUOXSimd::notEqual (low, high).laneMask(); apart != 0)
            for (int j = 0; j < QUOXSimd::kLanes; ++j)
                if ((apart >> j) & 1)
                    low.laneRef (j) = (*this) (x.lane (j));
        return low;
    }

    void applyNearlyStraight (const float* h, float* w, int n) const
    {
        int s = 0;
        for (; s + QUOXSimd::kLanes <= n; s += QUOXSimd::kLanes)
            nearlyStraightFour (QUOXSimd::loadUnaligned (h + s)).storeUnaligned (w + s);
        for (; s < n; ++s)
            w[s] = (*this) (h[s]);
    }

    static double unit (float h)
    {
        const float limited = h < -1.0f ? -1.0f : (1.0f < h ? 1.0f : h);
        const double u = (double) limited * 0.5 + 0.5;
        return u < 0.0 ? 0.0 : (1.0 < u ? 1.0 : u);
    }

    double bend (double u) const
    {
        for (int r = 0; r < 5; ++r)
            u = ((1.0 - u) * 2.0 * k + u) * u;
        return u;
    }

    double k;
    bool curved;
    int polarity;
};

#include "engine/effects/STFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

// The frames' transform runs its first stages flat and the later ones two at a time; for every
// size that leaves a different last stage it must still be the transform: each bin against a
// plain double-precision sum. A float transform of n points rounds at about log2 (n) x 6e-8 of
// the largest bin; 1e-5 of the largest bin (-100 dB) leaves room for that and catches any wrong
// twiddle or pairing, which errs by the size of the bins themselves.
TEST (STFT, ForwardAndInverseTransformsMatchThePlainSumsAtEverySize)
{
    for (int n : { 16, 32, 64, 256, 1024, 4096 })
    {
        STFT frames;
        frames.setup (n);
        std::mt19937 noise ((unsigned) n);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        std::vector<std::complex<float>> input ((size_t) n);
        for (auto& x : input)
            x = { value (noise), value (noise) };

        for (const bool inverse : { false, true })
        {
            if (inverse)
            {
                frames.spectrumFrame = input;
                frames.inverseTransform();
            }
            else
            {
                frames.timeFrame = input;
                frames.forwardTransform();
            }
            const auto& result = inverse ? frames.timeFrame : frames.spectrumFrame;
            const double sign = inverse ? 1.0 : -1.0;
            const double scale = inverse ? 1.0 / n : 1.0;
            double worst = 0.0, largest = 0.0;
            for (int k = 0; k < n; ++k)
            {
                std::complex<double> sum;
                for (int t = 0; t < n; ++t)
                    sum += std::complex<double> (input[(size_t) t]) * std::polar (1.0, sign * 2.0 * 3.141592653589793 * (double) ((long) k * t % n) / n);
                sum *= scale;
                worst = std::max (worst, std::abs (sum - std::complex<double> (result[(size_t) k])));
                largest = std::max (largest, std::abs (sum));
            }
            EXPECT_LT (worst, 1.0e-5 * largest) << "size " << n << (inverse ? " inverse" : " forward");
        }
    }
}

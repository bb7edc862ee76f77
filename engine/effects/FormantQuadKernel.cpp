/*
 * Runs the four vowel filters of a stretch of samples together in AVX2 vectors, when both the
 * build and the processor allow it. The entry point checks the processor and hands over to the
 * vector loop, which loads the filters' memories, works through the samples in place and writes
 * the memories back. Where the loop cannot run, the entry point returns 0 with samples and
 * memories untouched, so the return value tells how far the caller's buffers are done.
 */
#include "engine/effects/FormantQuadKernel.h"

#include "engine/dsp/QUOXCpuFeatures.h"

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define QUOX_FORMANT_AVX2 1
#endif

namespace
{
constexpr int kNumSections = FormantVowelSections::kNumSections;

#if QUOX_FORMANT_AVX2
// The target attribute compiles just this function and runQuad for AVX2, so both may be reached
// only after the processor check. Left and right of a vowel share their coefficients, hence the
// doubled lanes: lanes (2, 3) gives 2, 2, 3, 3.
__attribute__ ((target ("avx2"))) inline __m256d lanes (double first, double second) noexcept
{
    return _mm256_setr_pd (first, first, second, second);
}

__attribute__ ((target ("avx2"))) int runQuad (const FormantVowelSections::Vowel& one, const FormantVowelSections::Vowel& two,
                                               double (&memories)[4][kNumSections][2], float* left, float* right, int n,
                                               const FormantOutputMix& mix, bool& tripped) noexcept
{
    // Lanes: first vowel left, first vowel right, second vowel left, second vowel right.
    const __m256d gain = lanes (one.gain, two.gain);
    __m256d a1[kNumSections], a2[kNumSections], newest[kNumSections], older[kNumSections];
    for (int s = 0; s < kNumSections; ++s)
    {
        a1[s] = lanes (one.sections[(size_t) s].a1, two.sections[(size_t) s].a1);
        a2[s] = lanes (one.sections[(size_t) s].a2, two.sections[(size_t) s].a2);
        // The memories lie filter by filter, but the loop wants one vector per section, so they
        // are transposed here and back at the end. Index 0 is w[-1], index 1 is w[-2].
        newest[s] = _mm256_setr_pd (memories[0][s][0], memories[1][s][0], memories[2][s][0], memories[3][s][0]);
        older[s] = _mm256_setr_pd (memories[0][s][1], memories[1][s][1], memories[2][s][1], memories[3][s][1]);
    }

    int i = 0;
    tripped = false;
    while (i < n && ! tripped)
    {
        // The dry input is read out first, as apply overwrites left[i] and right[i] and still
        // needs it.
        const float xL = left[i];
        const float xR = right[i];
        const __m128 x4 = _mm_setr_ps (xL, xR, xL, xR);
        __m256d y = _mm256_mul_pd (gain, _mm256_cvtps_pd (x4));
        for (int s = 0; s < kNumSections; ++s)
        {
            // w = in + a1 w[-1] + a2 w[-2], left to right as in the two-lane path.
            const __m256d w = _mm256_add_pd (_mm256_add_pd (y, _mm256_mul_pd (a1[s], newest[s])), _mm256_mul_pd (a2[s], older[s]));
            // The shift must come before newest is overwritten, or w[-1] would be lost.
            older[s] = newest[s];
            newest[s] = w;
            y = w;
        }
        // Only the outputs are rounded to float for the mix; the recursion goes on in double
        // precision.
        alignas (16) float out[4];
        _mm_store_ps (out, _mm256_cvtpd_ps (y));
        tripped = mix.apply (xL, xR, out[0], out[1], out[2], out[3], left[i], right[i]);
        // The tripping sample is counted too: a trip at index 5 returns 6, and the caller goes on
        // from there.
        ++i;
    }
    if (tripped)
        for (int s = 0; s < kNumSections; ++s)
            newest[s] = older[s] = _mm256_setzero_pd();

    for (int s = 0; s < kNumSections; ++s)
    {
        alignas (32) double n4[4], o4[4];
        _mm256_store_pd (n4, newest[s]);
        _mm256_store_pd (o4, older[s]);
        for (int f = 0; f < 4; ++f)
        {
            memories[f][s][0] = n4[f];
            memories[f][s][1] = o4[f];
        }
    }
    return i;
}
#endif
} // namespace

bool FormantQuadKernel::available() noexcept
{
    return quoxcpu::runsAvx2();
}

int FormantQuadKernel::run (const FormantVowelSections::Vowel& one, const FormantVowelSections::Vowel& two,
                            double (&memories)[4][kNumSections][2], float* left, float* right, int n,
                            const FormantOutputMix& mix, bool& tripped) noexcept
{
    tripped = false;
#if QUOX_FORMANT_AVX2
    if (quoxcpu::runsAvx2())
        return runQuad (one, two, memories, left, right, n, mix, tripped);
#endif
    (void) one;
    (void) two;
    (void) memories;
    (void) left;
    (void) right;
    (void) n;
    (void) mix;
    return 0;
}

#include "engine/wavetable/CQUOXFft.h"
#include "tests/QUOXWaitBound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

// A transform asked for while another thread holds the lock runs at once on its own buffers and
// gives the same spectrum.
TEST (CQUOXFft, TransformNeverWaitsForAnotherThread)
{
    CQUOXFft fft;
    ASSERT_TRUE (fft.isValid());
    auto fillTone = [] (std::complex<float>* in) {
        for (int n = 0; n < CQUOXFft::kSize; ++n)
            in[n] = std::complex<float> ((float) std::cos (2.0 * juce::MathConstants<double>::pi * 5.0 * n / CQUOXFft::kSize), 0.0f);
    };
    std::vector<std::complex<float>> free ((size_t) CQUOXFft::kSize), busy ((size_t) CQUOXFft::kSize);
    ASSERT_TRUE (fft.transform (1, fillTone, [&] (const std::complex<float>* out) { std::copy (out, out + CQUOXFft::kSize, free.begin()); }));

    // The holder keeps the lock until it is told to let go (or a hang bound passes): a transform
    // that waited for the lock would end only after the holder had let go.
    juce::WaitableEvent held, release;
    std::atomic<bool> holderLetGo { false };
    std::thread holder ([&] {
        const juce::ScopedLock lock (fft.m_fftLock);
        held.signal();
        release.wait (QUOXWaitBound::kHangMs);
        holderLetGo = true;
    });
    held.wait();
    const bool done = fft.transform (1, fillTone, [&] (const std::complex<float>* out) { std::copy (out, out + CQUOXFft::kSize, busy.begin()); });
    const bool ranWhileHeld = ! holderLetGo.load();
    release.signal();
    holder.join();

    EXPECT_TRUE (done);
    EXPECT_TRUE (ranWhileHeld) << "it must not wait for the holder";
    for (int k = 0; k < CQUOXFft::kSize; ++k)
        ASSERT_EQ (free[(size_t) k], busy[(size_t) k]) << k;
    EXPECT_NEAR (std::abs (busy[5]), 1024.0, 1e-2);
}

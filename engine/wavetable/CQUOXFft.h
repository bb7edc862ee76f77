#pragma once

#include "engine/wavetable/FftPlan.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <complex>
#include <vector>

// The engine's two 2048-point plans (+1 analyses a cycle into its spectrum, -1 synthesises a cycle
// from a spectrum) with the lock that serialises them: both plans write their work buffers, and
// every thread that builds spectra or band-limited cycles shares one instance, which lives as long
// as the engine (its place is the engine settings object).
//
// Lock order: a wavetable's own lock may be held when this lock is taken, never the reverse.
class CQUOXFft
{
public:
    static constexpr int kSize = (int) FftPlan::kSize;

    CQUOXFft();
    ~CQUOXFft();

    CQUOXFft (const CQUOXFft&) = delete;
    CQUOXFft& operator= (const CQUOXFft&) = delete;

    // False when a plan could not be created; transform then reports false and does nothing.
    bool isValid() const { return m_fftPlanForward != nullptr && m_fftPlanInverse != nullptr; }

    // Runs one transform on the holder's own input and output buffers when its lock is free, so the
    // callers (the audio thread among them) need no scratch memory of their own, and on stack
    // buffers when another thread holds it; it never waits. fill (std::complex<float>*
    // input, 2048 values, zeroed beforehand) prepares the input, collect (const std::complex<float>*
    // output) takes the result. Neither may take a wavetable lock.
    template <typename Fill, typename Collect>
    bool transform (int direction, Fill&& fill, Collect&& collect)
    {
        const FftPlan* plan = direction > 0 ? m_fftPlanForward : m_fftPlanInverse;
        if (plan == nullptr)
            return false;
        const juce::ScopedTryLock lock (m_fftLock);
        if (lock.isLocked())
        {
            std::fill (m_input.begin(), m_input.end(), std::complex<float> (0.0f, 0.0f));
            fill (m_input.data());
            executeFftPlan (plan, m_output.data(), m_input.data());
            collect (static_cast<const std::complex<float>*> (m_output.data()));
            return true;
        }
        // Another thread is transforming. Waiting for it could stall the audio thread behind an
        // editor, so this call runs on buffers of its own on the stack instead.
        std::complex<float> input[kSize] {};
        std::complex<float> output[kSize];
        std::complex<float> work[kSize];
        fill (input);
        executeFftPlan (plan, output, input, work);
        collect (static_cast<const std::complex<float>*> (output));
        return true;
    }

    FftPlan* m_fftPlanForward = nullptr;
    FftPlan* m_fftPlanInverse = nullptr;
    // Recursive, and priority-inheriting on Linux, so an editor thread holding it cannot stall the
    // audio thread behind a thread of middle priority.
    juce::CriticalSection m_fftLock;

private:
    std::vector<std::complex<float>> m_input;
    std::vector<std::complex<float>> m_output;
};

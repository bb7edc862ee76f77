#pragma once

#include "engine/dsp/QUOXLinearRampRuns.h"
#include "engine/dsp/QUOXLinearRampSteps.h"
#include "engine/voice/QUOXMovingRampSteps.h"

#include <cstdint>
#include <cstring>

// The values of a ramp that takes a new target at every sample of a sub-block, as a voice's phase
// offset, wavetable position and velocity gain do while a modulation moves them. A ramp is a chain
// from sample to sample that no vector pass can break; but the voices of a chord whose modulation
// they all share (a global LFO, the mod wheel) take the same targets, and their ramps, which pull
// towards the same targets, come to stand alike soon after their notes begin: from then on every
// voice's chain is the first one's. A run is known again by the ramp's state and its targets, bit
// for bit, so a voice whose ramp stands apart, or whose targets differ, works out its own.
// Audio thread only.
class SharedRampRun
{
public:
    static constexpr int kMaxRun = 512;

    // What QUOXLinearRampRuns::nextOfTargets gives (r.setTarget (targets[u]), then r.next() is
    // value u), with r left as it would leave it. nullptr, with r untouched, for a run longer than kMaxRun.
    // A non-zero stamp (see CQUOXSettings::voiceDestinationRun) that came with the targets says
    // that targets at the same address with the same stamp are the same: they are not compared.
    const float* nextOfTargets (QUOXLinearRamp& r, const float* targets, int n, uint64_t stamp = 0) noexcept
    {
        return take (Form::nextOfTargets, r, targets, 1.0f, n, stamp);
    }

    // The same for the targets times scale (r.setTarget (targets[u] x scale)): a hit compares the
    // targets as given, so the voices that share a run leave the scaling to the first.
    const float* nextOfScaledTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, uint64_t stamp = 0) noexcept
    {
        return take (Form::nextOfTargets, r, targets, scale, n, stamp);
    }

    // What QUOXLinearRampRuns::currentAfterStepOfTargets gives (r.skip (1), r.setTarget (targets[u]
    // x scale), then r.current is value u), with r left as it would leave it; nullptr as above.
    const float* currentAfterStepOfTargets (QUOXLinearRamp& r, const float* targets, float scale, int n, uint64_t stamp = 0) noexcept
    {
        return take (Form::currentAfterStep, r, targets, scale, n, stamp);
    }

private:
    enum class Form
    {
        none,
        nextOfTargets,
        currentAfterStep
    };

    static bool sameRamp (const QUOXLinearRamp& a, const QUOXLinearRamp& b) noexcept
    {
        // Bit for bit: a ramp at -0 is not one at +0.
        return std::memcmp (&a.current, &b.current, sizeof (float)) == 0 && std::memcmp (&a.target, &b.target, sizeof (float)) == 0
               && std::memcmp (&a.step, &b.step, sizeof (float)) == 0 && a.stepsLeft == b.stepsLeft && a.length == b.length;
    }

    // Out of line: the voice's bank render and set-up ask only while a modulation moves a ramp,
    // and their other paths should not carry even the check of a known run.
    [[gnu::noinline]] const float* take (Form form, QUOXLinearRamp& r, const float* targets, float scale, int n, uint64_t stamp) noexcept
    {
        if (n <= 0 || n > kMaxRun)
            return nullptr;
        const size_t bytes = sizeof (float) * (size_t) n;
        const bool knownTargets = stamp != 0 && stamp == m_stamp && targets == m_source;
        if (form == m_form && n == m_count && std::memcmp (&scale, &m_scale, sizeof (float)) == 0 && sameRamp (r, m_before)
            && (knownTargets || std::memcmp (targets, m_targets, bytes) == 0))
        {
            r = m_after;
            return m_values;
        }
        return workOut (form, r, targets, scale, n, stamp);
    }

    // A run not known: its steps worked out and kept.
    [[gnu::noinline]] const float* workOut (Form form, QUOXLinearRamp& r, const float* targets, float scale, int n, uint64_t stamp) noexcept
    {
        const size_t bytes = sizeof (float) * (size_t) n;
        m_stamp = stamp;
        m_source = targets;
        m_form = form;
        m_count = n;
        m_scale = scale;
        m_before = r;
        std::memcpy (m_targets, targets, bytes);
        if (r.length == 1)
        {
            // A ramp of one step has its own shortcuts.
            if (form == Form::nextOfTargets && scale != 1.0f)
            {
                for (int u = 0; u < n; ++u)
                    m_values[u] = m_targets[u] * scale;
                QUOXLinearRampRuns::nextOfTargets (r, m_values, n, m_values);
            }
            else if (form == Form::nextOfTargets)
            {
                const float* values = QUOXLinearRampRuns::nextOfTargets (r, m_targets, n, m_values);
                if (values != m_values)
                    std::memcpy (m_values, values, bytes);
            }
            else
                QUOXLinearRampRuns::currentAfterStepOfTargets (r, m_targets, scale, n, m_values);
        }
        else if (form == Form::nextOfTargets)
            QUOXMovingRampSteps::nextOfTargets (r, m_targets, scale, n, m_values);
        else
            QUOXLinearRampSteps::currentAfterStepOfTargets (r, m_targets, scale, n, m_values);
        m_after = r;
        return m_values;
    }

    Form m_form = Form::none;
    uint64_t m_stamp = 0;
    const float* m_source = nullptr;
    int m_count = 0;
    float m_scale = 0.0f;
    QUOXLinearRamp m_before, m_after;
    float m_targets[kMaxRun] {};
    float m_values[kMaxRun] {};
};

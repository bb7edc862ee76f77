#pragma once

// The zero-delay one-pole filter of the two-pole path: one trapezoidal integrator with feed-forward
// gain alpha; beta is the weight a surrounding feedback structure gives this stage's state.
class CVAOnePoleFilter
{
public:
    virtual ~CVAOnePoleFilter() = default;

    virtual void reset() noexcept { state = 0.0; }
    virtual void update() noexcept;
    virtual float doFilter (float x) noexcept;

    double sampleRate = 44100.0;
    double cutoff = 1000.0;
    int filterType = 0; // 0 low pass, 1 high pass
    double alpha = 1.0;
    double beta = 1.0;
    double state = 0.0;
};

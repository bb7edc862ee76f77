#pragma once

#include <memory>

class CQUOXParamState;

// Engine-wide state that every DSP object holds by pointer.
class CQUOXSettings
{
public:
    CQUOXSettings() = default;
    virtual ~CQUOXSettings() = default;

    // Takes the matrix slots' parameter fields once every parameter exists.
    void bindModMatrixSlots() {}

    std::shared_ptr<CQUOXParamState> m_paramState;
    double m_sampleRate = 44100.0;
};

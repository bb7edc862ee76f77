/*
 * Ties both transform plans to the object's lifetime and sizes the buffers transform reuses.
 */
#include "engine/wavetable/CQUOXFft.h"

CQUOXFft::CQUOXFft()
    : m_input ((size_t) kSize),
      m_output ((size_t) kSize)
{
    m_fftPlanForward = createFftPlan (+1);
    m_fftPlanInverse = createFftPlan (-1);
}

CQUOXFft::~CQUOXFft()
{
    destroyFftPlan (m_fftPlanForward);
    destroyFftPlan (m_fftPlanInverse);
}

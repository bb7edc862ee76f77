/*
 * Binds one voice's five envelopes to the shared settings, then starts or reports their fast
 * release; init must come first, because both other methods read the needed flags through the
 * pointer it stores.
 */
#include "engine/voice/CQUOXVca.h"

#include "engine/modulation/CQUOXSettings.h"

void CQUOXVca::init (CQUOXSettings* settingsToUse, int voiceNumberToUse)
{
    settings = settingsToUse;
    voiceNumber = voiceNumberToUse;
    for (int n = 0; n < 5; ++n)
    {
        envelopes[n].init (&settings->m_msegTiming, &settings->m_MSEGData[n], &settings->m_MSEGData_changed[n], voiceNumber);
        envelopes[n].reset();
    }
    released = true;
}

void CQUOXVca::releaseEnvelopes()
{
    const auto& needed = settings->m_routingBuffers.msegNeeded;
    for (int n = 0; n < 5; ++n)
        if (needed[n] && envelopes[n].active && ! envelopes[n].fastRelease)
            envelopes[n].fastRelease = true;
}

bool CQUOXVca::anyNeededFastReleasing() const
{
    // computeModulatorFlags rewrites these flags as blocks render, so an envelope that loses its
    // last user stops counting here even mid-release.
    const auto& needed = settings->m_routingBuffers.msegNeeded;
    for (int n = 0; n < 5; ++n)
        if (needed[n] && envelopes[n].fastRelease)
            return true;
    return false;
}

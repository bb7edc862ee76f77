#pragma once

#include "engine/modulation/CQUOXMSEGEnvelope.h"

class CQUOXSettings;

// The amplifier of one voice: its five MSEG envelope players (player n plays MSEG n + 1) and the
// released flag. Every source of the voice picks one of the five as its amplitude envelope.
class CQUOXVca
{
public:
    virtual ~CQUOXVca() = default;

    // Binds player n to MSEG n + 1's audio and edited copies and this voice's display slot, and
    // resets them; the voice counts as released.
    void init (CQUOXSettings* settingsToUse, int voiceNumberToUse);

    // Fast release: every needed, running player not yet fast-releasing falls to 0 within 20 ms.
    void releaseEnvelopes();

    // True when some needed envelope is fast-releasing.
    bool anyNeededFastReleasing() const;

    CQUOXMSEGEnvelope envelopes[5];
    CQUOXSettings* settings = nullptr;
    int voiceNumber = 0;
    bool released = true;
    int64_t startTimeMs = 0;
};

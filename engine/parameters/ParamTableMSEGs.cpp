/*
 * Describes five MSEG envelopes as constant data, split over two tables for two creating phases.
 * The first gives each envelope its polarity, times and sustain level; the second gives it
 * voicing, sync to the host and lengths counted in steps. One envelope is therefore spread over
 * both tables, and a sixth would need a block in each. The tables stay separate so that each keeps
 * its own unbroken numbering, and each takes its count from its array.
 */
#include "engine/parameters/QUOXParamTable.h"

// MSEG envelopes 1 to 5.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 186-210: polarity and times, five per envelope.
const Row msegEnvelopeRows[] = {
    /* 186 */ { QUOX_FIELD (m_uMSEGPolarity_MSEG1), "MSEG 1 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<PolarityNames>, 0, 0 },
    /* 187 */ { QUOX_FIELD (m_fAttackTime_MSEG1), "MSEG 1 Attack time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (1), kFloat, 40, kListener },
    /* 188 */ { QUOX_FIELD (m_fDecayTime_MSEG1), "MSEG 1 Decay time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (10), kFloat, 41, kListener },
    /* 189 */ { QUOX_FIELD (m_fSustainLevel_MSEG1), "MSEG 1 Sustain level", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 42, kListener },
    /* 190 */ { QUOX_FIELD (m_fReleaseTime_MSEG1), "MSEG 1 Release time", kAsName, { 0, 10000, 0.1f, 0.3f }, value (100), kFloat, 43, kListener },
    /* 191 */ { QUOX_FIELD (m_uMSEGPolarity_MSEG2), "MSEG 2 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<PolarityNames>, 0, 0 },
    /* 192 */ { QUOX_FIELD (m_fAttackTime_MSEG2), "MSEG 2 Attack time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (1), kFloat, 44, kListener },
    /* 193 */ { QUOX_FIELD (m_fDecayTime_MSEG2), "MSEG 2 Decay time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (10), kFloat, 45, kListener },
    /* 194 */ { QUOX_FIELD (m_fSustainLevel_MSEG2), "MSEG 2 Sustain level", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 46, kListener },
    /* 195 */ { QUOX_FIELD (m_fReleaseTime_MSEG2), "MSEG 2 Release time", kAsName, { 0, 10000, 0.1f, 0.3f }, value (100), kFloat, 47, kListener },
    /* 196 */ { QUOX_FIELD (m_uMSEGPolarity_MSEG3), "MSEG 3 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<PolarityNames>, 0, 0 },
    /* 197 */ { QUOX_FIELD (m_fAttackTime_MSEG3), "MSEG 3 Attack time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (1), kFloat, 48, kListener },
    /* 198 */ { QUOX_FIELD (m_fDecayTime_MSEG3), "MSEG 3 Decay time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (10), kFloat, 49, kListener },
    /* 199 */ { QUOX_FIELD (m_fSustainLevel_MSEG3), "MSEG 3 Sustain level", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 50, kListener },
    /* 200 */ { QUOX_FIELD (m_fReleaseTime_MSEG3), "MSEG 3 Release time", kAsName, { 0, 10000, 0.1f, 0.3f }, value (100), kFloat, 51, kListener },
    /* 201 */ { QUOX_FIELD (m_uMSEGPolarity_MSEG4), "MSEG 4 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<PolarityNames>, 0, 0 },
    /* 202 */ { QUOX_FIELD (m_fAttackTime_MSEG4), "MSEG 4 Aattack time", "MSEG 4 Attack time", { 0, 30000, 0.1f, 0.3f }, value (1), kFloat, 52, kListener },
    /* 203 */ { QUOX_FIELD (m_fDecayTime_MSEG4), "MSEG 4 Decay time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (10), kFloat, 53, kListener },
    /* 204 */ { QUOX_FIELD (m_fSustainLevel_MSEG4), "MSEG 4 Sustain level", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 54, kListener },
    /* 205 */ { QUOX_FIELD (m_fReleaseTime_MSEG4), "MSEG 4 Release time", kAsName, { 0, 10000, 0.1f, 0.3f }, value (100), kFloat, 55, kListener },
    /* 206 */ { QUOX_FIELD (m_uMSEGPolarity_MSEG5), "MSEG 5 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<PolarityNames>, 0, 0 },
    /* 207 */ { QUOX_FIELD (m_fAttackTime_MSEG5), "MSEG 5 Attack time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (1), kFloat, 56, kListener },
    /* 208 */ { QUOX_FIELD (m_fDecayTime_MSEG5), "MSEG 5 Decay time", kAsName, { 0, 30000, 0.1f, 0.3f }, value (10), kFloat, 57, kListener },
    /* 209 */ { QUOX_FIELD (m_fSustainLevel_MSEG5), "MSEG 5 Sustain level", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 58, kListener },
    /* 210 */ { QUOX_FIELD (m_fReleaseTime_MSEG5), "MSEG 5 Release time", kAsName, { 0, 10000, 0.1f, 0.3f }, value (100), kFloat, 59, kListener },
};
// Holds 25 rows, five per envelope. A row's place is 186 + 5 * (envelope - 1) + offset, with the
// offset counted from 0: sustain has offset 3, so for envelope 4 that is 186 + 15 + 3 = 204. The
// number near the end of a row skips the polarity rows, which hold 0, and so advances by 4 per
// envelope: attack is 40 + 4 * (envelope - 1), which gives 48 for envelope 3, and the last release
// time has 59.
const Table msegEnvelopes { msegEnvelopeRows, (int) std::size (msegEnvelopeRows) };

// initCompatibilityParameters3 1-30: voicing, sync and steps, six per envelope.
const Row msegSyncAndStepRows[] = {
    /*   1 */ { QUOX_FIELD (m_bMSEGPerVoice_MSEG1), "MSEG 1 Seperate MSEG per voice or global", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*   2 */ { QUOX_FIELD (m_bMSEGSynch_MSEG1), "MSEG 1 Sync to DAW timecode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*   3 */ { QUOX_FIELD (m_uMSEGTimeBeats_MSEG1), "MSEG 1 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /*   4 */ { QUOX_FIELD (m_fAttackSteps_MSEG1), "MSEG 1 Attack steps of beats", "MSEG 1 Attack steps", { 0, 64, 1, 1 }, value (0), kFloat, 60, kListener },
    /*   5 */ { QUOX_FIELD (m_fDecaySteps_MSEG1), "MSEG 1 Decay steps of beats", "MSEG 1 Decay steps", { 0, 64, 1, 1 }, value (1), kFloat, 61, kListener },
    /*   6 */ { QUOX_FIELD (m_fReleaseSteps_MSEG1), "MSEG 1 Release steps", kAsName, { 0, 64, 1, 1 }, value (1), kFloat, 62, kListener },
    /*   7 */ { QUOX_FIELD (m_bMSEGPerVoice_MSEG2), "MSEG 2 Seperate MSEG per voice or global", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*   8 */ { QUOX_FIELD (m_bMSEGSynch_MSEG2), "MSEG 2 Sync to DAW timecode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*   9 */ { QUOX_FIELD (m_uMSEGTimeBeats_MSEG2), "MSEG 2 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /*  10 */ { QUOX_FIELD (m_fAttackSteps_MSEG2), "MSEG 2 Attack steps of beats", "MSEG 2 Attack steps", { 0, 64, 1, 1 }, value (0), kFloat, 63, kListener },
    /*  11 */ { QUOX_FIELD (m_fDecaySteps_MSEG2), "MSEG 2 Decay steps of beats", "MSEG 2 Decay steps", { 0, 64, 1, 1 }, value (1), kFloat, 64, kListener },
    /*  12 */ { QUOX_FIELD (m_fReleaseSteps_MSEG2), "MSEG 2 Release steps", kAsName, { 0, 64, 1, 1 }, value (1), kFloat, 65, kListener },
    /*  13 */ { QUOX_FIELD (m_bMSEGPerVoice_MSEG3), "MSEG 3 Seperate MSEG per voice or global", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*  14 */ { QUOX_FIELD (m_bMSEGSynch_MSEG3), "MSEG 3 Sync to DAW timecode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  15 */ { QUOX_FIELD (m_uMSEGTimeBeats_MSEG3), "MSEG 3 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /*  16 */ { QUOX_FIELD (m_fAttackSteps_MSEG3), "MSEG 3 Attack steps of beats", "MSEG 3 Attack steps", { 0, 64, 1, 1 }, value (0), kFloat, 66, kListener },
    /*  17 */ { QUOX_FIELD (m_fDecaySteps_MSEG3), "MSEG 3 Decay steps of beats", "MSEG 3 Decay steps", { 0, 64, 1, 1 }, value (1), kFloat, 67, kListener },
    /*  18 */ { QUOX_FIELD (m_fReleaseSteps_MSEG3), "MSEG 3 Release steps", kAsName, { 0, 64, 1, 1 }, value (1), kFloat, 68, kListener },
    /*  19 */ { QUOX_FIELD (m_bMSEGPerVoice_MSEG4), "MSEG 4 Seperate MSEG per voice or global", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*  20 */ { QUOX_FIELD (m_bMSEGSynch_MSEG4), "MSEG 4 Sync to DAW timecode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  21 */ { QUOX_FIELD (m_uMSEGTimeBeats_MSEG4), "MSEG 4 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /*  22 */ { QUOX_FIELD (m_fAttackSteps_MSEG4), "MSEG 4 Attack steps of beats", "MSEG 4 Attack steps", { 0, 64, 1, 1 }, value (0), kFloat, 69, kListener },
    /*  23 */ { QUOX_FIELD (m_fDecaySteps_MSEG4), "MSEG 4 Decay steps of beats", "MSEG 4 Decay steps", { 0, 64, 1, 1 }, value (1), kFloat, 70, kListener },
    /*  24 */ { QUOX_FIELD (m_fReleaseSteps_MSEG4), "MSEG 4 Release steps", kAsName, { 0, 64, 1, 1 }, value (1), kFloat, 71, kListener },
    /*  25 */ { QUOX_FIELD (m_bMSEGPerVoice_MSEG5), "MSEG 5 Seperate MSEG per voice or global", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*  26 */ { QUOX_FIELD (m_bMSEGSynch_MSEG5), "MSEG 5 Sync to DAW timecode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  27 */ { QUOX_FIELD (m_uMSEGTimeBeats_MSEG5), "MSEG 5 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /*  28 */ { QUOX_FIELD (m_fAttackSteps_MSEG5), "MSEG 5 Attack steps of beats", "MSEG 5 Attack steps", { 0, 64, 1, 1 }, value (0), kFloat, 72, kListener },
    /*  29 */ { QUOX_FIELD (m_fDecaySteps_MSEG5), "MSEG 5 Decay steps of beats", "MSEG 5 Decay steps", { 0, 64, 1, 1 }, value (1), kFloat, 73, kListener },
    /*  30 */ { QUOX_FIELD (m_fReleaseSteps_MSEG5), "MSEG 5 Release steps", kAsName, { 0, 64, 1, 1 }, value (1), kFloat, 74, kListener },
};
// Holds 30 rows, six per envelope, numbered from 1 within their own phase. A row's place is 1 + 6
// * (envelope - 1) + offset, with the offset counted from 0: decay steps have offset 4, so for
// envelope 3 that is 1 + 12 + 4 = 17. The number near the end of a row carries on from the time
// rows, which stop at 59: the three step rows take 60 to 62 for envelope 1 and each further
// envelope adds 3, up to 74. The switch and beats rows hold 0.
const Table msegSyncAndSteps { msegSyncAndStepRows, (int) std::size (msegSyncAndStepRows) };
} // namespace quox::paramtable

/*
 * Lays out the parameters of five LFOs as constant data in two tables that belong to different
 * creating phases. The larger one has nine rows per LFO, covering rate, shape, voicing and sync to
 * the host; the smaller one links each LFO to an MSEG envelope. Both number their rows from the
 * start of their own phase, so a row number means something only together with its phase. The rows
 * refer to engine members, and each table adds the count of its array, so the code that reads them
 * needs no fixed sizes.
 */
#include "engine/parameters/QUOXParamTable.h"

// LFOs 1 to 5.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 141-185: nine per LFO.
const Row lfoRows[] = {
    /* 141 */ { QUOX_FIELD (m_fLFOFreq_LFO1), "LFO 1 Frequency (overridden when synced to DAW)", kAsName, { 0, 2000, 1e-06f, 0.3f }, value (2), kFloat, 3, kListener },
    /* 142 */ { QUOX_FIELD (m_uLFOWave_LFO1), "LFO 1 Wave form", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<LFOWaveNames>, 0, kDiscrete | kListener },
    /* 143 */ { QUOX_FIELD (m_uLFOPolarity_LFO1), "LFO 1 Polarity (unipolar, bipolar)", "LFO 1 Polarity(unipolar, bipolar)", { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, 0 },
    /* 144 */ { QUOX_FIELD (m_fLFORamp_LFO1), "LFO 1 Ramp beats", kAsName, { 0, 16, 0.0001f, 0.3f }, value (1), kFloat, 0, 0 },
    /* 145 */ { QUOX_FIELD (m_fLFOPhase_LFO1), "LFO 1 Phase", "Phase of LFO 1", { 0, 100, 0, 1 }, value (0), kFloat, 0, 0 },
    /* 146 */ { QUOX_FIELD (m_bLFOPerVoice_LFO1), "LFO 1 Seperate LFO per voice or global", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 147 */ { QUOX_FIELD (m_bLFORetrigOnOff_LFO1), "LFO 1 Retrigger oscillator with every new note played (otherwise free running)", "Retrigger LFO 1 oscillator with every new note played (otherwise free running)", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 148 */ { QUOX_FIELD (m_bLFOSynch_LFO1), "LFO 1 Sync to DAW timecode (starts when played in DAW)", "Sync LFO 1 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 149 */ { QUOX_FIELD (m_uLFOTimeBeats_LFO1), "LFO 1 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 150 */ { QUOX_FIELD (m_fLFOFreq_LFO2), "LFO 2 Frequency (overridden when synced to DAW)", kAsName, { 0, 2000, 1e-06f, 0.3f }, value (2), kFloat, 4, kListener },
    /* 151 */ { QUOX_FIELD (m_uLFOWave_LFO2), "LFO 2 Wave form", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<LFOWaveNames>, 0, kDiscrete | kListener },
    /* 152 */ { QUOX_FIELD (m_uLFOPolarity_LFO2), "LFO 2 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, 0 },
    /* 153 */ { QUOX_FIELD (m_fLFORamp_LFO2), "LFO 2 Ramp beats", kAsName, { 0, 16, 0.0001f, 0.3f }, value (1), kFloat, 0, 0 },
    /* 154 */ { QUOX_FIELD (m_fLFOPhase_LFO2), "LFO 2 Phase", "Phase of LFO 2", { 0, 100, 0, 1 }, value (0), kFloat, 0, 0 },
    /* 155 */ { QUOX_FIELD (m_bLFOPerVoice_LFO2), "LFO 2 Seperate LFO per voice or global", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 156 */ { QUOX_FIELD (m_bLFORetrigOnOff_LFO2), "LFO 2 Retrigger oscillator with every new note played (otherwise free running)", "Retrigger LFO 2 oscillator with every new note played (otherwise free running)", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 157 */ { QUOX_FIELD (m_bLFOSynch_LFO2), "LFO 2 Sync to DAW timecode (starts when played in DAW)", "Sync LFO 2 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 158 */ { QUOX_FIELD (m_uLFOTimeBeats_LFO2), "LFO 2 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 159 */ { QUOX_FIELD (m_fLFOFreq_LFO3), "LFO 3 Frequency (overridden when synced to DAW)", kAsName, { 0, 2000, 1e-06f, 0.3f }, value (2), kFloat, 5, kListener },
    /* 160 */ { QUOX_FIELD (m_uLFOWave_LFO3), "LFO 3 Wave form", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<LFOWaveNames>, 0, kDiscrete | kListener },
    /* 161 */ { QUOX_FIELD (m_uLFOPolarity_LFO3), "LFO 3 Polarity (unipolar, bipolar)", "LFO 3 Polarity(unipolar, bipolar)", { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, 0 },
    /* 162 */ { QUOX_FIELD (m_fLFORamp_LFO3), "LFO 3 Ramp beats", "LFO 3 ramp beats", { 0, 16, 0.0001f, 0.3f }, value (1), kFloat, 0, 0 },
    /* 163 */ { QUOX_FIELD (m_fLFOPhase_LFO3), "LFO 3 Phase", "Phase of LFO 3", { 0, 100, 0, 1 }, value (0), kFloat, 0, 0 },
    /* 164 */ { QUOX_FIELD (m_bLFOPerVoice_LFO3), "LFO 3 Seperate LFO per voice or global", "LFO 3 seperate LFO per voice or global", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 165 */ { QUOX_FIELD (m_bLFORetrigOnOff_LFO3), "LFO 3 Retrigger oscillator with every new note played (otherwise free running)", "Retrigger LFO 3 oscillator with every new note played (otherwise free running)", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 166 */ { QUOX_FIELD (m_bLFOSynch_LFO3), "LFO 3 Sync to DAW timecode (starts when played in DAW)", "Sync LFO 3 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 167 */ { QUOX_FIELD (m_uLFOTimeBeats_LFO3), "LFO 3 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 168 */ { QUOX_FIELD (m_fLFOFreq_LFO4), "LFO 4 Frequency (overridden when synced to DAW)", kAsName, { 0, 2000, 1e-06f, 0.3f }, value (2), kFloat, 6, kListener },
    /* 169 */ { QUOX_FIELD (m_uLFOWave_LFO4), "LFO 4 Wave form", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<LFOWaveNames>, 0, kDiscrete | kListener },
    /* 170 */ { QUOX_FIELD (m_uLFOPolarity_LFO4), "LFO 4 Polarity (unipolar, bipolar)", "LFO 4 Polarity(unipolar, bipolar)", { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, 0 },
    /* 171 */ { QUOX_FIELD (m_fLFORamp_LFO4), "LFO 4 Ramp beats", "LFO 4 ramp beats", { 0, 16, 0.0001f, 0.3f }, value (1), kFloat, 0, 0 },
    /* 172 */ { QUOX_FIELD (m_fLFOPhase_LFO4), "LFO 4 Phase", "Phase of LFO 4", { 0, 100, 0, 1 }, value (0), kFloat, 0, 0 },
    /* 173 */ { QUOX_FIELD (m_bLFOPerVoice_LFO4), "LFO 4 Seperate LFO per voice or global", "LFO 4 seperate LFO per voice or global", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 174 */ { QUOX_FIELD (m_bLFORetrigOnOff_LFO4), "LFO 4 Retrigger oscillator with every new note played (otherwise free running)", "Retrigger LFO 4 oscillator with every new note played (otherwise free running)", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 175 */ { QUOX_FIELD (m_bLFOSynch_LFO4), "LFO 4 Sync to DAW timecode (starts when played in DAW)", "Sync LFO 4 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 176 */ { QUOX_FIELD (m_uLFOTimeBeats_LFO4), "LFO 4 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 177 */ { QUOX_FIELD (m_fLFOFreq_LFO5), "LFO 5 Frequency (overridden when synced to DAW)", kAsName, { 0, 2000, 1e-06f, 0.3f }, value (2), kFloat, 7, kListener },
    /* 178 */ { QUOX_FIELD (m_uLFOWave_LFO5), "LFO 5 Wave form", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<LFOWaveNames>, 0, kDiscrete | kListener },
    /* 179 */ { QUOX_FIELD (m_uLFOPolarity_LFO5), "LFO 5 Polarity (unipolar, bipolar)", "LFO 5 Polarity(unipolar, bipolar)", { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, 0 },
    /* 180 */ { QUOX_FIELD (m_fLFORamp_LFO5), "LFO 5 Ramp beats", "LFO 5 ramp beats", { 0, 16, 0.0001f, 0.3f }, value (1), kFloat, 0, 0 },
    /* 181 */ { QUOX_FIELD (m_fLFOPhase_LFO5), "LFO 5 Phase", "Phase of LFO 5", { 0, 100, 0, 1 }, value (0), kFloat, 0, 0 },
    /* 182 */ { QUOX_FIELD (m_bLFOPerVoice_LFO5), "LFO 5 Seperate LFO per voice or global", "LFO 5 seperate LFO per voice or global", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 183 */ { QUOX_FIELD (m_bLFORetrigOnOff_LFO5), "LFO 5 Retrigger oscillator with every new note played (otherwise free running)", "Retrigger LFO 5 oscillator with every new note played (otherwise free running)", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 184 */ { QUOX_FIELD (m_bLFOSynch_LFO5), "LFO 5 Sync to DAW timecode (starts when played in DAW)", "Sync LFO 5 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 185 */ { QUOX_FIELD (m_uLFOTimeBeats_LFO5), "LFO 5 Time in beats when synched to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
};
// Holds 45 rows, nine for each LFO. A row's place is 141 + 9 * (LFO - 1) + offset, with the offset
// counted from 0: sync to the host has offset 7, so for LFO 4 that is 141 + 27 + 7 = 175, index 34
// in the array. The run starts right after the last filter row, 140, and ends right before the
// first MSEG row, 186. An extra row in any block would therefore move all later blocks and the
// envelopes as well.
const Table lfos { lfoRows, (int) std::size (lfoRows) };

// initCompatibilityParameters 1-5.
const Row lfoMsegAssignmentRows[] = {
    /*   1 */ { QUOX_FIELD (m_uLFOMSEG_LFO1), "MSEG Envelope for LFO 1", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNamesWithNone>, 0, kDiscrete },
    /*   2 */ { QUOX_FIELD (m_uLFOMSEG_LFO2), "MSEG Envelope for LFO 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNamesWithNone>, 0, kDiscrete },
    /*   3 */ { QUOX_FIELD (m_uLFOMSEG_LFO3), "MSEG Envelope for LFO 3", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNamesWithNone>, 0, kDiscrete },
    /*   4 */ { QUOX_FIELD (m_uLFOMSEG_LFO4), "MSEG Envelope for LFO 4", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNamesWithNone>, 0, kDiscrete },
    /*   5 */ { QUOX_FIELD (m_uLFOMSEG_LFO5), "MSEG Envelope for LFO 5", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNamesWithNone>, 0, kDiscrete },
};
// Holds 5 rows, one per LFO, numbered from 1 again because they belong to another creating phase.
// Moving them into the LFO blocks would break the numbering of the main phase: with ten rows per
// block LFO 2 would start at 151 instead of 150, and the first envelope row would land on 191
// instead of 186. They use MSEGNamesWithNone, whereas the filters choose their envelope from
// MSEGNames, so the same position need not mean the same envelope in both lists. The default is
// position 0, the first entry.
const Table lfoMsegAssignments { lfoMsegAssignmentRows, (int) std::size (lfoMsegAssignmentRows) };
} // namespace quox::paramtable

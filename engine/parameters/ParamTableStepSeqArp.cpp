/*
 * Twenty constant rows describe the host parameters of three sequencers and the arpeggiator, and a
 * table hands them to the code that creates the parameters. QUOX_FIELD expands to two
 * initialisers, the member pointer and the same name as id text, so renaming a field also changes
 * the id. A range end of kLastEntry is a marker, replaced by the last index of the row's list when
 * the parameter is made: 18 for TimeBeatsNames, where the default 10 is "1", and 3 for
 * ArpModeNames. The number before the flags indexes ModMatrixDestinationNames: 105 on m_fARPSpeed
 * is "ArpSpeed", and 0 means no destination.
 */
#include "engine/parameters/QUOXParamTable.h"

// Step sequencers 1 to 3 and the arpeggiator.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 211-230.
const Row stepSeqAndArpRows[] = {
    /* 211 */ { QUOX_FIELD (m_fStepSeqSpeed_STEPSEQ1), "StepSeq 1 Speed (ms per step)", "StepSeq speed (ms per step)", { 5, 3000, 0.001f, 0.3f }, value (250), kFloat, 0, kListener },
    /* 212 */ { QUOX_FIELD (m_fGlide_STEPSEQ1), "StepSeq 1 Glide mode time step sequencer 1", "Glide mode time step sequencer 1", { 0, 100, 0, 1 }, value (25), kFloat, 0, kListener },
    /* 213 */ { QUOX_FIELD (m_fGate_STEPSEQ1), "StepSeq 1 Gate amount step sequencer 1", "Gate amount step sequencer 1", { 0, 100, 0, 1 }, value (65), kFloat, 0, kListener },
    /* 214 */ { QUOX_FIELD (m_bStepSeqSynch_STEPSEQ1), "StepSeq 1 Sync to DAW timecode (starts when played in DAW)", "Sync StepSeq 1 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 215 */ { QUOX_FIELD (m_uStepSeqTimeBeats_STEPSEQ1), "StepSeq 1 Time in beats when synced to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 216 */ { QUOX_FIELD (m_fStepSeqSpeed_STEPSEQ2), "StepSeq 2 Speed (ms per step)", "StepSeq speed (ms per step)", { 5, 3000, 0.001f, 0.3f }, value (250), kFloat, 0, kListener },
    /* 217 */ { QUOX_FIELD (m_fGlide_STEPSEQ2), "StepSeq 2 Glide mode time step sequencer 2", "Glide mode time step sequencer 2", { 0, 100, 0, 1 }, value (25), kFloat, 0, kListener },
    /* 218 */ { QUOX_FIELD (m_fGate_STEPSEQ2), "StepSeq 2 Gate amount step sequencer 2", "Gate amount step sequencer 2", { 0, 100, 0, 1 }, value (65), kFloat, 0, kListener },
    /* 219 */ { QUOX_FIELD (m_bStepSeqSynch_STEPSEQ2), "StepSeq 2 Sync to DAW timecode (starts when played in DAW)", "Sync StepSeq 2 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 220 */ { QUOX_FIELD (m_uStepSeqTimeBeats_STEPSEQ2), "StepSeq 2 Time in beats when synced to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 221 */ { QUOX_FIELD (m_fStepSeqSpeed_STEPSEQ3), "StepSeq 3 Speed (ms per step)", "StepSeq speed (ms per step))", { 5, 3000, 0.001f, 0.3f }, value (250), kFloat, 0, kListener },
    /* 222 */ { QUOX_FIELD (m_fGlide_STEPSEQ3), "StepSeq 3 Glide mode time step sequencer 3", "Glide mode time step sequencer 3", { 0, 100, 0, 1 }, value (25), kFloat, 0, kListener },
    /* 223 */ { QUOX_FIELD (m_fGate_STEPSEQ3), "StepSeq 3 Gate amount step sequencer 3", "Gate amount step sequencer 3", { 0, 100, 0, 1 }, value (65), kFloat, 0, kListener },
    /* 224 */ { QUOX_FIELD (m_bStepSeqSynch_STEPSEQ3), "StepSeq 3 Sync to DAW timecode (starts when played in DAW)", "Sync StepSeq 3 to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 225 */ { QUOX_FIELD (m_uStepSeqTimeBeats_STEPSEQ3), "StepSeq 3 Time in beats when synced to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete | kListener },
    /* 226 */ { QUOX_FIELD (m_fARPSpeed), "Arpeggiator Speed (ms per step)", "Arpeggiator speed(ms per step)", { 5, 3000, 0.001f, 0.3f }, value (250), kFloat, 105, kListener },
    /* 227 */ { QUOX_FIELD (m_uARPMode), "Arpeggiator Mode", "Arpeggiator mode", { 0, kLastEntry, 1, 1 }, value (0), kList<ArpModeNames>, 0, kDiscrete },
    /* 228 */ { QUOX_FIELD (m_uARPTimeBeats), "Arpeggiator Time in beats when synced to DAW", "Time (DAW)", { 0, kLastEntry, 1, 1 }, value (10), kList<TimeBeatsNames>, 0, kDiscrete },
    /* 229 */ { QUOX_FIELD (m_bARPOnOff), "Arpeggiator On / off", "Switch arpeggiator on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 230 */ { QUOX_FIELD (m_bARPSynch), "Arpeggiator Sync to DAW timecode (starts when played in DAW)", "Sync arpeggiator to DAW timecode (starts when played in DAW)", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
};
// The table points at the rows without copying them, which holds because the array has static
// storage. Its size follows the array, 20 for places 211 to 230, but a row inserted midway moves
// the place of each later one. The speed rows use skew 0.3 to give short times more of the
// control's travel: by JUCE's skew formula the default 250 sits at (245 / 2995) ^ 0.3, about 0.47.
// The sequencer rows all carry kListener, while the arpeggiator's mode, beat time and sync do not,
// so a change to those three does not reach parameterChanged through this flag.
const Table stepSeqAndArp { stepSeqAndArpRows, (int) std::size (stepSeqAndArpRows) };
} // namespace quox::paramtable

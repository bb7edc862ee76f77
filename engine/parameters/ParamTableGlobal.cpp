/*
 * Describes the engine-wide parameters as two constant tables: one for volume, tuning, voicing and
 * custom modulators, the other for the wavetable editor's view and the three effect buses. They
 * are separate because their rows sit far apart in the creation order, at 1 to 12 and 295 to 303,
 * and one table holds one unbroken run. Each table pairs its row array with a count taken from
 * that array. Nothing is computed from the values here; they are only laid out for the code that
 * creates the parameters.
 */
#include "engine/parameters/QUOXParamTable.h"

// Global, voicing, wavetable-editor view and effect-bus parameters.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 1-12.
const Row globalVoicingRows[] = {
    /*   1 */ { QUOX_FIELD (m_fMasterVolumedB), "Master volume in dB. Parameter is saved as well with preset.", kAsName, { -60, 20, 0, 1 }, value (0), kFloat, 0, kListener },
    /*   2 */ { QUOX_FIELD (m_fPortamento), "Portamento time in ms - available in poly modes and mono mode", kAsName, { 0, 10000, 1e-05f, 0.3f }, value (0), kFloat, 0, kListener },
    /*   3 */ { QUOX_FIELD (m_fMasterTune), "Master tune in hz. Parameter is saved as well with preset.", kAsName, { 400, 480, 0, 1 }, value (440), kFloat, 0, kListener },
    /*   4 */ { QUOX_FIELD (m_fWheelSensitivity), "Pitch bend wheel sensitivity", kAsName, { 0, 100, 0, 1 }, value (50), kFloat, 0, 0 },
    /*   5 */ { QUOX_FIELD (m_fPitchMod), "Voice pitch for modulation", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 1, 0 },
    /*   6 */ { QUOX_FIELD (m_fVoiceGain), "Voice gain percentage for velocity modulation", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 2, 0 },
    /*   7 */ { QUOX_FIELD (m_uPolyMode), "Poly mode: Mono mode - one note at a time, Poly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time", "Mono mode - one note at at timePoly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time", { 0, 2, 1, 1 }, entry ("Poly16"), kList<PolyModeNames>, 0, kDiscrete | kListener },
    /*   8 */ { QUOX_FIELD (m_bLegatoMode), "Legato mode for voicing", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /*   9 */ { QUOX_FIELD (m_fCustomModulator1), "Custom modulator 1", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /*  10 */ { QUOX_FIELD (m_fCustomModulator2), "Custom modulator 2", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /*  11 */ { QUOX_FIELD (m_fCustomModulator3), "Custom modulator 3", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /*  12 */ { QUOX_FIELD (m_fCustomModulator4), "Custom modulator 4", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 0, kListener },
};
// Holds 12 rows. Most lists elsewhere leave their upper bound to kLastEntry, but the poly mode row
// writes it out as 2, which allows the three positions 0, 1 and 2; a mode added to PolyModeNames
// would need that bound raised by hand. Its default is chosen by the text "Poly16", so it survives
// a reordering of the list but not a renaming. Among the float rows only voice pitch and voice
// gain have a non-zero number, 1 and 2, and LFO 1 carries on with 3.
const Table globalVoicing { globalVoicingRows, (int) std::size (globalVoicingRows) };

// initParameters 295-303. The bus suffixes and "FXBUS n" prefixes are literal: these are engine parameters.
const Row editorViewAndBusRows[] = {
    /* 295 */ { QUOX_FIELD (m_iWavWTPos), "WT Editor Number of positions to create from wav file", "WT Editor number of positions to create from wav file", { 1, 256, 1, 1 }, value (32), kInt, 0, kDiscrete | kMeta | kNotAutomatable },
    /* 296 */ { QUOX_FIELD (m_iWTEditorZoom), "WT Editor Zoom level of frequency domain display", "Zoom level of frequency domain display", { 1, 16, 1, 1 }, value (8), kInt, 0, kDiscrete | kMeta | kNotAutomatable },
    /* 297 */ { QUOX_FIELD (m_iWAVScale), "WT Editor Display scaling of wav file", "WT Editor display scaling of wav file", { 1, 256, 1, 1 }, value (1), kInt, 0, kDiscrete | kMeta | kNotAutomatable },
    /* 298 */ { QUOX_FIELD (m_fMBMonoFrequency), "FXBUS 1 Multi band mono frequency - below only mono processing and no delay & reverb", "Multi band mono frequency bus 1- below only mono processing and no delay & reverb", { 0, 20000, 0.001f, 0.3f }, value (0), kFloat, 180, 0 },
    /* 299 */ { QUOX_FIELD (m_fMBMonoFrequency_Bus2), "FXBUS 2 Multi band mono frequency - below only mono processing and no delay & reverb", "Multi band mono frequency bus 2- below only mono processing and no delay & reverb", { 0, 20000, 0.001f, 0.3f }, value (0), kFloat, 181, 0 },
    /* 300 */ { QUOX_FIELD (m_fMBMonoFrequency_Bus3), "FXBUS 3 Multi band mono frequency - below only mono processing and no delay & reverb", "Multi band mono frequency bus 3- below only mono processing and no delay & reverb", { 0, 20000, 0.001f, 0.3f }, value (0), kFloat, 182, 0 },
    /* 301 */ { QUOX_FIELD (m_uFxBusRouting), "FXBUS 1 Routing", "Effect bus 1 routing", { 0, kLastEntry, 1, 1 }, entry ("Master"), kList<RoutingNamesFXBus>, 0, kDiscrete },
    /* 302 */ { QUOX_FIELD (m_uFxBusRouting_Bus2), "FXBUS 2 Routing", "Effect bus 2 routing", { 0, kLastEntry, 1, 1 }, entry ("Master"), kList<RoutingNamesFXBus>, 0, kDiscrete },
    /* 303 */ { QUOX_FIELD (m_uFxBusRouting_Bus3), "FXBUS 3 Routing", "Effect bus 3 routing", { 0, kLastEntry, 1, 1 }, entry ("Master"), kList<RoutingNamesFXBus>, 0, kDiscrete },
};
// Holds 9 rows in three groups of three. The editor rows are whole numbers starting at 1, so none
// of them can be 0, and they are the ones here flagged kMeta and kNotAutomatable. The bus rows
// come grouped by parameter rather than by bus: frequencies for buses 1 to 3 at 298 to 300, then
// routings at 301 to 303.
const Table editorViewAndBuses { editorViewAndBusRows, (int) std::size (editorViewAndBusRows) };
} // namespace quox::paramtable

/*
 * Describes the four oscillator banks to the host as constant rows. The first table repeats one
 * block of seventeen rows for each bank, and the second adds a wavetable effect choice and its
 * value per bank in a separate creating phase. The first table is ordered bank by bank while the
 * second is ordered by kind, so a bank's rows are found by a different sum in each. The blocks are
 * written out in full, which means a change to one bank's row has to be repeated by hand in the
 * other three to keep the banks alike.
 */
#include "engine/parameters/QUOXParamTable.h"

// Oscillator banks A to D.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 13-80: seventeen per bank, bank A to D.
const Row oscillatorBankRows[] = {
    /*  13 */ { QUOX_FIELD (m_bOscOnOff_OscA), "OSC A Switch oscillator bank on / off", "Switch oscillator bank on / off", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*  14 */ { QUOX_FIELD (m_uOscRouting1_OscA), "OSC A Oscillator routing 1", "Oscillator routing 1", { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  15 */ { QUOX_FIELD (m_uOscRouting2_OscA), "OSC A Oscillator routing 2", "Oscillator routing 2", { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  16 */ { QUOX_FIELD (m_fOscDetune_OscA), "OSC A Normalized detune with bank oscillators", "Normalized detune with bank oscillators", { 0, 100, 1e-05f, 0.3f }, value (0), kFloat, 11, kListener },
    /*  17 */ { QUOX_FIELD (m_fOscGain_OscA), "OSC A Bank gain (100 full, >100 overdrive)", "Bank gain (100 full, >100 overdrive)", { 0, 200, 0, 1 }, value (100), kFloat, 8, 0 },
    /*  18 */ { QUOX_FIELD (m_fOscCents_OscA), "OSC A Bank cents (+/- 1 octave and half tones)", "Bank cents (+/- 1 octave and half tones)", { -2400, 2400, 0, 1 }, value (0), kFloat, 10, 0 },
    /*  19 */ { QUOX_FIELD (m_fOscWTPos_OscA), "OSC A Oscillator wavetable position", "Oscillator wavetable position", { 0, 100, 0, 1 }, value (0), kFloat, 14, kListener },
    /*  20 */ { QUOX_FIELD (m_fOscMorph_OscA), "OSC A Oscillator morphing", "Oscillator morphing", { 0, 100, 0, 1 }, value (0), kFloat, 15, kListener },
    /*  21 */ { QUOX_FIELD (m_fSpread_OscA), "OSC A Stereo spread within bank oscillators", "Stereo spread within bank oscillators", { 0, 100, 0, 1 }, value (0), kFloat, 12, 0 },
    /*  22 */ { QUOX_FIELD (m_iNumOscs_OscA), "OSC A Number of bank oscillators", "Number of bank oscillators", { 1, 24, 1, 1 }, value (1), kInt, 0, kDiscrete | kListener },
    /*  23 */ { QUOX_FIELD (m_iOscOct_OscA), "OSC A Bank oscillators octave", "Bank oscillators octave", { -4, 4, 1, 1 }, value (0), kInt, 0, kDiscrete | kListener },
    /*  24 */ { QUOX_FIELD (m_fOscPan_OscA), "OSC A Stereo panning of oscillator", "Stereo panning of oscillator", { -100, 100, 0, 1 }, value (0), kFloat, 9, 0 },
    /*  25 */ { QUOX_FIELD (m_fOscPhase_OscA), "OSC A Phase of oscillator", "Phase of oscillator", { 0, 100, 0, 1 }, value (0), kFloat, 13, 0 },
    /*  26 */ { QUOX_FIELD (m_bExciterOnOff_OscA), "OSC A Exciter adds random detune by may +- 0.25hz per oscillator and played note", "Exciter adds random detune by may +- 0.25hz per oscillator and played note", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  27 */ { QUOX_FIELD (m_bOscInverterOnOff_OscA), "OSC A Invert all voices not in the center", "Invert all voices not in the center", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  28 */ { QUOX_FIELD (m_bOscRetrigOnOff_OscA), "OSC A Random phase offeset for each oscillator for each new note or sync at beginning of phase", "Random phase offeset for each oscillator for each new note or sync at beginning of phase", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /*  29 */ { QUOX_FIELD (m_uVCAEnv_OscA), "OSC A Envelope used as VCA envelope", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
    /*  30 */ { QUOX_FIELD (m_bOscOnOff_OscB), "OSC B Switch oscillator bank on / off", "Switch oscillator bank on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  31 */ { QUOX_FIELD (m_uOscRouting1_OscB), "OSC B Oscillator routing 1", "Oscillator routing 1", { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  32 */ { QUOX_FIELD (m_uOscRouting2_OscB), "OSC B Oscillator routing 2", "Oscillator routing 2", { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  33 */ { QUOX_FIELD (m_fOscDetune_OscB), "OSC B Normalized detune with bank oscillators", "Normalized detune with bank oscillators", { 0, 100, 1e-05f, 0.3f }, value (0), kFloat, 19, kListener },
    /*  34 */ { QUOX_FIELD (m_fOscGain_OscB), "OSC B Bank gain (100 full, >100 overdrive)", "Bank gain (100 full, >100 overdrive)", { 0, 200, 0, 1 }, value (100), kFloat, 16, 0 },
    /*  35 */ { QUOX_FIELD (m_fOscCents_OscB), "OSC B Bank cents (+/- 1 octave and half tones)", "Bank cents (+/- 1 octave and half tones)", { -2400, 2400, 0, 1 }, value (0), kFloat, 18, 0 },
    /*  36 */ { QUOX_FIELD (m_fOscWTPos_OscB), "OSC B Oscillator wavetable position", "Oscillator wavetable position", { 0, 100, 0, 1 }, value (0), kFloat, 22, kListener },
    /*  37 */ { QUOX_FIELD (m_fOscMorph_OscB), "OSC B Oscillator morphing", "Oscillator morphing", { 0, 100, 0, 1 }, value (0), kFloat, 23, kListener },
    /*  38 */ { QUOX_FIELD (m_fSpread_OscB), "OSC B Stereo spread within bank oscillators", "Stereo spread within bank oscillators", { 0, 100, 0, 1 }, value (0), kFloat, 20, 0 },
    /*  39 */ { QUOX_FIELD (m_iNumOscs_OscB), "OSC B Number of bank oscillators", "Number of bank oscillators", { 1, 24, 1, 1 }, value (1), kInt, 0, kDiscrete | kListener },
    /*  40 */ { QUOX_FIELD (m_iOscOct_OscB), "OSC B Bank oscillators octave", "Bank oscillators octave", { -4, 4, 1, 1 }, value (0), kInt, 0, kDiscrete | kListener },
    /*  41 */ { QUOX_FIELD (m_fOscPan_OscB), "OSC B Stereo panning of oscillator", "Stereo panning of oscillator", { -100, 100, 0, 1 }, value (0), kFloat, 17, 0 },
    /*  42 */ { QUOX_FIELD (m_fOscPhase_OscB), "OSC B Phase of oscillator", "Phase of oscillator", { 0, 100, 0, 1 }, value (0), kFloat, 21, 0 },
    /*  43 */ { QUOX_FIELD (m_bExciterOnOff_OscB), "OSC B Exciter adds random detune by may +- 0.25hz per oscillator and played note", "Exciter adds random detune by may +- 0.25hz per oscillator and played note", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  44 */ { QUOX_FIELD (m_bOscInverterOnOff_OscB), "OSC B Invert all voices not in the center", "Invert all voices not in the center", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  45 */ { QUOX_FIELD (m_bOscRetrigOnOff_OscB), "OSC B Random phase offeset for each oscillator for each new note or sync at beginning of phase", "Random phase offeset for each oscillator for each new note or sync at beginning of phase", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /*  46 */ { QUOX_FIELD (m_uVCAEnv_OscB), "OSC B Envelope used as VCA envelope", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
    /*  47 */ { QUOX_FIELD (m_bOscOnOff_OscC), "OSC C Switch oscillator bank on / off", "Switch oscillator bank on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  48 */ { QUOX_FIELD (m_uOscRouting1_OscC), "OSC C Oscillator routing 1", "Oscillator routing 1", { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  49 */ { QUOX_FIELD (m_uOscRouting2_OscC), "OSC C Oscillator routing 2", "Oscillator routing 2", { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  50 */ { QUOX_FIELD (m_fOscDetune_OscC), "OSC C Normalized detune with bank oscillators", "Normalized detune with bank oscillators", { 0, 100, 1e-05f, 0.3f }, value (0), kFloat, 27, kListener },
    /*  51 */ { QUOX_FIELD (m_fOscGain_OscC), "OSC C Bank gain (100 full, >100 overdrive)", "Bank gain (100 full, >100 overdrive)", { 0, 200, 0, 1 }, value (100), kFloat, 24, 0 },
    /*  52 */ { QUOX_FIELD (m_fOscCents_OscC), "OSC C Bank cents (+/- 1 octave and half tones)", "Bank cents (+/- 1 octave and half tones)", { -2400, 2400, 0, 1 }, value (0), kFloat, 26, 0 },
    /*  53 */ { QUOX_FIELD (m_fOscWTPos_OscC), "OSC C Oscillator wavetable position", "Oscillator wavetable position", { 0, 100, 0, 1 }, value (0), kFloat, 30, kListener },
    /*  54 */ { QUOX_FIELD (m_fOscMorph_OscC), "OSC C Oscillator morphing", "Oscillator morphing", { 0, 100, 0, 1 }, value (0), kFloat, 31, kListener },
    /*  55 */ { QUOX_FIELD (m_fSpread_OscC), "OSC C Stereo spread within bank oscillators", "Stereo spread within bank oscillators", { 0, 100, 0, 1 }, value (0), kFloat, 28, 0 },
    /*  56 */ { QUOX_FIELD (m_iNumOscs_OscC), "OSC C Number of bank oscillators", "Number of bank oscillators", { 1, 24, 1, 1 }, value (1), kInt, 0, kDiscrete | kListener },
    /*  57 */ { QUOX_FIELD (m_iOscOct_OscC), "OSC C Bank oscillators octave", "Bank oscillators octave", { -4, 4, 1, 1 }, value (0), kInt, 0, kDiscrete | kListener },
    /*  58 */ { QUOX_FIELD (m_fOscPan_OscC), "OSC C Stereo panning of oscillator", "Stereo panning of oscillator", { -100, 100, 0, 1 }, value (0), kFloat, 25, 0 },
    /*  59 */ { QUOX_FIELD (m_fOscPhase_OscC), "OSC C Phase of oscillator", "Phase of oscillator", { 0, 100, 0, 1 }, value (0), kFloat, 29, 0 },
    /*  60 */ { QUOX_FIELD (m_bExciterOnOff_OscC), "OSC C Exciter adds random detune by may +- 0.25hz per oscillator and played note", "Exciter adds random detune by may +- 0.25hz per oscillator and played note", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  61 */ { QUOX_FIELD (m_bOscInverterOnOff_OscC), "OSC C Invert all voices not in the center", "Invert all voices not in the center", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  62 */ { QUOX_FIELD (m_bOscRetrigOnOff_OscC), "OSC C Random phase offeset for each oscillator for each new note or sync at beginning of phase", "Random phase offeset for each oscillator for each new note or sync at beginning of phase", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /*  63 */ { QUOX_FIELD (m_uVCAEnv_OscC), "OSC C Envelope used as VCA envelope", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
    /*  64 */ { QUOX_FIELD (m_bOscOnOff_OscD), "OSC D Switch oscillator bank on / off", "Switch oscillator bank on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  65 */ { QUOX_FIELD (m_uOscRouting1_OscD), "OSC D Oscillator routing 1", "Oscillator routing 1", { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  66 */ { QUOX_FIELD (m_uOscRouting2_OscD), "OSC D Oscillator routing 2", "Oscillator routing 2", { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  67 */ { QUOX_FIELD (m_fOscDetune_OscD), "OSC D Normalized detune with bank oscillators", "Normalized detune with bank oscillators", { 0, 100, 1e-05f, 0.3f }, value (0), kFloat, 35, kListener },
    /*  68 */ { QUOX_FIELD (m_fOscGain_OscD), "OSC D Bank gain (100 full, >100 overdrive)", "Bank gain (100 full, >100 overdrive)", { 0, 200, 0, 1 }, value (100), kFloat, 32, 0 },
    /*  69 */ { QUOX_FIELD (m_fOscCents_OscD), "OSC D Bank cents (+/- 1 octave and half tones)", "Bank cents (+/- 1 octave and half tones)", { -2400, 2400, 0, 1 }, value (0), kFloat, 34, 0 },
    /*  70 */ { QUOX_FIELD (m_fOscWTPos_OscD), "OSC D Oscillator wavetable position", "Oscillator wavetable position", { 0, 100, 0, 1 }, value (0), kFloat, 38, kListener },
    /*  71 */ { QUOX_FIELD (m_fOscMorph_OscD), "OSC D Oscillator morphing", "Oscillator morphing", { 0, 100, 0, 1 }, value (0), kFloat, 39, kListener },
    /*  72 */ { QUOX_FIELD (m_fSpread_OscD), "OSC D Stereo spread within bank oscillators", "Stereo spread within bank oscillators", { 0, 100, 0, 1 }, value (0), kFloat, 36, 0 },
    /*  73 */ { QUOX_FIELD (m_iNumOscs_OscD), "OSC D Number of bank oscillators", "Number of bank oscillators", { 1, 24, 1, 1 }, value (1), kInt, 0, kDiscrete | kListener },
    /*  74 */ { QUOX_FIELD (m_iOscOct_OscD), "OSC D Bank oscillators octave", "Bank oscillators octave", { -4, 4, 1, 1 }, value (0), kInt, 0, kDiscrete | kListener },
    /*  75 */ { QUOX_FIELD (m_fOscPan_OscD), "OSC D Stereo panning of oscillator", "Stereo panning of oscillator", { -100, 100, 0, 1 }, value (0), kFloat, 33, 0 },
    /*  76 */ { QUOX_FIELD (m_fOscPhase_OscD), "OSC D Phase of oscillator", "Phase of oscillator", { 0, 100, 0, 1 }, value (0), kFloat, 37, 0 },
    /*  77 */ { QUOX_FIELD (m_bExciterOnOff_OscD), "OSC D Exciter adds random detune by may +- 0.25hz per oscillator and played note", "Exciter adds random detune by may +- 0.25hz per oscillator and played note", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  78 */ { QUOX_FIELD (m_bOscInverterOnOff_OscD), "OSC D Invert all voices not in the center", "Invert all voices not in the center", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  79 */ { QUOX_FIELD (m_bOscRetrigOnOff_OscD), "OSC D Random phase offeset for each oscillator for each new note or sync at beginning of phase", "Random phase offeset for each oscillator for each new note or sync at beginning of phase", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /*  80 */ { QUOX_FIELD (m_uVCAEnv_OscD), "OSC D Envelope used as VCA envelope", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
};
// With banks A to D counted as b = 0 to 3 and rows within a bank as k = 0 to 16, a row's number is
// 13 + 17b + k. Bank C gain has b = 2 and k = 4, which gives 51, at array index 38. The number
// before the flags rises by 8 per bank: gain has 8, 16, 24 and 32, and from there panning, cents,
// detune, spread, phase, wavetable position and morphing add 1 to 7. That order is not the row
// order. The banks differ in one default: A is switched on, while B, C and D start off.
const Table oscillatorBanks { oscillatorBankRows, (int) std::size (oscillatorBankRows) };

// initCompatibilityParameters4 1-8: the four effect choices, then the four values.
const Row wavetableEffectRows[] = {
    /*   1 */ { QUOX_FIELD (m_uWTFX_OscA), "OSC A Wavetable effect", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<WavetableEffectNames>, 0, kDiscrete },
    /*   2 */ { QUOX_FIELD (m_uWTFX_OscB), "OSC B Wavetable effect", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<WavetableEffectNames>, 0, kDiscrete },
    /*   3 */ { QUOX_FIELD (m_uWTFX_OscC), "OSC C Wavetable effect", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<WavetableEffectNames>, 0, kDiscrete },
    /*   4 */ { QUOX_FIELD (m_uWTFX_OscD), "OSC D Wavetable effect", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<WavetableEffectNames>, 0, kDiscrete },
    /*   5 */ { QUOX_FIELD (m_fWTFXVal_OscA), "OSC A Wavetable effect parameter value", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 199, 0 },
    /*   6 */ { QUOX_FIELD (m_fWTFXVal_OscB), "OSC B Wavetable effect parameter value", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 200, 0 },
    /*   7 */ { QUOX_FIELD (m_fWTFXVal_OscC), "OSC C Wavetable effect parameter value", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 201, 0 },
    /*   8 */ { QUOX_FIELD (m_fWTFXVal_OscD), "OSC D Wavetable effect parameter value", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 202, 0 },
};
// A bank's choice and value stand four rows apart: with b = 0 to 3 for A to D, the choice is row 1
// + b and the value row 5 + b, so bank C uses rows 3 and 7. Values have 199 + b before the flags,
// 201 for bank C, while the choices have 0 there and are marked kDiscrete. Every row starts at 0.
// These eight are the first part of their phase, and the sampler grain rows go on from 9, so
// adding a row here would shift the place of those three as well.
const Table wavetableEffects { wavetableEffectRows, (int) std::size (wavetableEffectRows) };
} // namespace quox::paramtable

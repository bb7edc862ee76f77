/*
 * Describes the noise oscillator and the sampler to the host as constant rows, split over two
 * tables by creating phase. The first table holds the noise rows followed by the main sampler
 * rows; the second adds three grain rows for the sampler that are numbered in a later-named
 * compatibility phase. Both sound sources follow the same pattern of a switch, two routings, gain,
 * panning and an envelope choice, and the sampler adds pitch, loop and grain settings. Code that
 * needs all sampler parameters has to take in both tables.
 */
#include "engine/parameters/QUOXParamTable.h"

// Noise oscillator and sampler.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 81-104.
const Row noiseAndSamplerRows[] = {
    /*  81 */ { QUOX_FIELD (m_bNoiseOnOff), "Noise On / off", "Switch noise oscillator on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /*  82 */ { QUOX_FIELD (m_uNoiseRouting1), "Noise Routing 1", kAsName, { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  83 */ { QUOX_FIELD (m_uNoiseRouting2), "Noise Routing 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  84 */ { QUOX_FIELD (m_uNoiseType), "Noise Type of generation", "Type", { 0, kLastEntry, 1, 1 }, value (0), kList<NoiseTypeNames>, 0, kDiscrete },
    /*  85 */ { QUOX_FIELD (m_fNoiseGain), "Noise Gain (100 full, >100 overdrive)", "Noise gain (100 full, >100 overdrive)", { 0, 200, 0.001f, 0.3f }, value (100), kFloat, 79, 0 },
    /*  86 */ { QUOX_FIELD (m_fNoisePan), "Noise Stereo panning", "Stereo panning of noise oscillator", { -100, 100, 0, 1 }, value (0), kFloat, 80, 0 },
    /*  87 */ { QUOX_FIELD (m_fNoiseResonance), "Noise Resonance", kAsName, { 0, 100, 0.0001f, 0.3f }, value (0), kFloat, 83, 0 },
    /*  88 */ { QUOX_FIELD (m_uVCAEnv_Noise), "Noise Envelope", "Envelope used as noise envelope", { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
    /*  89 */ { QUOX_FIELD (m_fNoiseLowCut), "Noise Low Frequency cutoff", "Noise oscillator low frequency cutoff", { 100, 18000, 0.001f, 0.3f }, value (100), kFloat, 81, 0 },
    /*  90 */ { QUOX_FIELD (m_fNoiseHighCut), "Noise High Frequency cutoff", "Noise oscillator high frequency cutoff", { 500, 18000, 0.001f, 1.3f }, value (18000), kFloat, 82, 0 },
    /*  91 */ { QUOX_FIELD (m_bSamplerOnOff), "Sampler On / off", "Switch sampler on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  92 */ { QUOX_FIELD (m_uSamplerRouting1), "Sampler Routing 1", kAsName, { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNames>, 0, kDiscrete },
    /*  93 */ { QUOX_FIELD (m_uSamplerRouting2), "Sampler Routing 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNames>, 0, kDiscrete },
    /*  94 */ { QUOX_FIELD (m_fSamplerGain), "Sampler Gain", kAsName, { 0, 200, 0.001f, 0.3f }, value (100), kFloat, 76, 0 },
    /*  95 */ { QUOX_FIELD (m_bSamplerKeytrack), "Sampler Key tracking on / off", kAsName, { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete | kListener },
    /*  96 */ { QUOX_FIELD (m_uSamplerRootKey), "Sampler Root key", kAsName, { 0, 127, 1, 1 }, entry ("c3"), kList<NoteNames>, 0, kDiscrete | kListener },
    /*  97 */ { QUOX_FIELD (m_fSamplerCents), "Sampler Cents (+/- 1 octave and half tones)", kAsName, { -2400, 2400, 0, 1 }, value (0), kFloat, 75, kListener },
    /*  98 */ { QUOX_FIELD (m_bSamplerLoop), "Sampler Loop on / off", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /*  99 */ { QUOX_FIELD (m_bSamplerLoopOnly), "Sampler Loop only without start", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /* 100 */ { QUOX_FIELD (m_bSamplerLoopPingpong), "Sampler Loop pingpong mode", kAsName, { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete },
    /* 101 */ { QUOX_FIELD (m_fSamplerLoopRange), "Sampler Loop range", kAsName, { 1, 100, 0, 1 }, value (100), kFloat, 78, 0 },
    /* 102 */ { QUOX_FIELD (m_bSamplerPoly), "Sampler Polyphonic or monophonic mode", "Play sample in polyphonic or monophonic mode", { 0, 1, 1, 1 }, value (1), kSwitch, 0, kDiscrete },
    /* 103 */ { QUOX_FIELD (m_fSamplerPan), "Sampler Stereo panning", "Stereo panning of sampler", { -100, 100, 0, 1 }, value (0), kFloat, 77, 0 },
    /* 104 */ { QUOX_FIELD (m_uVCAEnv_Sampler), "Sampler Envelope", "Envelope used as sampler envelope", { 0, kLastEntry, 1, 1 }, value (0), kList<MSEGNames>, 0, kDiscrete },
};
// Rows 81 to 90 are noise and 91 to 104 sampler, so the sampler starts at array index 10. The
// number before the flags can't be worked out from the place of a row: sampler cents, gain,
// panning and loop range have 75 to 78, while the noise rows, though listed first, have 79 to 83,
// with resonance at 83 ahead of the low cutoff at 81. A new row therefore needs its own number,
// not the next one in sequence. Routing 1 and the root key give their default as list text,
// "FXBus1" and "c3", so renaming those entries affects these rows too.
const Table noiseAndSampler { noiseAndSamplerRows, (int) std::size (noiseAndSamplerRows) };

// initCompatibilityParameters4 9-11.
const Row samplerGrainRows[] = {
    /*   9 */ { QUOX_FIELD (m_fSamplerGrainInteronset), "Sampler Grain inter-onset (ms)", kAsName, { 1, 101, 1e-05f, 0.99f }, value (1), kInverted, 203, 0 },
    /*  10 */ { QUOX_FIELD (m_fSamplerGrainRandom), "Sampler grain inter-onset and detune random", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 204, 0 },
    /*  11 */ { QUOX_FIELD (m_fSamplerGrainShape), "Sampler Grain shape", kAsName, { 0, 100, 0, 1 }, value (0), kFloat, 205, 0 },
};
// Numbering starts at 9 because entries 1 to 8 of the same phase are the wavetable effect rows of
// the oscillator banks; those eight have to be created before these three for the numbers to hold.
// The numbers before the flags carry on in the same way, 203 to 205 after 199 to 202. The
// inter-onset row differs from its neighbours: it is kInverted instead of kFloat, and its bounds
// are 1 and 101, with the default of 1 at the lower end. Random and shape run from 0 to 100 and
// start at 0.
const Table samplerGrains { samplerGrainRows, (int) std::size (samplerGrainRows) };
} // namespace quox::paramtable

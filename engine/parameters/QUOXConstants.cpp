/*
 * Holds the texts of the choice parameters, where the position of an entry is the number that
 * stands for it. The list converters go both ways: a value is rounded to the nearest index and
 * read from the list, and a text is searched for as a whole entry, ignoring case. An index outside
 * the list gives an empty text, and a text that is not found gives -1. The header must be included
 * here, because its extern declarations give these const arrays external linkage; without them
 * each would be private to this unit and other units would fail to link.
 */
#include "engine/parameters/QUOXConstants.h"

// The tables below are part of the patch format: entries are stored by text, and several lists
// repeat "---" on purpose (lookups take the first match).

const juce::StringArray ModMatrixDestinationNames {
    "---", "Pitch", "VoiceGain", "LFO1Frequency",
    "LFO2Frequency", "LFO3Frequency", "LFO4Frequency", "LFO5Frequency",
    "OscAGain", "OscAPan", "OscACents", "OscADetune",
    "OscASpread", "OscAPhase", "OscAWTPos", "OscAMorph",
    "OscBGain", "OscBPan", "OscBCents", "OscBDetune",
    "OscBSpread", "OscBPhase", "OscBWTPos", "OscBMorph",
    "OscCGain", "OscCPan", "OscCCents", "OscCDetune",
    "OscCSpread", "OscCPhase", "OscCWTPos", "OscCMorph",
    "OscDGain", "OscDPan", "OscDCents", "OscDDetune",
    "OscDSpread", "OscDPhase", "OscDWTPos", "OscDMorph",
    "MSEG1Attack", "MSEG1Decay", "MSEG1Sustain", "MSEG1Release",
    "MSEG2Attack", "MSEG2Decay", "MSEG2Sustain", "MSEG2Release",
    "MSEG3Attack", "MSEG3Decay", "MSEG3Sustain", "MSEG3Release",
    "MSEG4Attack", "MSEG4Decay", "MSEG4Sustain", "MSEG4Release",
    "MSEG5Attack", "MSEG5Decay", "MSEG5Sustain", "MSEG5Release",
    "MSEG1AttackSteps", "MSEG1DecaySteps", "MSEG1ReleaseSteps", "MSEG2AttackSteps",
    "MSEG2DecaySteps", "MSEG2ReleaseSteps", "MSEG3AttackSteps", "MSEG3DecaySteps",
    "MSEG3ReleaseSteps", "MSEG4AttackSteps", "MSEG4DecaySteps", "MSEG4ReleaseSteps",
    "MSEG5AttackSteps", "MSEG5DecaySteps", "MSEG5ReleaseSteps", "SamplerPitch",
    "SamplerGain", "SamplerPan", "SamplerLoopRange", "NoiseGain",
    "NoisePan", "NoiseLowCut", "NoiseHighCut", "NoiseResonance",
    "Filter1Mixin", "Filter1Drive", "Filter1Cutoff", "Filter1Resonance",
    "Filter1EnvMod", "Filter1Scale", "Filter1Gain", "Filter2Mixin",
    "Filter2Drive", "Filter2Cutoff", "Filter2Resonance", "Filter2EnvMod",
    "Filter2Scale", "Filter2Gain", "Filter3Mixin", "Filter3Drive",
    "Filter3Cutoff", "Filter3Resonance", "Filter3EnvMod", "Filter3Scale",
    "Filter3Gain", "ArpSpeed", "EQGain", "ChorusDryWet",
    "ChorusFrequency", "ChorusDepth", "ChorusGain", "PhaserDryWet",
    "PhaserWidth", "PhaserFeedback", "PhaserLFOFrequency", "PhaserGain",
    "FlangerDryWet", "FlangerDelay", "FlangerWidth", "FlangerFeedback",
    "FlangerLFOFrequency", "FlangerGain", "AtomizerDryWet", "AtomizerLowCut",
    "AtomizerHighCut", "AtomizerHarmonics", "AtomizerEmphasis", "AtomizerDephase",
    "AtomizerLFOFrequency", "AtomizerGain", "DistortionDryWet", "DistortionPreGain",
    "DistortionLowCut", "DistortionDrive", "DistortionFuzz", "DistortionGain",
    "BitcrushDryWet", "BitcrushLowCut", "BitcrushBitdepth", "BitcrushBitrate",
    "BitcrushJitter", "BitcrushGain", "CombDryWet", "CombFrequency",
    "CombLevel", "CombDrive", "CombGain", "FormantFilterDryWet",
    "FormantFilterFirstVowel", "FormantFilterSecondVowel", "FormantFilterMixVowels", "FormantFilterGain",
    "CompressorHighFreq", "CompressorLowFreq", "CompressorLowGain", "CompressorMidGain",
    "CompressorHighGain", "CompressorThresholdHighBand", "CompressorRatioHighBand", "CompressorThresholdMidBand",
    "CompressorRatioMidBand", "CompressorThresholdLowBand", "CompressorRatioLowBand", "LimiterDryWet",
    "LimiterThreshold", "LimiterRatio", "LimiterGain", "DelayDryWet",
    "DelayLowCut", "DelayHighCut", "DelayFeedback", "DelayGain",
    "ReverbDryWet", "ReverbLowcut", "ReverbHighcut", "ReverbPredelay",
    "ReverbSize", "ReverbFeedback", "ReverbDamping", "ReverbGain",
    "Fxbus1MonoFrequency", "Fxbus2MonoFrequency", "Fxbus3MonoFrequency", "ModMatrixValue1",
    "ModMatrixValue2", "ModMatrixValue3", "ModMatrixValue4", "ModMatrixValue5",
    "ModMatrixValue6", "ModMatrixValue7", "ModMatrixValue8", "ModMatrixValue9",
    "ModMatrixValue10", "ModMatrixValue11", "ModMatrixValue12", "ModMatrixValue13",
    "ModMatrixValue14", "ModMatrixValue15", "ModMatrixValue16", "OscAWTFXVal",
    "OscBWTFXVal", "OscCWTFXVal", "OscDWTFXVal", "SamplerGrainInteronset",
    "SamplerGrainRandom", "SamplerGrainShape", "WaveshaperDryWet", "WaveshaperPreGain",
    "WaveshaperLowCut", "WaveshaperHighCut", "WaveshaperDrive", "WaveshaperGain",
};

// The five LFOs take indices 9 to 13 and the step sequencers 14 to 16, so a stored 14 reads as
// "StepSeq1". An entry inserted before these would make the same number select a different source.
const juce::StringArray ModMatrixSourceNames {
    "---", "Velocity", "AfterTouch", "ModWheel",
    "MSEG1Env", "MSEG2Env", "MSEG3Env", "MSEG4Env",
    "MSEG5Env", "LFO1", "LFO2", "LFO3",
    "LFO4", "LFO5", "StepSeq1", "StepSeq2",
    "StepSeq3", "CustomModulator1", "CustomModulator2", "CustomModulator3",
    "CustomModulator4", "KeyTrack", "InputWave", "InputEnvelope",
    "RandomDriftSlow", "RandomDriftFast", "MPETimbreMinMax", "MPETimbreMax",
    "MPETimbreMin",
};

// Indices run from 0 to 6. A value of 1.5 rounds up to 2, "Triangle", while 6.5 rounds to 7 and
// yields an empty text.
const juce::StringArray LFOWaveNames {
    "Sine", "Saw", "Triangle", "Pulse", "Noise", "Sawsine", "Sample&Hold",
};

// This is the full numbering, 0 for no target up to 7 for "Master", which the three filter lists
// below keep.
const juce::StringArray RoutingNames {
    "---", "Filter1", "Filter2", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master",
};

// Slot 1 is blanked rather than removed, so a filter cannot pick itself and index 2 still means
// "Filter2". The blank does not survive a trip through text: index 1 shows "---", which reads back
// as 0.
const juce::StringArray RoutingNamesFilter1 {
    "---", "---", "Filter2", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master",
};

// Blanking slots 1 and 2 leaves only a later filter, a bus or the master as target, so filter
// routes cannot form a loop.
const juce::StringArray RoutingNamesFilter2 {
    "---", "---", "---", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master",
};

// No filter is left as a target here; the first usable index is 4, "FXBus1", as in the lists
// above.
const juce::StringArray RoutingNamesFilter3 {
    "---", "---", "---", "---", "FXBus1", "FXBus2", "FXBus3", "Master",
};

// This list has its own numbering: "Master" is 3 here but 7 in the filter lists, so an index must
// not be carried from one kind to the other.
const juce::StringArray RoutingNamesFXBus {
    "---", "FXBus2", "FXBus3", "Master",
};

// Index 0, "Poly", is the default of m_uARPMode.
const juce::StringArray ArpModeNames {
    "Poly", "Up", "Down", "UpDown",
};

// Hosts commonly keep automation as a 0 to 1 position, so even appending an entry shifts it: "1"
// lies at 10 / 18, and with a twentieth entry that position becomes 10.56, which rounds to 11,
// "3/2".
const juce::StringArray TimeBeatsNames {
    "1/256", "1/128", "1/64", "1/32", "1/16", "1/9", "1/8", "1/4", "1/3", "1/2",
    "1", "3/2", "2", "3", "4", "8", "16", "32", "64",
};

const juce::StringArray NoiseTypeNames {
    "White", "Pink", "Brown",
};

// Counts from 0 with no empty choice, so "MSEG3" is index 2.
const juce::StringArray MSEGNames {
    "MSEG1", "MSEG2", "MSEG3", "MSEG4", "MSEG5",
};

// The extra first entry moves each envelope up by one, making "MSEG3" index 3. The empty choice
// has two dashes, so the "---" of other lists is not found here and gives -1.
const juce::StringArray MSEGNamesWithNone {
    "--", "MSEG1", "MSEG2", "MSEG3", "MSEG4", "MSEG5",
};

// Families sit in blocks: DQF 0 to 16, BQF 17 to 40, LDF 41 to 48, SVF 49 to 57, then four single
// types. Within BQF the same eight shapes repeat for 6, 12 and 18, so "BQF LPF 6" at 17 has its 12
// version at 25. The DQF "SINE WS" entries have no such fixed offset, since not every plain type
// has one.
const juce::StringArray FilterTypeNames {
    "DQF LPF 12", "DQF LPF 24", "DQF BRF 12", "DQF BPF 12",
    "DQF HPF 12", "DQF LDF 6", "DQF LDF 12", "DQF LDF 18",
    "DQF LDF 24", "DQF COMB", "DQF LPF 12 SINE WS", "DQF LPF 24 SINE WS",
    "DQF BRF 12 SINE WS", "DQF BPF 12 SINE WS", "DQF HPF 12 SINE WS", "DQF LDF 12 SINE WS",
    "DQF COMB SINE WS", "BQF LPF 6", "BQF HPF 6", "BQF BPF 6",
    "BQF ALLPASS 6", "BQF LOWSHELF 6", "BQF HIGHSHELF 6", "BQF NOTCH 6",
    "BQF PEAK 6", "BQF LPF 12", "BQF HPF 12", "BQF BPF 12",
    "BQF ALLPASS 12", "BQF LOWSHELF 12", "BQF HIGHSHELF 12", "BQF NOTCH 12",
    "BQF PEAK 12", "BQF LPF 18", "BQF HPF 18", "BQF BPF 18",
    "BQF ALLPASS 18", "BQF LOWSHELF 18", "BQF HIGHSHELF 18", "BQF NOTCH 18",
    "BQF PEAK 18", "LDF LPF 12", "LDF HPF 12", "LDF LPF 24",
    "LDF HPF 24", "LDF LPF 36", "LDF HPF 36", "LDF LPF 48",
    "LDF HPF 48", "SVF LPF 12", "SVF HPF 12", "SVF BPF 12",
    "SVF LPF 24", "SVF HPF 24", "SVF BPF 24", "SVF LPF 36",
    "SVF HPF 36", "SVF BPF 36", "COMB FILTER", "SCREAMFILTER",
    "KRG HPF 12", "KRG HPFSAT 12",
};

// Unlike the switch converter, the list converter does not take "1" as a text for index 1; it
// returns -1.
const juce::StringArray PolarityNames {
    "Unipolar", "Bipolar",
};

// The index is not the voice number in the text: 2 stands for "Poly16".
const juce::StringArray PolyModeNames {
    "Mono", "Poly4", "Poly16",
};

// The index is the MIDI note number, twelve to a row, so it equals 12 * (octave + 2) + semitone:
// "c3" is 60 and the last entry, "g8", is 127. The seventh note is spelled "b/h" and must be given
// whole, as "b3" alone is not found.
const juce::StringArray NoteNames {
    "c-2", "c#-2", "d-2", "d#-2", "e-2", "f-2", "f#-2", "g-2", "g#-2", "a-2", "a#-2", "b/h-2",
    "c-1", "c#-1", "d-1", "d#-1", "e-1", "f-1", "f#-1", "g-1", "g#-1", "a-1", "a#-1", "b/h-1",
    "c0", "c#0", "d0", "d#0", "e0", "f0", "f#0", "g0", "g#0", "a0", "a#0", "b/h0",
    "c1", "c#1", "d1", "d#1", "e1", "f1", "f#1", "g1", "g#1", "a1", "a#1", "b/h1",
    "c2", "c#2", "d2", "d#2", "e2", "f2", "f#2", "g2", "g#2", "a2", "a#2", "b/h2",
    "c3", "c#3", "d3", "d#3", "e3", "f3", "f#3", "g3", "g#3", "a3", "a#3", "b/h3",
    "c4", "c#4", "d4", "d#4", "e4", "f4", "f#4", "g4", "g#4", "a4", "a#4", "b/h4",
    "c5", "c#5", "d5", "d#5", "e5", "f5", "f#5", "g5", "g#5", "a5", "a#5", "b/h5",
    "c6", "c#6", "d6", "d#6", "e6", "f6", "f#6", "g6", "g#6", "a6", "a#6", "b/h6",
    "c7", "c#7", "d7", "d#7", "e7", "f7", "f#7", "g7", "g#7", "a7", "a#7", "b/h7",
    "c8", "c#8", "d8", "d#8", "e8", "f8", "f#8", "g8",
};

// HardSync, FM, Breed, Brew and Sincify each fill three places in the order plain, Wndw, Mix, so
// "FM" is 12, "FM/Wndw" 13 and "FM/Mix" 14. "FM-from-Next" stands apart at 29.
const juce::StringArray WavetableEffectNames {
    "---", "Bend+", "Bend-", "Bend-/+", "Bloat+",
    "Bloat-", "Bloat-/+", "Dist", "HardSync", "HardSync/Wndw",
    "HardSync/Mix", "PWM", "FM", "FM/Wndw", "FM/Mix",
    "Flip", "Mirror", "Breed", "Breed/Wndw", "Breed/Mix",
    "Brew", "Brew/Wndw", "Brew/Mix", "Sincify", "Sincify/Wndw",
    "Sincify/Mix", "Crush", "Smooth", "Window", "FM-from-Next",
};

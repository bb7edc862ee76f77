// The parameter tables of the fourteen effects, one row per parameter in creation order. Ids and
// names are the bus-1 forms (the creator adds "_bus2"/"_bus3" and "FXBUS n "); the texts are the
// system's own, misspellings included, because hosts and patch files know the parameters by them.
//
// Row: field, id, name, label, { start, end, interval, skew }, default, local index, modulation
// destination, converter pair, flags. Every effect parameter is automatable and not meta.

#include "engine/effects/CQUOXAtomizer.h"
#include "engine/effects/CQUOXBitcrush.h"
#include "engine/effects/CQUOXChorus.h"
#include "engine/effects/CQUOXCombFilterEffect.h"
#include "engine/effects/CQUOXCompressorExpander.h"
#include "engine/effects/CQUOXDistortion.h"
#include "engine/effects/CQUOXEq.h"
#include "engine/effects/CQUOXFlanger.h"
#include "engine/effects/CQUOXFormantFilter.h"
#include "engine/effects/CQUOXMultibandCompressor.h"
#include "engine/effects/CQUOXPhaser.h"
#include "engine/effects/CQUOXReverb.h"
#include "engine/effects/CQUOXStereoDelay.h"
#include "engine/effects/CQUOXWaveshaper.h"
#include "engine/effects/QUOXEffectConverters.h"
#include "engine/parameters/QUOXConstants.h"
#include "engine/parameters/QUOXParamConverters.h"

namespace
{
// Used by the on/off rows and the tempo sync rows, all of them over kSwitchRange. In each pair the
// first function writes the text for a value and the second reads a value back from text, so the
// two must agree on the wording. The range does not decide the converter: the limiter mode, reverb
// mode and waveshaper EQ rows also run over kSwitchRange but show texts from their own lists.
constexpr QUOXConverterPair kSwitch { paramValueToTextSwitch, paramTextToValueSwitch };
// Writes the bare number whatever the row measures: percentages, EQ bands, cut frequencies, and
// also the delay time and the reverb predelay although both are in milliseconds. Its reader is the
// second half of the hertz, decibel, millisecond and ratio pairs below too, so a change in how it
// reads a number reaches those rows as well.
constexpr QUOXConverterPair kNumber { paramValueToTextFloat, paramTextToValueFloat };
// The value is an index into the list, not a length in beats. Only the addresses of the two
// functions are taken here; the list itself is read when a converter runs, which is why this pair
// can be constexpr although the list is not available while the tables are initialised. The
// chorus, phaser, flanger, atomizer and delay rows use it, each with default 10, the eleventh
// entry.
constexpr QUOXConverterPair kTimeBeats { paramValueToTextList<TimeBeatsNames>, paramTextToValueList<TimeBeatsNames> };
// Serves the phaser, flanger and atomizer, whose default 0 is the first entry of the list. All
// three rows must keep using kLFOWaveRange with this pair, because the range is what limits the
// value to indices the list has.
constexpr QUOXConverterPair kLFOWave { paramValueToTextList<LFOWaveNames>, paramTextToValueList<LFOWaveNames> };

// Only the two crossover rows of the multiband compressor show the unit; the other frequency rows
// use kNumber. The default 1500 is written as "1500 Hz" and read back as 1500. The reader does not
// scale by the unit, so "1.5 kHz" would be read as 1.5 and not as 1500.
constexpr QUOXConverterPair kHertz { paramValueToTextHertz, paramTextToValueFloat };
// Used for the thresholds and band gains of the multiband compressor and for the limiter's
// threshold and makeup gain. The comb filter's drive is named in dB as well but goes through
// kNumber and shows no unit. Since the unit is dropped on reading, a text typed without it gives
// the same value: "-24" and "-24 dB" are both -24.
constexpr QUOXConverterPair kDecibels { paramValueToTextDecibels, paramTextToValueFloat };
// Used for the attack and release rows of the multiband compressor and the limiter, the limiter's
// default release giving "300 ms". As the unit is ignored on the way back, a text in seconds is
// not converted: "0.3 s" would be read as 0.3 milliseconds.
constexpr QUOXConverterPair kMilliseconds { paramValueToTextMilliseconds, paramTextToValueFloat };
// Used for the three band ratios of the multiband compressor; the low band's default 40 is written
// as "40 :1". The number stands before the colon, so the plain number reader is enough and the
// ":1" after it is ignored. The limiter's ratio puts the colon first and therefore needs the next
// pair instead.
constexpr QUOXConverterPair kRatio { paramValueToTextRatio, paramTextToValueFloat };
// Only the limiter's ratio row uses this pair. Its text starts with the colon, which the plain
// number reader would meet before the first digit, so the pair has a reader that drops it: ":50"
// loses its colon and "50" is read as 50. A text in the other ratio form, "50 :1", also gives 50,
// because only a leading colon is removed and the rest is left to the number reader.
constexpr QUOXConverterPair kColonRatio { paramValueToTextColonRatio, paramTextToValueColonRatio };

// Value 0 is "Limiter", the default, and 1 is "Noise gate". Both halves must name the same list: a
// pair built over two different lists would still compile, since the function types are equal, but
// a written text would no longer read back to its own index. Reading ignores case, so "noise gate"
// gives 1. A text found in no entry gives -1, which lies below the row's range, so whoever calls
// the reader must expect it.
constexpr QUOXConverterPair kLimiterMode { paramValueToTextOwnList<LimiterModeNames>, paramTextToValueOwnList<LimiterModeNames> };
// Value 0 is "Room" and 1 is "Plate"; the row's default of 1 therefore starts the reverb in
// "Plate". The value is the position in the list, so putting an entry in front or swapping the two
// would change what a stored 0 or 1 and this default mean, while renaming one would make texts
// already written into patches read as -1.
constexpr QUOXConverterPair kReverbMode { paramValueToTextOwnList<ReverbModeNames>, paramTextToValueOwnList<ReverbModeNames> };
// Three entries over a row range of 0 to 2, with "PingPong" as the default. The value is truncated
// and not rounded: 1.7 shows "Cross", 2 shows "Straight", and 3 is past the end and gives an empty
// text. A fourth mode needs the row's range end raised to 3 together with the list.
constexpr QUOXConverterPair kDelayMode { paramValueToTextOwnList<DelayModeNames>, paramTextToValueOwnList<DelayModeNames> };
// Shared by both vowel rows, so they offer the same five entries over 0 to 4 and both start at 0,
// "A". These rows are flagged continuous and have modulation destinations; should a value between
// two entries arrive here, the text is that of the lower one, as 2.9 truncates to 2 and shows "I".
constexpr QUOXConverterPair kFormantVowel { paramValueToTextOwnList<FormantVowelNames>, paramTextToValueOwnList<FormantVowelNames> };
// Four entries, from "HardClip" at 0, the default, to "Tanh" at 3. The row writes its range end of
// 3 by hand, so it has to follow whenever the list grows or shrinks: with the end too high the top
// values would show an empty text, with the end too low the last entries could not be chosen.
constexpr QUOXConverterPair kWaveshaperType { paramValueToTextOwnList<WaveshaperTypeNames>, paramTextToValueOwnList<WaveshaperTypeNames> };
// Value 0 is "Pre", the default, and 1 is "Post". The row borrows kSwitchRange because two entries
// need just the indices 0 and 1; a third entry would need a range of its own, as widening the
// shared one would also widen the on/off and sync rows.
constexpr QUOXConverterPair kWaveshaperEqPosition { paramValueToTextOwnList<WaveshaperEqPositionNames>,
                                                    paramTextToValueOwnList<WaveshaperEqPositionNames> };

// The three flag sets most rows use.
constexpr unsigned kOnOff = kDiscrete | kOnOffSwitch | kListener;
// For stepped rows that are not the effect's own on/off switch: the sync switches, the beat lists,
// the delay and reverb modes and the bitcrush bit rate. A sync row has two values as well but must
// not carry kOnOffSwitch, which in these tables marks the single row with local index 0 that turns
// the effect on. The limiter mode uses plain kDiscrete because it has no listener.
constexpr unsigned kDiscreteListener = kDiscrete | kListener;
// The usual set for knobs, and also the one on the LFO waves, the waveshaper type and the
// waveshaper EQ position. For those choices the whole-number steps come only from the interval of
// 1 in their range, so that interval must stay when such a row is edited. Rows whose value the
// signal path fetches by itself, such as the compressor's attack and release, use plain
// kContinuous instead.
constexpr unsigned kContinuousListener = kContinuous | kListener;

// Shared ranges. The list ranges end at their list's size minus one (TimeBeatsNames 19 entries,
// LFOWaveNames 7); the lists cannot be read while these tables are initialised, so the ends are
// written out and a test holds them to the lists.
constexpr QUOXParameterRange kSwitchRange { 0.0f, 1.0f, 1.0f, 1.0f };
// The numbers are start, end, interval and skew. Indices 0 to 18 cover the 19 entries, and the
// interval of 1 keeps to whole ones. A longer list changes more than the end: with a linear scale,
// index 10 lies at 10/18, about 0.556 of the range, but at 10/19, about 0.526, once the end is 19.
// A setting kept as a fraction of the range would then point to another entry.
constexpr QUOXParameterRange kTimeBeatsRange { 0.0f, 18.0f, 1.0f, 1.0f };
// Indices 0 to 6 for the seven waves. The three rows that use it are flagged continuous, so the
// interval of 1 is the one thing here that says the value moves in whole steps; with 0 in its
// place a value could stop between two waves.
constexpr QUOXParameterRange kLFOWaveRange { 0.0f, 6.0f, 1.0f, 1.0f };
// Values stay in percent and are scaled where they are used, so a default is written as 10 and not
// 0.1. The reverb damping shows the path: its default of 10 gives the plate network a factor of 1
// - 0.01 * 10 = 0.9, the same value that field A of PlateReverbCore starts with. The interval of 0
// sets no step, and the skew of 1 keeps the scale linear.
constexpr QUOXParameterRange kPercent { 0.0f, 100.0f, 0.0f, 1.0f };
// For the output gains given in percent and the pre-gains of the distortion and the waveshaper.
// Every row that uses it has a default of 100, which is the middle of the linear scale, so there
// is as much travel below the default as above it. The compressor's band gains and the limiter's
// makeup gain are in decibels and have their own ranges.
constexpr QUOXParameterRange kGainPercent { 0.0f, 200.0f, 0.0f, 1.0f };
// Shared by low cuts and high cuts. The skew below 1 gives the low frequencies more of the travel:
// by JUCE's skew rule the middle of the control is 50 + 17950 * 0.5^(1/0.3), about 1831 Hz, where
// a linear scale would have 9025 Hz. Changing any of the four numbers moves that mapping for the
// distortion, delay, reverb and waveshaper at once. The bitcrush low cut starts at 5 Hz and so has
// its own range.
constexpr QUOXParameterRange kCutFrequency { 50.0f, 18000.0f, 0.001f, 0.3f };
} // namespace

// Effect 0.
const std::array<QUOXEffectParameterRow<CQUOXEq>, 10> CQUOXEq::kInitParameters { {
    { &CQUOXEq::m_bEQOnOff, "m_bEQOnOff", "EQ on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXEq::m_fEQ1, "m_fEQ1", "EQ low shelf", "Low", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 1, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ2, "m_fEQ2", "EQ notch at +/- 250hz", "250hz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 2, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ3, "m_fEQ3", "EQ notch at +/- 500hz", "500hz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 3, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ4, "m_fEQ4", "EQ notch at +/- 1kHz", "1kHz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 4, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ5, "m_fEQ5", "EQ notch at +/- 2kHz", "2kHz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 5, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ6, "m_fEQ6", "EQ notch at +/- 4kHz", "4kHz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 6, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ7, "m_fEQ7", "EQ notch at +/- 8kHz", "8kHz", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 7, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQ8, "m_fEQ8", "EQ high shelf", "High", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 8, 0, kNumber, kContinuousListener },
    { &CQUOXEq::m_fEQGain, "m_fEQGain", "EQ output gain", "Gain", kGainPercent, 100.0f, 9, 106, kNumber, kContinuousListener },
} };

// Effect 1.
const std::array<QUOXEffectParameterRow<CQUOXChorus>, 7> CQUOXChorus::kInitParameters { {
    { &CQUOXChorus::m_bChorusOnOff, "m_bChorusOnOff", "Chrorus effect on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXChorus::m_fChorusDryWet, "m_fChorusDryWet", "Chorus dry / wet (no effect - full effect)", "DryWet", kPercent, 100.0f, 1, 107, kNumber, kContinuousListener },
    { &CQUOXChorus::m_fChorusDepth, "m_fChorusDepth", "Chorus depth", "Depth", kPercent, 100.0f, 2, 109, kNumber, kContinuousListener },
    { &CQUOXChorus::m_bChorusSynch, "m_bChorusSynch", "Chorus sync to DAW", "Sync", kSwitchRange, 0.0f, 3, 0, kSwitch, kDiscreteListener },
    { &CQUOXChorus::m_uChorusTimeBeats, "m_uChorusTimeBeats", "Chorus time in beats when synced to DAW", "DAW", kTimeBeatsRange, 10.0f, 4, 0, kTimeBeats, kDiscreteListener },
    { &CQUOXChorus::m_fChorusRate_hz, "m_fChorusRate_hz",
      "Chorus frequency in hz (is spread amog the 6 chorus oscillators - left, mid, right in stereo)", "Frequency",
      { 0.0f, 10.0f, 0.0001f, 0.3f }, 0.1f, 5, 108, kNumber, kContinuousListener },
    { &CQUOXChorus::m_fChorusGain, "m_fChorusGain", "Chorus output gain", "Gain", kGainPercent, 100.0f, 6, 110, kNumber, kContinuousListener },
} };

// Effect 2. The LFO wave is a choice but not flagged discrete.
const std::array<QUOXEffectParameterRow<CQUOXPhaser>, 10> CQUOXPhaser::kInitParameters { {
    { &CQUOXPhaser::m_bPhaserOnOff, "m_bPhaserOnOff", "Phaser on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXPhaser::m_fPhaserDryWet, "m_fPhaserDryWet", "Phaser filter mix in (dry - wet)", "DryWet", kPercent, 100.0f, 1, 111, kNumber, kContinuousListener },
    { &CQUOXPhaser::m_fPhaserWidth, "m_fPhaserWidth", "Phaser width", "Width", { 50.0f, 3000.0f, 0.0f, 1.0f }, 1000.0f, 2, 112, kNumber, kContinuousListener },
    { &CQUOXPhaser::m_fPhaserFeedback, "m_fPhaserFeedback", "Phase feedback", "Feedback", { 0.0f, 0.9f, 0.0f, 1.0f }, 0.7f, 3, 113, kNumber, kContinuousListener },
    { &CQUOXPhaser::m_fPhaserMinFrequency, "m_fPhaserMinFrequency", "Phaser min. frequency (Hz)", "Minfreq", { 50.0f, 1000.0f, 0.0f, 1.0f }, 80.0f, 4, 0, kNumber, kContinuousListener },
    { &CQUOXPhaser::m_uPhaserLFOWave, "m_uPhaserLFOWave", "Phaser LFO waveform", "LFOWave", kLFOWaveRange, 0.0f, 5, 0, kLFOWave, kContinuousListener },
    { &CQUOXPhaser::m_bPhaserSynch, "m_bPhaserSynch", "Phaser sync to DAW", "Sync", kSwitchRange, 0.0f, 6, 0, kSwitch, kDiscreteListener },
    { &CQUOXPhaser::m_uPhaserTimeBeats, "m_uPhaserTimeBeats", "Phaser time in beats when synced to DAW", "DAW", kTimeBeatsRange, 10.0f, 7, 0, kTimeBeats, kDiscreteListener },
    { &CQUOXPhaser::m_fPhaserLFOFreq, "m_fPhaserLFOFreq", "Phaser LFO frequency (Hz)", "Frequency", { 0.0f, 2.0f, 0.0f, 1.0f }, 1.0f, 8, 114, kNumber, kContinuousListener },
    { &CQUOXPhaser::m_fPhaserGain, "m_fPhaserGain", "Phaser output gain", "Gain", kGainPercent, 100.0f, 9, 115, kNumber, kContinuousListener },
} };

// Effect 3. The LFO wave is a choice but not flagged discrete.
const std::array<QUOXEffectParameterRow<CQUOXFlanger>, 10> CQUOXFlanger::kInitParameters { {
    { &CQUOXFlanger::m_bFlangerOnOff, "m_bFlangerOnOff", "Flanger on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXFlanger::m_fFlangerDryWet, "m_fFlangerDryWet", "Flanger mix in (dry - wet)", "DryWet", kPercent, 100.0f, 1, 116, kNumber, kContinuousListener },
    { &CQUOXFlanger::m_fFlangerDelay, "m_fFlangerDelay", "Flanger delay (ms)", "Delay", { 1.0f, 20.0f, 0.0f, 1.0f }, 2.5f, 2, 117, kNumber, kContinuousListener },
    { &CQUOXFlanger::m_fFlangerWidth, "m_fFlangerWidth", "Flanger width", "Width", { 1.0f, 20.0f, 0.0f, 1.0f }, 10.0f, 3, 118, kNumber, kContinuousListener },
    { &CQUOXFlanger::m_fFlangerFeedback, "m_fFlangerFeedback", "Flanger feedback", "Feedback", { 0.0f, 0.5f, 0.0f, 1.0f }, 0.0f, 4, 119, kNumber, kContinuousListener },
    { &CQUOXFlanger::m_uFlangerLFOWave, "m_uFlangerLFOWave", "Flanger LFO waveform", "LFOWave", kLFOWaveRange, 0.0f, 5, 0, kLFOWave, kContinuousListener },
    { &CQUOXFlanger::m_bFlangerSynch, "m_bFlangerSynch", "Synch flanger to DAW", "Sync", kSwitchRange, 0.0f, 6, 0, kSwitch, kDiscreteListener },
    { &CQUOXFlanger::m_uFlangerTimeBeats, "m_uFlangerTimeBeats", "Flanger time in beats when synched to DAW", "DAW", kTimeBeatsRange, 10.0f, 7, 0, kTimeBeats, kDiscreteListener },
    { &CQUOXFlanger::m_fFlangerLFOFreq, "m_fFlangerLFOFreq", "Flanger LFO frequency (Hz)", "Frequency", { 0.05f, 2.0f, 0.0f, 1.0f }, 0.2f, 8, 120, kNumber, kContinuousListener },
    { &CQUOXFlanger::m_fFlangerGain, "m_fFlangerGain", "Flanger output gain", "Gain", kGainPercent, 100.0f, 9, 121, kNumber, kContinuousListener },
} };

// Effect 4. The LFO wave is a choice but not flagged discrete.
const std::array<QUOXEffectParameterRow<CQUOXAtomizer>, 12> CQUOXAtomizer::kInitParameters { {
    { &CQUOXAtomizer::m_bAtomizerOnOff, "m_bAtomizerOnOff", "Atomizer effect on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXAtomizer::m_fAtomizerDryWet, "m_fAtomizerDryWet", "Atomizer filter mix in (dry - wet)", "DryWet", kPercent, 100.0f, 1, 122, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerLowcut, "m_fAtomizerLowcut", "Atomizer lowcut", "Lowcut", kPercent, 0.0f, 2, 123, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerHighcut, "m_fAtomizerHighcut", "Atomizer highcut", "Hicut", kPercent, 100.0f, 3, 124, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerHarmonics, "m_fAtomizerHarmonics", "Atomizer harmonics", "Harmonics", kPercent, 0.0f, 4, 125, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerEmphasis, "m_fAtomizerEmphasis", "Atomizer emphasis", "Emphasis", kPercent, 0.0f, 5, 126, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerDephase, "m_fAtomizerDephase", "Atomizer dephase", "Dephase", kPercent, 0.0f, 6, 127, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_uAtomizerLFOWave, "m_uAtomizerLFOWave", "Atomizer LFO waveform", "LFOwave", kLFOWaveRange, 0.0f, 7, 0, kLFOWave, kContinuousListener },
    { &CQUOXAtomizer::m_bAtomizerSynch, "m_bAtomizerSynch", "Atomizer sync to DAW", "Sync", kSwitchRange, 0.0f, 8, 0, kSwitch, kDiscreteListener },
    { &CQUOXAtomizer::m_uAtomizerTimeBeats, "m_uAtomizerTimeBeats", "Atomizer time in beats when synced to DAW", "DAW", kTimeBeatsRange, 10.0f, 9, 0, kTimeBeats, kDiscreteListener },
    { &CQUOXAtomizer::m_fAtomizerLFOFreq, "m_fAtomizerLFOFreq", "Atomizer LFO frequency (Hz)", "Frequency", { 0.0f, 20.0f, 0.0f, 1.0f }, 1.0f, 10, 128, kNumber, kContinuousListener },
    { &CQUOXAtomizer::m_fAtomizerGain, "m_fAtomizerGain", "Atomizer output gain", "Gain", kGainPercent, 100.0f, 11, 129, kNumber, kContinuousListener },
} };

// Effect 5.
const std::array<QUOXEffectParameterRow<CQUOXDistortion>, 7> CQUOXDistortion::kInitParameters { {
    { &CQUOXDistortion::m_bDistortionOnOff, "m_bDistortionOnOff", "Distortion effect on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXDistortion::m_fDistDryWet, "m_fDistDryWet", "Distortion dry / wet (no effect - full effect)", "DryWet", kPercent, 10.0f, 1, 130, kNumber, kContinuousListener },
    { &CQUOXDistortion::m_fDistPreGain, "m_fDistPreGain", "Distortion pre-gain", "PreGain", kGainPercent, 100.0f, 2, 131, kNumber, kContinuousListener },
    { &CQUOXDistortion::m_fDistLowcut, "m_fDistLowcut", "Distortion lowcut frequency", "Lowcut", kCutFrequency, 50.0f, 3, 132, kNumber, kContinuousListener },
    { &CQUOXDistortion::m_fDistDrive, "m_fDistDrive", "Distortion drive (pre gain before waveshaping)", "Drive", kPercent, 30.0f, 4, 133, kNumber, kContinuousListener },
    { &CQUOXDistortion::m_fDistFuzz, "m_fDistFuzz", "Distortion fuzz level", "Fuzz", kPercent, 10.0f, 5, 134, kNumber, kContinuousListener },
    { &CQUOXDistortion::m_fDistGain, "m_fDistGain", "Distortion output gain", "Gain", kGainPercent, 100.0f, 6, 135, kNumber, kContinuousListener },
} };

// Effect 6. The bit rate is discrete; the output gain is only read by the signal path, so it has
// no listener.
const std::array<QUOXEffectParameterRow<CQUOXBitcrush>, 7> CQUOXBitcrush::kInitParameters { {
    { &CQUOXBitcrush::m_bBitcrushOnOff, "m_bBitcrushOnOff", "Bitcrush effect on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXBitcrush::m_fBitcrushDryWet, "m_fBitcrushDryWet", "Bitcrush dry / wet (no effect - full effect)", "DryWet", kPercent, 60.0f, 1, 136, kNumber, kContinuousListener },
    { &CQUOXBitcrush::m_fBitcrushLowcut, "m_fBitcrushLowcut", "Bitcrush lowcut frequency", "Lowcut", { 5.0f, 18000.0f, 0.001f, 0.3f }, 50.0f, 2, 137, kNumber, kContinuousListener },
    { &CQUOXBitcrush::m_fBitcrushBitdepth, "m_fBitcrushBitdepth", "Bitcrush bitdepth", "Bitdepth", { 2.6f, 32.0f, 0.001f, 0.3f }, 4.0f, 3, 138, kNumber, kContinuousListener },
    { &CQUOXBitcrush::m_fBitcrushBitrate, "m_fBitcrushBitrate", "Bitcrush bitrate", "Bitrate", { 0.0f, 100.0f, 1.0f, 3.8f }, 100.0f, 4, 139, kNumber, kDiscreteListener },
    { &CQUOXBitcrush::m_fBitcrushJitter, "m_fBitcrushJitter", "Bitcrush jitter", "Jitter", kPercent, 0.0f, 5, 140, kNumber, kContinuousListener },
    { &CQUOXBitcrush::m_fBitcrushGain, "m_fBitcrushGain", "Bitcrush output gain", "Gain", kGainPercent, 100.0f, 6, 141, kNumber, kContinuous },
} };

// Effect 7. The level's destination (144) is below the drive's (145) although the drive is made first.
const std::array<QUOXEffectParameterRow<CQUOXCombFilterEffect>, 6> CQUOXCombFilterEffect::kInitParameters { {
    { &CQUOXCombFilterEffect::m_bCombOnOff, "m_bCombOnOff", "Comb filter on / off (chain effect, not per vocie)", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXCombFilterEffect::m_fCombDryWet, "m_fCombDryWet", "Comb filter mix in (dry - wet)", "DryWet", kPercent, 100.0f, 1, 142, kNumber, kContinuousListener },
    { &CQUOXCombFilterEffect::m_fCombFrequOffset, "m_fCombFrequOffset", "Comb frequency (Hz)", "Frequency", { 40.0f, 18000.0f, 0.001f, 0.3f }, 440.0f, 2, 143, kNumber, kContinuousListener },
    { &CQUOXCombFilterEffect::m_fCombDrive, "m_fCombDrive", "Comb filter drive in dB - pre gain (0 - full, >0 overdrive)", "Drive", { -20.0f, 20.0f, 0.0f, 1.0f }, 0.0f, 3, 145, kNumber, kContinuousListener },
    { &CQUOXCombFilterEffect::m_fCombLevel, "m_fCombLevel", "Comb filter level", "Level", kPercent, 95.0f, 4, 144, kNumber, kContinuousListener },
    { &CQUOXCombFilterEffect::m_fCombGain, "m_fCombGain", "Comb filter output gain", "Gain", kGainPercent, 100.0f, 5, 146, kNumber, kContinuousListener },
} };

// Effect 8. The two vowels are choices over the vowel list, not flagged discrete and not listened
// to: the signal path reads them on every sample.
const std::array<QUOXEffectParameterRow<CQUOXFormantFilter>, 6> CQUOXFormantFilter::kInitParameters { {
    { &CQUOXFormantFilter::m_bFormantOnOff, "m_bFormantOnOff", "Formant filter on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXFormantFilter::m_fFormantDryWet, "m_fFormantDryWet", "Formant filter dry wet", "DryWet", kPercent, 100.0f, 1, 147, kNumber, kContinuousListener },
    { &CQUOXFormantFilter::m_fFormantVowelOne, "m_fFormantVowelOne", "Formant filter first formant vowel", "Vowel1", { 0.0f, 4.0f, 1.0f, 1.0f }, 0.0f, 2, 148, kFormantVowel, kContinuous },
    { &CQUOXFormantFilter::m_fFormantVowelTwo, "m_fFormantVowelTwo", "Formant filter second formant vowel", "Vowel2", { 0.0f, 4.0f, 1.0f, 1.0f }, 0.0f, 3, 149, kFormantVowel, kContinuous },
    { &CQUOXFormantFilter::m_fFormantVowelMix, "m_fFormantVowelMix", "Formant filter vowel mix", "Mix", kPercent, 0.0f, 4, 150, kNumber, kContinuousListener },
    { &CQUOXFormantFilter::m_fFormantGain, "m_fFormantGain", "Formant filter gain", "Gain", kGainPercent, 100.0f, 5, 151, kNumber, kContinuousListener },
} };

// Effect 9. Attack and release are read once per block and have no listener. The high crossover's
// destination (152) is below the low crossover's (153).
const std::array<QUOXEffectParameterRow<CQUOXMultibandCompressor>, 18> CQUOXMultibandCompressor::kInitParameters { {
    { &CQUOXMultibandCompressor::m_bMultibandCompressorOffOn, "m_bMultibandCompressorOffOn", "Compressor on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorFcLow, "m_fMultibandCompressorFcLow", "Compressor low band cut frequency (hz)", "Lo(Hz)", { 50.0f, 4000.0f, 0.0f, 1.0f }, 1500.0f, 1, 153, kHertz, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorFcHigh, "m_fMultibandCompressorFcHigh", "Compressor high band cut frequency (hz)", "Hi(Hz)", { 5000.0f, 10000.0f, 0.0f, 1.0f }, 6700.0f, 2, 152, kHertz, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdLB, "m_fMultibandCompressorThresholdLB", "Compressor threshold low band (dB)", "Thres", { -60.0f, -0.0001f, 0.0f, 1.0f }, -40.0f, 3, 161, kDecibels, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorRatioLB, "m_fMultibandCompressorRatioLB", "Compressor ratio low band (:1)", "Ratio", { 1.0f, 100.0f, 0.000001f, 0.3f }, 40.0f, 4, 162, kRatio, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorAttackLB, "m_fMultibandCompressorAttackLB", "Attack low band (ms)", "Atk", { 0.1f, 80.0f, 0.0f, 1.0f }, 4.0f, 5, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseLB, "m_fMultibandCompressorReleaseLB", "Release low band (ms)", "Rel", { 0.1f, 1000.0f, 0.0f, 1.0f }, 4.0f, 6, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorGainLB, "m_fMultibandCompressorGainLB", "Compressor gain low band (dB)", "LowGain", { 0.0f, 40.0f, 0.0f, 1.0f }, 14.0f, 7, 154, kDecibels, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdMB, "m_fMultibandCompressorThresholdMB", "Compressor threshold mid band (dB)", "Thres", { -60.0f, -0.0001f, 0.0f, 1.0f }, -10.0f, 8, 159, kDecibels, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorRatioMB, "m_fMultibandCompressorRatioMB", "Compressor ratio mid band (:1)", "Ratio", { 1.0f, 100.0f, 0.000001f, 0.3f }, 25.0f, 9, 160, kRatio, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorAttackMB, "m_fMultibandCompressorAttackMB", "Attack mid band (ms)", "Atk", { 0.1f, 80.0f, 0.0f, 1.0f }, 4.0f, 10, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseMB, "m_fMultibandCompressorReleaseMB", "Release mid band (ms)", "Rel", { 0.1f, 1000.0f, 0.0f, 1.0f }, 4.0f, 11, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorGainMB, "m_fMultibandCompressorGainMB", "Compressor gain mid band (dB)", "MidGain", { 0.0f, 40.0f, 0.0f, 1.0f }, 8.0f, 12, 155, kDecibels, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorThresholdHB, "m_fMultibandCompressorThresholdHB", "Compressor threshold high band (dB)", "Thres", { -60.0f, -0.0001f, 0.0f, 1.0f }, -40.0f, 13, 157, kDecibels, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorRatioHB, "m_fMultibandCompressorRatioHB", "Compressor ratio high band (:1)", "Ratio", { 1.0f, 100.0f, 0.000001f, 0.3f }, 55.0f, 14, 158, kRatio, kContinuousListener },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorAttackHB, "m_fMultibandCompressorAttackHB", "Attack high band (ms)", "Atk", { 0.1f, 80.0f, 0.0f, 1.0f }, 4.0f, 15, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorReleaseHB, "m_fMultibandCompressorReleaseHB", "Release high band (ms)", "Rel", { 0.1f, 1000.0f, 0.0f, 1.0f }, 4.0f, 16, 0, kMilliseconds, kContinuous },
    { &CQUOXMultibandCompressor::m_fMultibandCompressorGainHB, "m_fMultibandCompressorGainHB", "Compressor gain high band (dB)", "HighGain", { 0.0f, 40.0f, 0.0f, 1.0f }, 10.0f, 17, 156, kDecibels, kContinuousListener },
} };

// Effect 10. Mode, attack and release are read once per block and have no listener.
const std::array<QUOXEffectParameterRow<CQUOXCompressorExpander>, 8> CQUOXCompressorExpander::kInitParameters { {
    { &CQUOXCompressorExpander::m_bLimiterOffOn, "m_bLimiterOffOn", "Limiter on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXCompressorExpander::m_fLimiterDryWet, "m_fLimiterDryWet", "Limiter dry / wet (no effect - full effect)", "DryWet", kPercent, 100.0f, 1, 163, kNumber, kContinuousListener },
    { &CQUOXCompressorExpander::m_uLimiterMode, "m_uLimiterMode", "Limiter mode", "Mode", kSwitchRange, 0.0f, 2, 0, kLimiterMode, kDiscrete },
    { &CQUOXCompressorExpander::m_fLimiterThreshold, "m_fLimiterThreshold", "Limiter threshold (dB)", "Threshold", { -60.0f, 0.0f, 0.0f, 1.0f }, -24.0f, 3, 164, kDecibels, kContinuousListener },
    { &CQUOXCompressorExpander::m_fLimiterRatio, "m_fLimiterRatio", "Limiter ratio", "Ratio :1", { 1.0f, 100.0f, 0.0f, 1.0f }, 50.0f, 4, 165, kColonRatio, kContinuousListener },
    { &CQUOXCompressorExpander::m_fLimiterAttack, "m_fLimiterAttack", "Limiter attack (ms)", "Attack", { 0.1f, 100.0f, 0.0f, 1.0f }, 2.0f, 5, 0, kMilliseconds, kContinuous },
    { &CQUOXCompressorExpander::m_fLimiterRelease, "m_fLimiterRelease", "Limiter release (ms)", "Release", { 10.0f, 1000.0f, 0.0f, 1.0f }, 300.0f, 6, 0, kMilliseconds, kContinuous },
    { &CQUOXCompressorExpander::m_fLimiterMakeupGain, "m_fLimiterMakeupGain", "Limiter makeup gain (dB)", "Gain", { -12.0f, 12.0f, 0.0f, 1.0f }, 0.0f, 7, 166, kDecibels, kContinuousListener },
} };

// Effect 11. The high cut came with a later version: it is made in the second phase but keeps
// local index 4, its place in the effect's own list.
const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 9> CQUOXStereoDelay::kInitParameters { {
    { &CQUOXStereoDelay::m_bDelayOnOff, "m_bDelayOnOff", "Delay on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXStereoDelay::m_fDelayWet, "m_fDelayWet", "Delay dry / wet (no effect - full effect)", "DryWet", kPercent, 20.0f, 1, 167, kNumber, kContinuousListener },
    { &CQUOXStereoDelay::m_uDelayMode, "m_uDelayMode", "Delay mode", "Mode", { 0.0f, 2.0f, 1.0f, 1.0f }, 0.0f, 2, 0, kDelayMode, kDiscreteListener },
    { &CQUOXStereoDelay::m_fDelayLowcut, "m_fDelayLowcut", "Delay lowcut frequency", "Lowcut", kCutFrequency, 50.0f, 3, 168, kNumber, kContinuousListener },
    { &CQUOXStereoDelay::m_fDelayFeedback, "m_fDelayFeedback", "Delay feedback", "Feedback", kPercent, 40.0f, 5, 170, kNumber, kContinuousListener },
    { &CQUOXStereoDelay::m_bDelaySynch, "m_bDelaySynch", "Delay sync to DAW", "Sync", kSwitchRange, 0.0f, 6, 0, kSwitch, kDiscreteListener },
    { &CQUOXStereoDelay::m_uDelayTimeBeats, "m_uDelayTimeBeats", "Delay time in beats when synced to DAW", "DAW", kTimeBeatsRange, 10.0f, 7, 0, kTimeBeats, kDiscreteListener },
    { &CQUOXStereoDelay::m_fDelayTime, "m_fDelayTime", "Delay time in ms", "Time", { 0.0f, 5000.0f, 0.0f, 1.0f }, 300.0f, 8, 0, kNumber, kContinuousListener },
    { &CQUOXStereoDelay::m_fDelayGain, "m_fDelayGain", "Delay output gain", "Gain", kGainPercent, 100.0f, 9, 171, kNumber, kContinuousListener },
} };

// Kept apart from the table above because rows are made in table order: moving this one up to its
// neighbours would shift the place of every parameter made after it. Its local index 4 and
// destination 169 fill the gaps left there between 3 and 5 and between 168 and 170, so the two
// tables together cover local indices 0 to 9 without a duplicate. The default is the top of the
// range, the setting at which a high cut removes least.
const std::array<QUOXEffectParameterRow<CQUOXStereoDelay>, 1> CQUOXStereoDelay::kCompatibilityParameters { {
    { &CQUOXStereoDelay::m_fDelayHighcut, "m_fDelayHighcut", "Delay highcut frequency", "Highcut", kCutFrequency, 18000.0f, 4, 169, kNumber, kContinuousListener },
} };

// Effect 12. As with the delay, the later high cut keeps local index 4.
const std::array<QUOXEffectParameterRow<CQUOXReverb>, 9> CQUOXReverb::kInitParameters { {
    { &CQUOXReverb::m_bReverbOnOff, "m_bReverbOnOff", "Reverb on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXReverb::m_fReverbDryWet, "m_fReverbDryWet", "Reverb dry / wet (no effect - full effect)", "DryWet", kPercent, 10.0f, 1, 172, kNumber, kContinuousListener },
    { &CQUOXReverb::m_uReverbMode, "m_uReverbMode", "Mode", "Mode", kSwitchRange, 1.0f, 2, 0, kReverbMode, kDiscreteListener },
    { &CQUOXReverb::m_fReverbLowcut, "m_fReverbLowcut", "Reverb lowcut frequency", "Lowcut", kCutFrequency, 100.0f, 3, 173, kNumber, kContinuousListener },
    { &CQUOXReverb::m_fReverbPredelay, "m_fReverbPredelay", "Reverb predelay (ms)", "Predelay", { 0.0f, 1000.0f, 0.0f, 1.0f }, 100.0f, 5, 175, kNumber, kContinuousListener },
    { &CQUOXReverb::m_fReverbSize, "m_fReverbSize", "Reverb size - 0 is small room , 100 is plate / cathedral", "Size", kPercent, 100.0f, 6, 176, kNumber, kContinuousListener },
    { &CQUOXReverb::m_fReverbDamping, "m_fReverbDamping", "Reverb damping", "Damping", kPercent, 10.0f, 7, 178, kNumber, kContinuousListener },
    { &CQUOXReverb::m_fReverbFeedback, "m_fReverbFeedback", "Reverb feedback", "Feedback", { 0.0f, 5000.0f, 0.0f, 1.0f }, 2000.0f, 8, 177, kNumber, kContinuousListener },
    { &CQUOXReverb::m_fReverbGain, "m_fReverbGain", "Reverb output gain", "Gain", kGainPercent, 100.0f, 9, 179, kNumber, kContinuousListener },
} };

// Fills local index 4 and destination 174, both left out of the table above. Because of that gap a
// row's place in its array is not its local index: the predelay is element 4 of kInitParameters
// but has local index 5, so a parameter must be looked up by the index in its row. Destinations do
// not follow the local index either: damping has index 7 and destination 178, feedback index 8 and
// destination 177.
const std::array<QUOXEffectParameterRow<CQUOXReverb>, 1> CQUOXReverb::kCompatibilityParameters { {
    { &CQUOXReverb::m_fReverbHighcut, "m_fReverbHighcut", "Reverb highcut frequency", "Highcut", kCutFrequency, 18000.0f, 4, 174, kNumber, kContinuousListener },
} };

// Effect 13: everything came with a later version and is made in the last creation phase. Only the
// switch is flagged discrete; the two choices are not.
const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 0> CQUOXWaveshaper::kInitParameters {};

// Holds all the rows of this effect, its on/off switch included, so code that walks only
// kInitParameters finds nothing for the waveshaper. With no gap to fill, the local indices 0 to 8
// equal the places in the array. Destinations 206 to 211 go to the six knobs in order and skip the
// switch and the two choices, which have 0. That number stands in many rows of these tables, so it
// cannot identify a single parameter. The array size is written out and must grow with any added
// row.
const std::array<QUOXEffectParameterRow<CQUOXWaveshaper>, 9> CQUOXWaveshaper::kCompatibilityParameters5 { {
    { &CQUOXWaveshaper::m_bWaveshaperOnOff, "m_bWaveshaperOnOff", "Waveshaper effect on / off", "On", kSwitchRange, 0.0f, 0, 0, kSwitch, kOnOff },
    { &CQUOXWaveshaper::m_fWaveshaperDryWet, "m_fWaveshaperDryWet", "Waveshaper dry / wet (no effect - full effect)", "DryWet", kPercent, 10.0f, 1, 206, kNumber, kContinuousListener },
    { &CQUOXWaveshaper::m_uWaveshaperType, "m_uWaveshaperType", "Waveshaper type", "Type", { 0.0f, 3.0f, 1.0f, 1.0f }, 0.0f, 2, 0, kWaveshaperType, kContinuousListener },
    { &CQUOXWaveshaper::m_fWaveshaperPreGain, "m_fWaveshaperPreGain", "Waveshaper pre-gain", "PreGain", kGainPercent, 100.0f, 3, 207, kNumber, kContinuousListener },
    { &CQUOXWaveshaper::m_fWaveshaperLowcut, "m_fWaveshaperLowcut", "Waveshaper lowcut frequency", "Lowcut", kCutFrequency, 50.0f, 4, 208, kNumber, kContinuousListener },
    { &CQUOXWaveshaper::m_fWaveshaperHighcut, "m_fWaveshaperHighcut", "Waveshaper highcut frequency", "Highcut", kCutFrequency, 18000.0f, 5, 209, kNumber, kContinuousListener },
    { &CQUOXWaveshaper::m_uWaveshaperPrePostEq, "m_uWaveshaperPrePostEq", "Waveshaper pre / post EQ", "EQ", kSwitchRange, 0.0f, 6, 0, kWaveshaperEqPosition, kContinuousListener },
    { &CQUOXWaveshaper::m_fWaveshaperDrive, "m_fWaveshaperDrive", "Waveshaper drive (pre gain before waveshaping)", "Drive", kPercent, 30.0f, 7, 210, kNumber, kContinuousListener },
    { &CQUOXWaveshaper::m_fWaveshaperGain, "m_fWaveshaperGain", "Waveshaper output gain", "Gain", kGainPercent, 100.0f, 8, 211, kNumber, kContinuousListener },
} };

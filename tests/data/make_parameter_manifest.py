#!/usr/bin/env python3
"""Writes parameter_manifest.tsv: the golden list of Quillmoth2's 755 host parameters.

Every row is written out here by hand from the parameter tables of the design, family by family, in
the order in which the processor constructor creates the parameters (which is the host index
order). Nothing here reads the C++ sources, so the manifest is an independent check of them.

Columns: index, id, name, label, start, end, interval, skew, default, default_text, dest, flags.
- default_text is what the parameter's value-to-text converter shows for its default.
- flags is a comma list in the order meta, notautomatable, discrete, onoff, listener. Only meta,
  notautomatable and discrete are visible to a host; onoff (the unit's on/off switch) and listener
  (the unit listens to the parameter) are kept for tests that look inside the units.

Texts are written exactly as the system shows them, misspellings and trailing blanks included.
Run:  python3 tests/data/make_parameter_manifest.py   (rewrites the TSV next to this script)
"""

import math
import os
import struct
import sys

# ---------------------------------------------------------------------------------------------
# Choice lists (only what the parameter rows need: the entry count for the range end and the
# entries that defaults select; the short lists are complete).

POLY_MODE_NAMES = ["Mono", "Poly4", "Poly16"]
ROUTING_NAMES = ["---", "Filter1", "Filter2", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master"]
ROUTING_NAMES_FILTER1 = ["---", "---", "Filter2", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master"]
ROUTING_NAMES_FILTER2 = ["---", "---", "---", "Filter3", "FXBus1", "FXBus2", "FXBus3", "Master"]
ROUTING_NAMES_FILTER3 = ["---", "---", "---", "---", "FXBus1", "FXBus2", "FXBus3", "Master"]
ROUTING_NAMES_FXBUS = ["---", "FXBus2", "FXBus3", "Master"]
ARP_MODE_NAMES = ["Poly", "Up", "Down", "UpDown"]
TIME_BEATS_NAMES = ["1/256", "1/128", "1/64", "1/32", "1/16", "1/9", "1/8", "1/4", "1/3", "1/2",
                    "1", "3/2", "2", "3", "4", "8", "16", "32", "64"]
NOISE_TYPE_NAMES = ["White", "Pink", "Brown"]
MSEG_NAMES = ["MSEG1", "MSEG2", "MSEG3", "MSEG4", "MSEG5"]
MSEG_NAMES_WITH_NONE = ["--", "MSEG1", "MSEG2", "MSEG3", "MSEG4", "MSEG5"]
POLARITY_NAMES = ["Unipolar", "Bipolar"]
LFO_WAVE_NAMES = ["Sine", "Saw", "Triangle", "Pulse", "Noise", "Sawsine", "Sample&Hold"]
WAVETABLE_EFFECT_NAMES = ["---", "Bend+", "Bend-", "Bend-/+", "Bloat+", "Bloat-", "Bloat-/+", "Dist",
                          "HardSync", "HardSync/Wndw", "HardSync/Mix", "PWM", "FM", "FM/Wndw", "FM/Mix",
                          "Flip", "Mirror", "Breed", "Breed/Wndw", "Breed/Mix", "Brew", "Brew/Wndw",
                          "Brew/Mix", "Sincify", "Sincify/Wndw", "Sincify/Mix", "Crush", "Smooth",
                          "Window", "FM-from-Next"]


def _note_names():
    letters = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b/h"]
    names = []
    for octave in range(-2, 9):
        for letter in letters:
            names.append(letter + str(octave))
    return names[:128]


NOTE_NAMES = _note_names()

# Only the entries that filter-type defaults name; the list has 62 entries in all.
FILTER_TYPE_COUNT = 62
FILTER_TYPE_DEFAULTS = {"DQF LPF 12": 0, "DQF HPF 12": 4, "DQF LDF 12": 6}

MOD_MATRIX_SOURCE_COUNT = 29
MOD_MATRIX_DESTINATION_COUNT = 212

# Lists that belong to single effects, with their own converters (the value is truncated, not rounded).
LIMITER_MODE_NAMES = ["Limiter", "Noise gate"]
REVERB_MODE_NAMES = ["Room", "Plate"]
FORMANT_VOWEL_NAMES = ["A", "E", "I", "O", "U"]
DELAY_MODE_NAMES = ["PingPong", "Cross", "Straight"]
WAVESHAPER_TYPE_NAMES = ["HardClip", "Asym", "Sinus", "Tanh"]
WAVESHAPER_EQ_POSITION_NAMES = ["Pre", "Post"]

# ---------------------------------------------------------------------------------------------
# Value-to-text converters, as the system formats a default.


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def number_text(x):
    # A double written by a default-formatted C++ stream: %g with six significant digits.
    text = "%g" % f32(x)
    return "0" if text == "-0" else text


def to_text(conv, v):
    kind = conv[0]
    if kind == "float":
        return number_text(v)
    if kind == "switch":
        return "On" if f32(v) >= 0.5 else "Off"
    if kind == "int":
        return number_text(math.floor(f32(v) + 0.5))
    if kind == "inverted":
        diff = abs(f32(v) - 1.0)
        if diff < 1.17549435e-38 or diff <= 1.1920929e-07 * max(abs(v), 1.0):
            return "Off"
        return number_text(f32(101.0 - f32(v)))
    if kind == "list":
        entries = conv[1]
        index = int(math.floor(f32(v) + 0.5))
        return entries[index] if 0 <= index < len(entries) else ""
    if kind == "trunclist":
        entries = conv[1]
        index = int(f32(v))
        return entries[index] if 0 <= index < len(entries) else ""
    if kind == "suffix":
        return number_text(v) + conv[1]
    if kind == "prefix":
        return conv[1] + number_text(v)
    raise ValueError(conv)


FLOAT = ("float",)
SWITCH = ("switch",)
INT = ("int",)
INVERTED = ("inverted",)


def LIST(entries):
    return ("list", entries)


def list_range(entries_or_count):
    count = entries_or_count if isinstance(entries_or_count, int) else len(entries_or_count)
    return (0, count - 1, 1, 1)


# ---------------------------------------------------------------------------------------------
# Row collection

ROWS = []
FLAG_ORDER = ["meta", "notautomatable", "discrete", "onoff", "listener"]


def add(pid, name, label, rng, default, conv, dest=0, flags=()):
    start, end, interval, skew = rng
    for f in flags:
        assert f in FLAG_ORDER, f
    ROWS.append(dict(id=pid, name=name, label=label, start=start, end=end, interval=interval,
                     skew=skew, default=default, conv=conv, dest=dest,
                     flags=[f for f in FLAG_ORDER if f in flags]))


def R(start, end, interval=0, skew=1):
    return (start, end, interval, skew)


SW = R(0, 1, 1)  # every on/off switch


def kind_discrete(pid):
    """Families whose discrete flag follows the id's kind letter."""
    return ["discrete"] if pid[:3] in ("m_u", "m_b", "m_i") else []


# ---------------------------------------------------------------------------------------------
# Engine: first creation function (numbers 1..303)


def engine_global():
    L = ["listener"]

    def g(pid, name, label, rng, default, conv, dest=0, extra=()):
        add(pid, name, label if label is not None else name, rng, default, conv, dest,
            kind_discrete(pid) + list(extra))

    g("m_fMasterVolumedB", "Master volume in dB. Parameter is saved as well with preset.", None,
      R(-60, 20), 0, FLOAT, 0, L)
    g("m_fPortamento", "Portamento time in ms - available in poly modes and mono mode", None,
      R(0, 10000, 1e-05, 0.3), 0, FLOAT, 0, L)
    g("m_fMasterTune", "Master tune in hz. Parameter is saved as well with preset.", None,
      R(400, 480), 440, FLOAT, 0, L)
    g("m_fWheelSensitivity", "Pitch bend wheel sensitivity", None, R(0, 100), 50, FLOAT)
    g("m_fPitchMod", "Voice pitch for modulation", None, R(-100, 100), 0, FLOAT, 1)
    g("m_fVoiceGain", "Voice gain percentage for velocity modulation", None, R(0, 100), 100, FLOAT, 2)
    g("m_uPolyMode",
      "Poly mode: Mono mode - one note at a time, Poly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time",
      "Mono mode - one note at at timePoly4 mode - four notes at at timePoly16 mode - onemax. 16 notes at at time",
      R(0, 2, 1), POLY_MODE_NAMES.index("Poly16"), LIST(POLY_MODE_NAMES), 0, L)
    g("m_bLegatoMode", "Legato mode for voicing", None, SW, 1, SWITCH)
    for n in range(1, 5):
        g("m_fCustomModulator%d" % n, "Custom modulator %d" % n, None, R(0, 100), 0, FLOAT, 0, L)


def engine_oscillators():
    for b, letter in enumerate("ABCD"):
        s = "_Osc" + letter
        p = "OSC %s " % letter
        d = 8 * b
        add("m_bOscOnOff" + s, p + "Switch oscillator bank on / off", "Switch oscillator bank on / off",
            SW, 1 if b == 0 else 0, SWITCH, 0, ["discrete", "listener"])
        add("m_uOscRouting1" + s, p + "Oscillator routing 1", "Oscillator routing 1",
            list_range(ROUTING_NAMES), ROUTING_NAMES.index("FXBus1"), LIST(ROUTING_NAMES), 0, ["discrete"])
        add("m_uOscRouting2" + s, p + "Oscillator routing 2", "Oscillator routing 2",
            list_range(ROUTING_NAMES), 0, LIST(ROUTING_NAMES), 0, ["discrete"])
        add("m_fOscDetune" + s, p + "Normalized detune with bank oscillators",
            "Normalized detune with bank oscillators", R(0, 100, 1e-05, 0.3), 0, FLOAT, 11 + d, ["listener"])
        add("m_fOscGain" + s, p + "Bank gain (100 full, >100 overdrive)", "Bank gain (100 full, >100 overdrive)",
            R(0, 200), 100, FLOAT, 8 + d)
        add("m_fOscCents" + s, p + "Bank cents (+/- 1 octave and half tones)",
            "Bank cents (+/- 1 octave and half tones)", R(-2400, 2400), 0, FLOAT, 10 + d)
        add("m_fOscWTPos" + s, p + "Oscillator wavetable position", "Oscillator wavetable position",
            R(0, 100), 0, FLOAT, 14 + d, ["listener"])
        add("m_fOscMorph" + s, p + "Oscillator morphing", "Oscillator morphing",
            R(0, 100), 0, FLOAT, 15 + d, ["listener"])
        add("m_fSpread" + s, p + "Stereo spread within bank oscillators", "Stereo spread within bank oscillators",
            R(0, 100), 0, FLOAT, 12 + d)
        add("m_iNumOscs" + s, p + "Number of bank oscillators", "Number of bank oscillators",
            R(1, 24, 1), 1, INT, 0, ["discrete", "listener"])
        add("m_iOscOct" + s, p + "Bank oscillators octave", "Bank oscillators octave",
            R(-4, 4, 1), 0, INT, 0, ["discrete", "listener"])
        add("m_fOscPan" + s, p + "Stereo panning of oscillator", "Stereo panning of oscillator",
            R(-100, 100), 0, FLOAT, 9 + d)
        add("m_fOscPhase" + s, p + "Phase of oscillator", "Phase of oscillator", R(0, 100), 0, FLOAT, 13 + d)
        exciter = "Exciter adds random detune by may +- 0.25hz per oscillator and played note"
        add("m_bExciterOnOff" + s, p + exciter, exciter, SW, 0, SWITCH, 0, ["discrete"])
        inverter = "Invert all voices not in the center"
        add("m_bOscInverterOnOff" + s, p + inverter, inverter, SW, 0, SWITCH, 0, ["discrete"])
        retrig = "Random phase offeset for each oscillator for each new note or sync at beginning of phase"
        add("m_bOscRetrigOnOff" + s, p + retrig, retrig, SW, 1, SWITCH, 0, ["discrete"])
        add("m_uVCAEnv" + s, p + "Envelope used as VCA envelope", p + "Envelope used as VCA envelope",
            list_range(MSEG_NAMES), 0, LIST(MSEG_NAMES), 0, ["discrete"])


def engine_noise_and_sampler():
    def n(pid, name, label, rng, default, conv, dest=0, listener=False):
        add(pid, name, label if label is not None else name, rng, default, conv, dest,
            (["discrete"] if pid[:3] in ("m_b", "m_u") else []) + (["listener"] if listener else []))

    n("m_bNoiseOnOff", "Noise On / off", "Switch noise oscillator on / off", SW, 0, SWITCH, 0, True)
    n("m_uNoiseRouting1", "Noise Routing 1", None, list_range(ROUTING_NAMES), ROUTING_NAMES.index("FXBus1"),
      LIST(ROUTING_NAMES))
    n("m_uNoiseRouting2", "Noise Routing 2", None, list_range(ROUTING_NAMES), 0, LIST(ROUTING_NAMES))
    n("m_uNoiseType", "Noise Type of generation", "Type", list_range(NOISE_TYPE_NAMES), 0, LIST(NOISE_TYPE_NAMES))
    n("m_fNoiseGain", "Noise Gain (100 full, >100 overdrive)", "Noise gain (100 full, >100 overdrive)",
      R(0, 200, 0.001, 0.3), 100, FLOAT, 79)
    n("m_fNoisePan", "Noise Stereo panning", "Stereo panning of noise oscillator", R(-100, 100), 0, FLOAT, 80)
    n("m_fNoiseResonance", "Noise Resonance", None, R(0, 100, 0.0001, 0.3), 0, FLOAT, 83)
    n("m_uVCAEnv_Noise", "Noise Envelope", "Envelope used as noise envelope", list_range(MSEG_NAMES), 0,
      LIST(MSEG_NAMES))
    n("m_fNoiseLowCut", "Noise Low Frequency cutoff", "Noise oscillator low frequency cutoff",
      R(100, 18000, 0.001, 0.3), 100, FLOAT, 81)
    n("m_fNoiseHighCut", "Noise High Frequency cutoff", "Noise oscillator high frequency cutoff",
      R(500, 18000, 0.001, 1.3), 18000, FLOAT, 82)

    n("m_bSamplerOnOff", "Sampler On / off", "Switch sampler on / off", SW, 0, SWITCH)
    n("m_uSamplerRouting1", "Sampler Routing 1", None, list_range(ROUTING_NAMES), ROUTING_NAMES.index("FXBus1"),
      LIST(ROUTING_NAMES))
    n("m_uSamplerRouting2", "Sampler Routing 2", None, list_range(ROUTING_NAMES), 0, LIST(ROUTING_NAMES))
    n("m_fSamplerGain", "Sampler Gain", None, R(0, 200, 0.001, 0.3), 100, FLOAT, 76)
    n("m_bSamplerKeytrack", "Sampler Key tracking on / off", None, SW, 1, SWITCH, 0, True)
    n("m_uSamplerRootKey", "Sampler Root key", None, R(0, 127, 1), NOTE_NAMES.index("c3"), LIST(NOTE_NAMES), 0, True)
    n("m_fSamplerCents", "Sampler Cents (+/- 1 octave and half tones)", None, R(-2400, 2400), 0, FLOAT, 75, True)
    n("m_bSamplerLoop", "Sampler Loop on / off", None, SW, 0, SWITCH)
    n("m_bSamplerLoopOnly", "Sampler Loop only without start", None, SW, 0, SWITCH)
    n("m_bSamplerLoopPingpong", "Sampler Loop pingpong mode", None, SW, 0, SWITCH)
    n("m_fSamplerLoopRange", "Sampler Loop range", None, R(1, 100), 100, FLOAT, 78)
    n("m_bSamplerPoly", "Sampler Polyphonic or monophonic mode", "Play sample in polyphonic or monophonic mode",
      SW, 1, SWITCH)
    n("m_fSamplerPan", "Sampler Stereo panning", "Stereo panning of sampler", R(-100, 100), 0, FLOAT, 77)
    n("m_uVCAEnv_Sampler", "Sampler Envelope", "Envelope used as sampler envelope", list_range(MSEG_NAMES), 0,
      LIST(MSEG_NAMES))


def engine_filters():
    routing_lists = [ROUTING_NAMES_FILTER1, ROUTING_NAMES_FILTER2, ROUTING_NAMES_FILTER3]
    type_defaults = ["DQF LPF 12", "DQF HPF 12", "DQF LDF 12"]
    for f in range(1, 4):
        s = "_Filter%d" % f
        p = "Filter %d " % f
        d = 7 * (f - 1)
        routes = routing_lists[f - 1]
        add("m_bOnOff" + s, p + "On / off", "Switch filter %d on / off" % f, SW, 0, SWITCH, 0,
            ["discrete", "listener"])
        add("m_uFilterRouting" + s, p + "Routing", p + "Routing", list_range(routes), routes.index("FXBus1"),
            LIST(routes), 0, ["discrete"])
        add("m_uFilterRouting2" + s, p + "Routing 2", p + "Routing 2", list_range(routes), 0, LIST(routes), 0,
            ["discrete"])
        # Only the defaults of the type list are transcribed, so its converter here knows those entries.
        type_entries = [""] * FILTER_TYPE_COUNT
        for text, index in FILTER_TYPE_DEFAULTS.items():
            type_entries[index] = text
        add("m_uFilterType" + s, p + "Type", p + "Type", list_range(FILTER_TYPE_COUNT),
            FILTER_TYPE_DEFAULTS[type_defaults[f - 1]], LIST(type_entries), 0, ["discrete"])
        add("m_fFilterCutoff" + s, p + "Cutoff (hz)", p + "Cutoff (hz)", R(20, 28000, 0.001, 0.3), 28000, FLOAT,
            86 + d)
        add("m_fFilterReso" + s, p + "Resonance", p + "Resonance", R(0, 100, 0.0001, 0.3), 0, FLOAT, 87 + d)
        drive = p + "Drive in dB - pre gain (0 - full, >0 overdrive)"
        add("m_fFilterDrive" + s, drive, drive, R(-20, 20), 0, FLOAT, 85 + d)
        add("m_fFilterDryWet" + s, p + "Dry - wet", p + "Dry - wet", R(0, 100), 100, FLOAT, 84 + d)
        add("m_uVCFEnv" + s, p + "Envelope", "Envelope used as filter %d envelope" % f, list_range(MSEG_NAMES), 1,
            LIST(MSEG_NAMES), 0, ["discrete"])
        add("m_fVCFEnvMod" + s, p + "VCF envelope modulation", p + "VCF envelope modulation", R(-100, 100), 100,
            FLOAT, 88 + d)
        add("m_fFilterScale" + s, p + "scale (gain for peak, shelf filters)",
            p + "scale (gain for notch, peak, shelf filters)", R(0, 200), 100, FLOAT, 89 + d)
        add("m_fFilterGain" + s, p + "output gain", p + "output gain", R(0, 200), 100, FLOAT, 90 + d)


def engine_lfos():
    polarity_labels = {1: "LFO 1 Polarity(unipolar, bipolar)", 2: "LFO 2 Polarity (unipolar, bipolar)",
                       3: "LFO 3 Polarity(unipolar, bipolar)", 4: "LFO 4 Polarity(unipolar, bipolar)",
                       5: "LFO 5 Polarity(unipolar, bipolar)"}
    ramp_labels = {1: "LFO 1 Ramp beats", 2: "LFO 2 Ramp beats", 3: "LFO 3 ramp beats", 4: "LFO 4 ramp beats",
                   5: "LFO 5 ramp beats"}
    per_voice_labels = {1: "LFO 1 Seperate LFO per voice or global", 2: "LFO 2 Seperate LFO per voice or global",
                        3: "LFO 3 seperate LFO per voice or global", 4: "LFO 4 seperate LFO per voice or global",
                        5: "LFO 5 seperate LFO per voice or global"}
    for n in range(1, 6):
        s = "_LFO%d" % n
        freq = "LFO %d Frequency (overridden when synced to DAW)" % n
        add("m_fLFOFreq" + s, freq, freq, R(0, 2000, 1e-06, 0.3), 2, FLOAT, 2 + n, ["listener"])
        wave = "LFO %d Wave form" % n
        add("m_uLFOWave" + s, wave, wave, list_range(LFO_WAVE_NAMES), LFO_WAVE_NAMES.index("Sine"),
            LIST(LFO_WAVE_NAMES), 0, ["discrete", "listener"])
        add("m_uLFOPolarity" + s, "LFO %d Polarity (unipolar, bipolar)" % n, polarity_labels[n],
            list_range(POLARITY_NAMES), POLARITY_NAMES.index("Bipolar"), LIST(POLARITY_NAMES))
        add("m_fLFORamp" + s, "LFO %d Ramp beats" % n, ramp_labels[n], R(0, 16, 0.0001, 0.3), 1, FLOAT)
        add("m_fLFOPhase" + s, "LFO %d Phase" % n, "Phase of LFO %d" % n, R(0, 100), 0, FLOAT)
        add("m_bLFOPerVoice" + s, "LFO %d Seperate LFO per voice or global" % n, per_voice_labels[n], SW, 0, SWITCH,
            0, ["discrete", "listener"])
        add("m_bLFORetrigOnOff" + s,
            "LFO %d Retrigger oscillator with every new note played (otherwise free running)" % n,
            "Retrigger LFO %d oscillator with every new note played (otherwise free running)" % n,
            SW, 1, SWITCH, 0, ["discrete"])
        add("m_bLFOSynch" + s, "LFO %d Sync to DAW timecode (starts when played in DAW)" % n,
            "Sync LFO %d to DAW timecode (starts when played in DAW)" % n, SW, 0, SWITCH, 0, ["discrete", "listener"])
        add("m_uLFOTimeBeats" + s, "LFO %d Time in beats when synched to DAW" % n, "Time (DAW)",
            list_range(TIME_BEATS_NAMES), TIME_BEATS_NAMES.index("1"), LIST(TIME_BEATS_NAMES), 0,
            ["discrete", "listener"])


def engine_msegs():
    for n in range(1, 6):
        s = "_MSEG%d" % n
        p = "MSEG %d " % n
        d = 4 * (n - 1)
        add("m_uMSEGPolarity" + s, p + "Polarity (unipolar, bipolar)", p + "Polarity (unipolar, bipolar)",
            list_range(POLARITY_NAMES), 0, LIST(POLARITY_NAMES))
        attack_name = p + ("Aattack time" if n == 4 else "Attack time")
        add("m_fAttackTime" + s, attack_name, p + "Attack time", R(0, 30000, 0.1, 0.3), 1, FLOAT, 40 + d,
            ["listener"])
        add("m_fDecayTime" + s, p + "Decay time", p + "Decay time", R(0, 30000, 0.1, 0.3), 10, FLOAT, 41 + d,
            ["listener"])
        add("m_fSustainLevel" + s, p + "Sustain level", p + "Sustain level", R(0, 100), 100, FLOAT, 42 + d,
            ["listener"])
        add("m_fReleaseTime" + s, p + "Release time", p + "Release time", R(0, 10000, 0.1, 0.3), 100, FLOAT, 43 + d,
            ["listener"])


def engine_step_sequencers_and_arp():
    speed_labels = {1: "StepSeq speed (ms per step)", 2: "StepSeq speed (ms per step)",
                    3: "StepSeq speed (ms per step))"}
    for n in range(1, 4):
        s = "_STEPSEQ%d" % n
        p = "StepSeq %d " % n
        add("m_fStepSeqSpeed" + s, p + "Speed (ms per step)", speed_labels[n], R(5, 3000, 0.001, 0.3), 250, FLOAT,
            0, ["listener"])
        add("m_fGlide" + s, p + "Glide mode time step sequencer %d" % n, "Glide mode time step sequencer %d" % n,
            R(0, 100), 25, FLOAT, 0, ["listener"])
        add("m_fGate" + s, p + "Gate amount step sequencer %d" % n, "Gate amount step sequencer %d" % n,
            R(0, 100), 65, FLOAT, 0, ["listener"])
        add("m_bStepSeqSynch" + s, p + "Sync to DAW timecode (starts when played in DAW)",
            "Sync StepSeq %d to DAW timecode (starts when played in DAW)" % n, SW, 0, SWITCH, 0,
            ["discrete", "listener"])
        add("m_uStepSeqTimeBeats" + s, p + "Time in beats when synced to DAW", "Time (DAW)",
            list_range(TIME_BEATS_NAMES), 10, LIST(TIME_BEATS_NAMES), 0, ["discrete", "listener"])

    add("m_fARPSpeed", "Arpeggiator Speed (ms per step)", "Arpeggiator speed(ms per step)", R(5, 3000, 0.001, 0.3),
        250, FLOAT, 105, ["listener"])
    add("m_uARPMode", "Arpeggiator Mode", "Arpeggiator mode", list_range(ARP_MODE_NAMES), 0, LIST(ARP_MODE_NAMES),
        0, ["discrete"])
    add("m_uARPTimeBeats", "Arpeggiator Time in beats when synced to DAW", "Time (DAW)", list_range(TIME_BEATS_NAMES),
        10, LIST(TIME_BEATS_NAMES), 0, ["discrete"])
    add("m_bARPOnOff", "Arpeggiator On / off", "Switch arpeggiator on / off", SW, 0, SWITCH, 0,
        ["discrete", "listener"])
    add("m_bARPSynch", "Arpeggiator Sync to DAW timecode (starts when played in DAW)",
        "Sync arpeggiator to DAW timecode (starts when played in DAW)", SW, 0, SWITCH, 0, ["discrete"])


def engine_matrix_slots():
    source_entries = ["---"] + [""] * (MOD_MATRIX_SOURCE_COUNT - 1)
    destination_entries = ["---"] + [""] * (MOD_MATRIX_DESTINATION_COUNT - 1)
    for n in range(1, 17):
        name = "ModMatrix Source %d" % n
        add("m_uModMatSrce%d" % n, name, name, list_range(MOD_MATRIX_SOURCE_COUNT), 0, LIST(source_entries), 0,
            ["discrete", "listener"])
    for n in range(1, 17):
        name = "ModMatrix Destination %d" % n
        add("m_uModMatDest%d" % n, name, name, list_range(MOD_MATRIX_DESTINATION_COUNT), 0,
            LIST(destination_entries), 0, ["discrete", "listener"])
    for n in range(1, 17):
        name = "ModMatrix Value %d (negative effect, no effect, positive effect) " % n
        add("m_fModMatVal%d" % n, name, name, R(-100, 100), 0, FLOAT, 182 + n, ["listener"])
    for n in range(1, 17):
        name = "ModMatrix Curve %d" % n
        add("m_fModMatCurve%d" % n, name, name, R(-100, 100), 0, FLOAT, 0, ["listener"])


def engine_editor_view_and_buses():
    meta = ["meta", "notautomatable", "discrete"]
    add("m_iWavWTPos", "WT Editor Number of positions to create from wav file",
        "WT Editor number of positions to create from wav file", R(1, 256, 1), 32, INT, 0, meta)
    add("m_iWTEditorZoom", "WT Editor Zoom level of frequency domain display", "Zoom level of frequency domain display",
        R(1, 16, 1), 8, INT, 0, meta)
    add("m_iWAVScale", "WT Editor Display scaling of wav file", "WT Editor display scaling of wav file",
        R(1, 256, 1), 1, INT, 0, meta)
    for bus, suffix in ((1, ""), (2, "_Bus2"), (3, "_Bus3")):
        add("m_fMBMonoFrequency" + suffix,
            "FXBUS %d Multi band mono frequency - below only mono processing and no delay & reverb" % bus,
            "Multi band mono frequency bus %d- below only mono processing and no delay & reverb" % bus,
            R(0, 20000, 0.001, 0.3), 0, FLOAT, 179 + bus)
    for bus, suffix in ((1, ""), (2, "_Bus2"), (3, "_Bus3")):
        add("m_uFxBusRouting" + suffix, "FXBUS %d Routing" % bus, "Effect bus %d routing" % bus,
            list_range(ROUTING_NAMES_FXBUS), ROUTING_NAMES_FXBUS.index("Master"), LIST(ROUTING_NAMES_FXBUS), 0,
            ["discrete"])


# ---------------------------------------------------------------------------------------------
# Engine: later creation functions


def engine_lfo_mseg_assignments():
    for n in range(1, 6):
        name = "MSEG Envelope for LFO %d" % n
        add("m_uLFOMSEG_LFO%d" % n, name, name, list_range(MSEG_NAMES_WITH_NONE), 0, LIST(MSEG_NAMES_WITH_NONE), 0,
            ["discrete"])


def engine_matrix_polarities():
    for n in range(1, 17):
        name = "ModMatrix %d Polarity (unipolar, bipolar)" % n
        add("m_uModMatPolarity%d" % n, name, name, list_range(POLARITY_NAMES), 1, LIST(POLARITY_NAMES), 0,
            ["listener"])


def engine_mseg_later_group():
    for n in range(1, 6):
        s = "_MSEG%d" % n
        p = "MSEG %d " % n
        add("m_bMSEGPerVoice" + s, p + "Seperate MSEG per voice or global", p + "Seperate MSEG per voice or global",
            SW, 1, SWITCH, 0, ["discrete", "listener"])
        add("m_bMSEGSynch" + s, p + "Sync to DAW timecode", p + "Sync to DAW timecode", SW, 0, SWITCH, 0,
            ["discrete", "listener"])
        add("m_uMSEGTimeBeats" + s, p + "Time in beats when synched to DAW", "Time (DAW)", list_range(TIME_BEATS_NAMES),
            10, LIST(TIME_BEATS_NAMES), 0, ["discrete", "listener"])
        d = 3 * (n - 1)
        add("m_fAttackSteps" + s, p + "Attack steps of beats", p + "Attack steps", R(0, 64, 1), 0, FLOAT, 60 + d,
            ["listener"])
        add("m_fDecaySteps" + s, p + "Decay steps of beats", p + "Decay steps", R(0, 64, 1), 1, FLOAT, 61 + d,
            ["listener"])
        add("m_fReleaseSteps" + s, p + "Release steps", p + "Release steps", R(0, 64, 1), 1, FLOAT, 62 + d,
            ["listener"])


def engine_wavetable_effects_and_grains():
    for letter in "ABCD":
        name = "OSC %s Wavetable effect" % letter
        add("m_uWTFX_Osc" + letter, name, name, list_range(WAVETABLE_EFFECT_NAMES), 0, LIST(WAVETABLE_EFFECT_NAMES),
            0, ["discrete"])
    for i, letter in enumerate("ABCD"):
        name = "OSC %s Wavetable effect parameter value" % letter
        add("m_fWTFXVal_Osc" + letter, name, name, R(0, 100), 0, FLOAT, 199 + i)
    add("m_fSamplerGrainInteronset", "Sampler Grain inter-onset (ms)", "Sampler Grain inter-onset (ms)",
        R(1, 101, 1e-05, 0.99), 1, INVERTED, 203)
    add("m_fSamplerGrainRandom", "Sampler grain inter-onset and detune random",
        "Sampler grain inter-onset and detune random", R(0, 100), 0, FLOAT, 204)
    add("m_fSamplerGrainShape", "Sampler Grain shape", "Sampler Grain shape", R(0, 100), 0, FLOAT, 205)


# ---------------------------------------------------------------------------------------------
# Effects. Each row: id, name, label, range, default, converter, destination (bus 1), flags.
# The creator adds "FXBUS <bus> " to every name, "_bus2"/"_bus3" to the ids of buses 2 and 3 and
# drops their destinations.

ON = ["discrete", "onoff", "listener"]
LI = ["listener"]
DL = ["discrete", "listener"]

EQ = [
    ("m_bEQOnOff", "EQ on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fEQ1", "EQ low shelf", "Low", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ2", "EQ notch at +/- 250hz", "250hz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ3", "EQ notch at +/- 500hz", "500hz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ4", "EQ notch at +/- 1kHz", "1kHz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ5", "EQ notch at +/- 2kHz", "2kHz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ6", "EQ notch at +/- 4kHz", "4kHz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ7", "EQ notch at +/- 8kHz", "8kHz", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQ8", "EQ high shelf", "High", R(-20, 20), 0, FLOAT, 0, LI),
    ("m_fEQGain", "EQ output gain", "Gain", R(0, 200), 100, FLOAT, 106, LI),
]

CHORUS = [
    ("m_bChorusOnOff", "Chrorus effect on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fChorusDryWet", "Chorus dry / wet (no effect - full effect)", "DryWet", R(0, 100), 100, FLOAT, 107, LI),
    ("m_fChorusDepth", "Chorus depth", "Depth", R(0, 100), 100, FLOAT, 109, LI),
    ("m_bChorusSynch", "Chorus sync to DAW", "Sync", SW, 0, SWITCH, 0, DL),
    ("m_uChorusTimeBeats", "Chorus time in beats when synced to DAW", "DAW", list_range(TIME_BEATS_NAMES), 10,
     LIST(TIME_BEATS_NAMES), 0, DL),
    ("m_fChorusRate_hz",
     "Chorus frequency in hz (is spread amog the 6 chorus oscillators - left, mid, right in stereo)", "Frequency",
     R(0, 10, 0.0001, 0.3), 0.1, FLOAT, 108, LI),
    ("m_fChorusGain", "Chorus output gain", "Gain", R(0, 200), 100, FLOAT, 110, LI),
]

PHASER = [
    ("m_bPhaserOnOff", "Phaser on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fPhaserDryWet", "Phaser filter mix in (dry - wet)", "DryWet", R(0, 100), 100, FLOAT, 111, LI),
    ("m_fPhaserWidth", "Phaser width", "Width", R(50, 3000), 1000, FLOAT, 112, LI),
    ("m_fPhaserFeedback", "Phase feedback", "Feedback", R(0, 0.9), 0.7, FLOAT, 113, LI),
    ("m_fPhaserMinFrequency", "Phaser min. frequency (Hz)", "Minfreq", R(50, 1000), 80, FLOAT, 0, LI),
    ("m_uPhaserLFOWave", "Phaser LFO waveform", "LFOWave", list_range(LFO_WAVE_NAMES), 0, LIST(LFO_WAVE_NAMES), 0, LI),
    ("m_bPhaserSynch", "Phaser sync to DAW", "Sync", SW, 0, SWITCH, 0, DL),
    ("m_uPhaserTimeBeats", "Phaser time in beats when synced to DAW", "DAW", list_range(TIME_BEATS_NAMES), 10,
     LIST(TIME_BEATS_NAMES), 0, DL),
    ("m_fPhaserLFOFreq", "Phaser LFO frequency (Hz)", "Frequency", R(0, 2), 1, FLOAT, 114, LI),
    ("m_fPhaserGain", "Phaser output gain", "Gain", R(0, 200), 100, FLOAT, 115, LI),
]

FLANGER = [
    ("m_bFlangerOnOff", "Flanger on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fFlangerDryWet", "Flanger mix in (dry - wet)", "DryWet", R(0, 100), 100, FLOAT, 116, LI),
    ("m_fFlangerDelay", "Flanger delay (ms)", "Delay", R(1, 20), 2.5, FLOAT, 117, LI),
    ("m_fFlangerWidth", "Flanger width", "Width", R(1, 20), 10, FLOAT, 118, LI),
    ("m_fFlangerFeedback", "Flanger feedback", "Feedback", R(0, 0.5), 0, FLOAT, 119, LI),
    ("m_uFlangerLFOWave", "Flanger LFO waveform", "LFOWave", list_range(LFO_WAVE_NAMES), 0, LIST(LFO_WAVE_NAMES), 0,
     LI),
    ("m_bFlangerSynch", "Synch flanger to DAW", "Sync", SW, 0, SWITCH, 0, DL),
    ("m_uFlangerTimeBeats", "Flanger time in beats when synched to DAW", "DAW", list_range(TIME_BEATS_NAMES), 10,
     LIST(TIME_BEATS_NAMES), 0, DL),
    ("m_fFlangerLFOFreq", "Flanger LFO frequency (Hz)", "Frequency", R(0.05, 2), 0.2, FLOAT, 120, LI),
    ("m_fFlangerGain", "Flanger output gain", "Gain", R(0, 200), 100, FLOAT, 121, LI),
]

ATOMIZER = [
    ("m_bAtomizerOnOff", "Atomizer effect on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fAtomizerDryWet", "Atomizer filter mix in (dry - wet)", "DryWet", R(0, 100), 100, FLOAT, 122, LI),
    ("m_fAtomizerLowcut", "Atomizer lowcut", "Lowcut", R(0, 100), 0, FLOAT, 123, LI),
    ("m_fAtomizerHighcut", "Atomizer highcut", "Hicut", R(0, 100), 100, FLOAT, 124, LI),
    ("m_fAtomizerHarmonics", "Atomizer harmonics", "Harmonics", R(0, 100), 0, FLOAT, 125, LI),
    ("m_fAtomizerEmphasis", "Atomizer emphasis", "Emphasis", R(0, 100), 0, FLOAT, 126, LI),
    ("m_fAtomizerDephase", "Atomizer dephase", "Dephase", R(0, 100), 0, FLOAT, 127, LI),
    ("m_uAtomizerLFOWave", "Atomizer LFO waveform", "LFOwave", list_range(LFO_WAVE_NAMES), 0, LIST(LFO_WAVE_NAMES), 0,
     LI),
    ("m_bAtomizerSynch", "Atomizer sync to DAW", "Sync", SW, 0, SWITCH, 0, DL),
    ("m_uAtomizerTimeBeats", "Atomizer time in beats when synced to DAW", "DAW", list_range(TIME_BEATS_NAMES), 10,
     LIST(TIME_BEATS_NAMES), 0, DL),
    ("m_fAtomizerLFOFreq", "Atomizer LFO frequency (Hz)", "Frequency", R(0, 20), 1, FLOAT, 128, LI),
    ("m_fAtomizerGain", "Atomizer output gain", "Gain", R(0, 200), 100, FLOAT, 129, LI),
]

DISTORTION = [
    ("m_bDistortionOnOff", "Distortion effect on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fDistDryWet", "Distortion dry / wet (no effect - full effect)", "DryWet", R(0, 100), 10, FLOAT, 130, LI),
    ("m_fDistPreGain", "Distortion pre-gain", "PreGain", R(0, 200), 100, FLOAT, 131, LI),
    ("m_fDistLowcut", "Distortion lowcut frequency", "Lowcut", R(50, 18000, 0.001, 0.3), 50, FLOAT, 132, LI),
    ("m_fDistDrive", "Distortion drive (pre gain before waveshaping)", "Drive", R(0, 100), 30, FLOAT, 133, LI),
    ("m_fDistFuzz", "Distortion fuzz level", "Fuzz", R(0, 100), 10, FLOAT, 134, LI),
    ("m_fDistGain", "Distortion output gain", "Gain", R(0, 200), 100, FLOAT, 135, LI),
]

BITCRUSH = [
    ("m_bBitcrushOnOff", "Bitcrush effect on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fBitcrushDryWet", "Bitcrush dry / wet (no effect - full effect)", "DryWet", R(0, 100), 60, FLOAT, 136, LI),
    ("m_fBitcrushLowcut", "Bitcrush lowcut frequency", "Lowcut", R(5, 18000, 0.001, 0.3), 50, FLOAT, 137, LI),
    ("m_fBitcrushBitdepth", "Bitcrush bitdepth", "Bitdepth", R(2.6, 32, 0.001, 0.3), 4, FLOAT, 138, LI),
    ("m_fBitcrushBitrate", "Bitcrush bitrate", "Bitrate", R(0, 100, 1, 3.8), 100, FLOAT, 139, DL),
    ("m_fBitcrushJitter", "Bitcrush jitter", "Jitter", R(0, 100), 0, FLOAT, 140, LI),
    ("m_fBitcrushGain", "Bitcrush output gain", "Gain", R(0, 200), 100, FLOAT, 141, []),
]

COMB = [
    ("m_bCombOnOff", "Comb filter on / off (chain effect, not per vocie)", "On", SW, 0, SWITCH, 0, ON),
    ("m_fCombDryWet", "Comb filter mix in (dry - wet)", "DryWet", R(0, 100), 100, FLOAT, 142, LI),
    ("m_fCombFrequOffset", "Comb frequency (Hz)", "Frequency", R(40, 18000, 0.001, 0.3), 440, FLOAT, 143, LI),
    ("m_fCombDrive", "Comb filter drive in dB - pre gain (0 - full, >0 overdrive)", "Drive", R(-20, 20), 0, FLOAT,
     145, LI),
    ("m_fCombLevel", "Comb filter level", "Level", R(0, 100), 95, FLOAT, 144, LI),
    ("m_fCombGain", "Comb filter output gain", "Gain", R(0, 200), 100, FLOAT, 146, LI),
]

VOWELS = ("trunclist", FORMANT_VOWEL_NAMES)
FORMANT = [
    ("m_bFormantOnOff", "Formant filter on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fFormantDryWet", "Formant filter dry wet", "DryWet", R(0, 100), 100, FLOAT, 147, LI),
    ("m_fFormantVowelOne", "Formant filter first formant vowel", "Vowel1", R(0, 4, 1), 0, VOWELS, 148, []),
    ("m_fFormantVowelTwo", "Formant filter second formant vowel", "Vowel2", R(0, 4, 1), 0, VOWELS, 149, []),
    ("m_fFormantVowelMix", "Formant filter vowel mix", "Mix", R(0, 100), 0, FLOAT, 150, LI),
    ("m_fFormantGain", "Formant filter gain", "Gain", R(0, 200), 100, FLOAT, 151, LI),
]

HZ, DB, RATIO, MS = ("suffix", " Hz"), ("suffix", " dB"), ("suffix", " :1"), ("suffix", " ms")


def _compressor():
    rows = [
        ("m_bMultibandCompressorOffOn", "Compressor on / off", "On", SW, 0, SWITCH, 0, ON),
        ("m_fMultibandCompressorFcLow", "Compressor low band cut frequency (hz)", "Lo(Hz)", R(50, 4000), 1500, HZ,
         153, LI),
        ("m_fMultibandCompressorFcHigh", "Compressor high band cut frequency (hz)", "Hi(Hz)", R(5000, 10000), 6700, HZ,
         152, LI),
    ]
    bands = [("LB", "low", "LowGain", -40, 40, 14, 161, 162, 154),
             ("MB", "mid", "MidGain", -10, 25, 8, 159, 160, 155),
             ("HB", "high", "HighGain", -40, 55, 10, 157, 158, 156)]
    for tag, word, gain_label, threshold, ratio, gain, d_threshold, d_ratio, d_gain in bands:
        rows += [
            ("m_fMultibandCompressorThreshold" + tag, "Compressor threshold %s band (dB)" % word, "Thres",
             R(-60, -0.0001), threshold, DB, d_threshold, LI),
            ("m_fMultibandCompressorRatio" + tag, "Compressor ratio %s band (:1)" % word, "Ratio",
             R(1, 100, 0.000001, 0.3), ratio, RATIO, d_ratio, LI),
            ("m_fMultibandCompressorAttack" + tag, "Attack %s band (ms)" % word, "Atk", R(0.1, 80), 4, MS, 0, []),
            ("m_fMultibandCompressorRelease" + tag, "Release %s band (ms)" % word, "Rel", R(0.1, 1000), 4, MS, 0, []),
            ("m_fMultibandCompressorGain" + tag, "Compressor gain %s band (dB)" % word, gain_label, R(0, 40), gain, DB,
             d_gain, LI),
        ]
    return rows


COMPRESSOR = _compressor()

LIMITER = [
    ("m_bLimiterOffOn", "Limiter on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fLimiterDryWet", "Limiter dry / wet (no effect - full effect)", "DryWet", R(0, 100), 100, FLOAT, 163, LI),
    ("m_uLimiterMode", "Limiter mode", "Mode", R(0, 1, 1), 0, ("trunclist", LIMITER_MODE_NAMES), 0, ["discrete"]),
    ("m_fLimiterThreshold", "Limiter threshold (dB)", "Threshold", R(-60, 0), -24, DB, 164, LI),
    ("m_fLimiterRatio", "Limiter ratio", "Ratio :1", R(1, 100), 50, ("prefix", ":"), 165, LI),
    ("m_fLimiterAttack", "Limiter attack (ms)", "Attack", R(0.1, 100), 2, MS, 0, []),
    ("m_fLimiterRelease", "Limiter release (ms)", "Release", R(10, 1000), 300, MS, 0, []),
    ("m_fLimiterMakeupGain", "Limiter makeup gain (dB)", "Gain", R(-12, 12), 0, DB, 166, LI),
]

DELAY = [
    ("m_bDelayOnOff", "Delay on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fDelayWet", "Delay dry / wet (no effect - full effect)", "DryWet", R(0, 100), 20, FLOAT, 167, LI),
    ("m_uDelayMode", "Delay mode", "Mode", R(0, 2, 1), 0, ("trunclist", DELAY_MODE_NAMES), 0, DL),
    ("m_fDelayLowcut", "Delay lowcut frequency", "Lowcut", R(50, 18000, 0.001, 0.3), 50, FLOAT, 168, LI),
    ("m_fDelayFeedback", "Delay feedback", "Feedback", R(0, 100), 40, FLOAT, 170, LI),
    ("m_bDelaySynch", "Delay sync to DAW", "Sync", SW, 0, SWITCH, 0, DL),
    ("m_uDelayTimeBeats", "Delay time in beats when synced to DAW", "DAW", list_range(TIME_BEATS_NAMES), 10,
     LIST(TIME_BEATS_NAMES), 0, DL),
    ("m_fDelayTime", "Delay time in ms", "Time", R(0, 5000), 300, FLOAT, 0, LI),
    ("m_fDelayGain", "Delay output gain", "Gain", R(0, 200), 100, FLOAT, 171, LI),
]
DELAY_LATER = [
    ("m_fDelayHighcut", "Delay highcut frequency", "Highcut", R(50, 18000, 0.001, 0.3), 18000, FLOAT, 169, LI),
]

REVERB = [
    ("m_bReverbOnOff", "Reverb on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fReverbDryWet", "Reverb dry / wet (no effect - full effect)", "DryWet", R(0, 100), 10, FLOAT, 172, LI),
    ("m_uReverbMode", "Mode", "Mode", R(0, 1, 1), 1, ("trunclist", REVERB_MODE_NAMES), 0, DL),
    ("m_fReverbLowcut", "Reverb lowcut frequency", "Lowcut", R(50, 18000, 0.001, 0.3), 100, FLOAT, 173, LI),
    ("m_fReverbPredelay", "Reverb predelay (ms)", "Predelay", R(0, 1000), 100, FLOAT, 175, LI),
    ("m_fReverbSize", "Reverb size - 0 is small room , 100 is plate / cathedral", "Size", R(0, 100), 100, FLOAT, 176,
     LI),
    ("m_fReverbDamping", "Reverb damping", "Damping", R(0, 100), 10, FLOAT, 178, LI),
    ("m_fReverbFeedback", "Reverb feedback", "Feedback", R(0, 5000), 2000, FLOAT, 177, LI),
    ("m_fReverbGain", "Reverb output gain", "Gain", R(0, 200), 100, FLOAT, 179, LI),
]
REVERB_LATER = [
    ("m_fReverbHighcut", "Reverb highcut frequency", "Highcut", R(50, 18000, 0.001, 0.3), 18000, FLOAT, 174, LI),
]

WAVESHAPER = [
    ("m_bWaveshaperOnOff", "Waveshaper effect on / off", "On", SW, 0, SWITCH, 0, ON),
    ("m_fWaveshaperDryWet", "Waveshaper dry / wet (no effect - full effect)", "DryWet", R(0, 100), 10, FLOAT, 206, LI),
    ("m_uWaveshaperType", "Waveshaper type", "Type", R(0, 3, 1), 0, ("trunclist", WAVESHAPER_TYPE_NAMES), 0, LI),
    ("m_fWaveshaperPreGain", "Waveshaper pre-gain", "PreGain", R(0, 200), 100, FLOAT, 207, LI),
    ("m_fWaveshaperLowcut", "Waveshaper lowcut frequency", "Lowcut", R(50, 18000, 0.001, 0.3), 50, FLOAT, 208, LI),
    ("m_fWaveshaperHighcut", "Waveshaper highcut frequency", "Highcut", R(50, 18000, 0.001, 0.3), 18000, FLOAT, 209,
     LI),
    ("m_uWaveshaperPrePostEq", "Waveshaper pre / post EQ", "EQ", R(0, 1, 1), 0,
     ("trunclist", WAVESHAPER_EQ_POSITION_NAMES), 0, LI),
    ("m_fWaveshaperDrive", "Waveshaper drive (pre gain before waveshaping)", "Drive", R(0, 100), 30, FLOAT, 210, LI),
    ("m_fWaveshaperGain", "Waveshaper output gain", "Gain", R(0, 200), 100, FLOAT, 211, LI),
]

# Effect-number order of a bus's init; the waveshaper creates nothing there.
BUS_INIT_EFFECTS = [EQ, CHORUS, PHASER, FLANGER, ATOMIZER, DISTORTION, BITCRUSH, COMB, FORMANT, COMPRESSOR, LIMITER,
                    DELAY, REVERB]


def add_effect_rows(bus_index, table):
    for pid, name, label, rng, default, conv, dest, flags in table:
        final_id = pid + ("_bus%d" % (bus_index + 1) if bus_index > 0 else "")
        final_name = "FXBUS %d %s" % (bus_index + 1, name)
        add(final_id, final_name, label, rng, default, conv, dest if bus_index == 0 else 0, flags)


# ---------------------------------------------------------------------------------------------


def build():
    engine_global()                      # 0..11
    engine_oscillators()                 # 12..79
    engine_noise_and_sampler()           # 80..103
    engine_filters()                     # 104..139
    engine_lfos()                        # 140..184
    engine_msegs()                       # 185..209
    engine_step_sequencers_and_arp()     # 210..229
    engine_matrix_slots()                # 230..293
    engine_editor_view_and_buses()       # 294..302
    assert len(ROWS) == 303, len(ROWS)
    for bus in range(3):                 # 303..659
        for table in BUS_INIT_EFFECTS:
            add_effect_rows(bus, table)
    assert len(ROWS) == 660, len(ROWS)
    engine_lfo_mseg_assignments()        # 660..664
    for bus in range(3):                 # 665..670
        add_effect_rows(bus, DELAY_LATER)
        add_effect_rows(bus, REVERB_LATER)
    engine_matrix_polarities()           # 671..686
    engine_mseg_later_group()            # 687..716
    engine_wavetable_effects_and_grains()  # 717..727
    for bus in range(3):                 # 728..754
        add_effect_rows(bus, WAVESHAPER)
    assert len(ROWS) == 755, len(ROWS)


def check():
    ids = [r["id"] for r in ROWS]
    assert len(set(ids)) == 755, "duplicate ids"
    dests = [r["dest"] for r in ROWS if r["dest"] != 0]
    assert sorted(dests) == list(range(1, 212)), "destinations 1..211 must each occur once"
    assert sum(1 for r in ROWS if r["dest"] == 0) == 544
    engine = ROWS[:303] + ROWS[660:665] + ROWS[671:728]
    assert len(engine) == 365
    kinds = {}
    for r in engine:
        kinds[r["id"][:3]] = kinds.get(r["id"][:3], 0) + 1
    assert kinds == {"m_b": 57, "m_f": 174, "m_i": 11, "m_u": 123}, kinds
    anchors = {0: "m_fMasterVolumedB", 302: "m_uFxBusRouting_Bus3", 303: "m_bEQOnOff", 422: "m_bEQOnOff_bus2",
               660: "m_uLFOMSEG_LFO1", 665: "m_fDelayHighcut", 666: "m_fReverbHighcut",
               670: "m_fReverbHighcut_bus3", 754: "m_fWaveshaperGain_bus3"}
    for index, pid in anchors.items():
        assert ROWS[index]["id"] == pid, (index, ROWS[index]["id"], pid)
    for r in ROWS:
        assert "\t" not in r["name"] + r["label"] and "\n" not in r["name"] + r["label"]
        assert r["start"] < r["end"], r["id"]
        assert r["start"] <= r["default"] <= r["end"], r["id"]


def number(x):
    text = "%.10g" % x
    return "0" if text == "-0" else text


def write(path):
    header = ["index", "id", "name", "label", "start", "end", "interval", "skew", "default", "default_text", "dest",
              "flags"]
    lines = ["\t".join(header)]
    for index, r in enumerate(ROWS):
        fields = [str(index), r["id"], r["name"], r["label"], number(r["start"]), number(r["end"]),
                  number(r["interval"]), number(r["skew"]), number(r["default"]), to_text(r["conv"], r["default"]),
                  str(r["dest"]), ",".join(r["flags"])]
        lines.append("\t".join(fields))
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    build()
    check()
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                "parameter_manifest.tsv")
    write(target)
    print("wrote %d rows to %s" % (len(ROWS), target))


if __name__ == "__main__":
    main()

// What the filter slots keep from one call to the next (each voice's decimator chains in their
// lanes, the knowledge that a slot switched off left every voice silent, the inputs of a voice's
// parameter pass its coefficients settled on, which filters' smoothers glide already) must play
// exactly as slots that keep nothing. A second processor forgets all of it before every call; both get the
// same notes and the same changes between the same two calls, and must give the same samples bit
// for bit. A change the kept state missed would let the two part.
#include "bench/voice/VoiceScenarios.h"
#include "tests/engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace
{
using Processor = QUOXAudioProcessor;

struct Change
{
    int at; // applied before the call that starts at or after this sample
    std::function<void (Processor&)> apply;
};

struct KeptStateCase
{
    const char* name;
    int block;
    std::vector<Change> changes;
    int length = 4000; // samples rendered
    int otherBlock = 0; // where set, the calls take turns between block and this length
};

void PrintTo (const KeptStateCase& c, std::ostream* os) { *os << c.name << " in blocks of " << c.block; }

// The editor or host sets a parameter (notifying the host), or a test writes its value directly.
std::function<void (Processor&)> edit (const char* id, const char* text)
{
    return [id, text] (Processor& p) { p.setParameterText (id, text, false); };
}

std::function<void (Processor&)> store (const char* id, float value)
{
    return [id, value] (Processor& p) { p.parameterState.getRawParameterValue (id)->store (value); };
}

std::function<void (Processor&)> notes (std::vector<int> keys, bool on)
{
    return [keys, on] (Processor& p) {
        juce::AudioBuffer<float> buffer (2, 1);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int key : keys)
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, key), 0);
        p.processBlock (buffer, midi);
    };
}

std::function<void (Processor&)> restoreTypicalPatchWithCutoff (const char* cutoff)
{
    return [cutoff] (Processor& p) {
        auto source = VoiceRenderHarness::makeProcessor (48000.0, 512);
        VoiceScenarios::setUp (*source, VoiceScenarios::Scenario::typicalPatch);
        source->setParameterText ("m_fFilterCutoff_Filter1", cutoff, false);
        juce::MemoryBlock state;
        source->getStateInformation (state);
        p.setStateInformation (state.getData(), (int) state.getSize());
    };
}

// The engine's reference frequency, written directly.
std::function<void (Processor&)> reference (float hz)
{
    return [hz] (Processor& p) { p.engine.m_settingsObject.m_fReferenceFrequency = hz; };
}

// A quad type's cutoff, resonance, scale, envelope amount and envelope choice move for one call
// and come back, or move and stay, through the editor and through direct writes (the patch's own
// value written again among them); the type moves to another quad type and back, and so does the
// reference frequency; a struck key clears its voice's coefficients. Each change comes once the coefficients have settled again
// (without the envelope at first), where the voices' parameter passes are found held.
constexpr int kSettled = 1700; // samples: enough for the glide to settle in calls of 1 or 17
std::vector<Change> quadPassInputsMove (int block)
{
    auto at = [] (int k) { return k * kSettled; };
    return { { 0, store ("m_fVCFEnvMod_Filter1", 0.0f) }, { at (1), store ("m_fFilterCutoff_Filter1", 2600.0f) },
             { at (1) + block, store ("m_fFilterCutoff_Filter1", 2000.0f) }, { at (2), store ("m_fFilterReso_Filter1", 40.0f) },
             { at (2) + block, edit ("m_fFilterReso_Filter1", "0") }, { at (3), edit ("m_fFilterScale_Filter1", "150") },
             { at (4), store ("m_fFilterCutoff_Filter1", 2000.0f) }, { at (5), edit ("m_fVCFEnvMod_Filter1", "40") },
             { at (6), store ("m_uVCFEnv_Filter1", 2.0f) }, { at (7), store ("m_fVCFEnvMod_Filter1", -30.0f) },
             { at (7) + block, store ("m_fVCFEnvMod_Filter1", 0.0f) }, { at (8), edit ("m_uFilterType_Filter1", "DQF LPF 24") },
             { at (8) + block, edit ("m_uFilterType_Filter1", "DQF LPF 12") }, { at (9), reference (443.0f) },
             { at (9) + block, reference (440.0f) }, { at (10), notes ({ 55 }, true) } };
}

// The voices' parameter passes held call after call: between two such calls a voice starts (one
// more is taken) and ends again, all voices are stolen at once (the same number, other filters),
// one voice's key is struck again (its filter cleared, the same place and inputs), the engine is
// prepared again at the same rate and block size (every filter prepared, nothing else moved) and
// the same patch is restored. Each comes once the coefficients have settled again.
std::vector<Change> steadyPassVoicesMove (int block)
{
    auto at = [] (int k) { return k * kSettled; };
    return { { 0, store ("m_fVCFEnvMod_Filter1", 0.0f) }, { at (1), notes ({ 60 }, true) },
             { at (1) + block, notes ({ 60 }, false) },
             { at (2), notes ({ 36, 38, 40, 41, 43, 45, 47, 49, 51, 54, 56, 58, 61, 62, 63, 65 }, true) },
             { at (3), notes ({ 45 }, true) },
             { at (4), [] (Processor& p) { p.prepareToPlay (48000.0, 512); } },
             { at (4) + block, store ("m_fVCFEnvMod_Filter1", 0.0f) },
             { at (5), restoreTypicalPatchWithCutoff ("2000") },
             { at (5) + block, store ("m_fVCFEnvMod_Filter1", 0.0f) } };
}

// Under a type whose value smoothers run (a quad type's pass has none), a voice's smoothers jump
// to their first targets after every restart and glide from then on: a held key struck again in
// its lane, keys that steal voices, keys let go and a new rate restart them, each followed by a
// cutoff that moves, for one call or for good.
std::vector<Change> smoothedVoicesRestart (int block)
{
    return { { 0, edit ("m_uFilterType_Filter1", "BQF LPF 18") }, { 300, notes ({ 55 }, true) },
             { 300 + block, store ("m_fFilterCutoff_Filter1", 900.0f) }, { 700, store ("m_fFilterCutoff_Filter1", 3000.0f) },
             { 700 + block, store ("m_fFilterCutoff_Filter1", 2000.0f) },
             { 1000, notes ({ 36, 38, 40, 41, 43, 45, 47, 49, 51, 54, 56 }, true) },
             { 1000 + block, edit ("m_fFilterCutoff_Filter1", "1200") }, { 1500, notes ({ 36, 38, 40 }, false) },
             { 1500 + 2 * block, store ("m_fFilterCutoff_Filter1", 2500.0f) },
             { 2000, [] (Processor& p) { p.prepareToPlay (44100.0, 512); } },
             { 2000 + block, store ("m_fFilterCutoff_Filter1", 700.0f) }, { 2600, notes ({ 41, 43 }, true) },
             { 2600 + block, store ("m_fFilterCutoff_Filter1", 4000.0f) } };
}

// The slots know between calls which voices are silent and which inputs are clear, and pass
// those by: voices released (and falling silent once their envelopes end), struck on free voices,
// stolen, their envelopes running on while the filter is silent, all voices prepared at a new rate
// and block size (every flag set again), and a state restored.
std::vector<Change> voiceSetMoves (int block)
{
    return { { 0, edit ("m_fReleaseTime_MSEG1", "3") }, { 200, notes ({ 48, 55 }, false) },
             { 900, notes ({ 50, 53 }, true) }, { 900 + block, notes ({ 50 }, false) },
             { 1400, notes ({ 36, 38, 40, 41, 43, 45, 47, 49, 51, 54, 56 }, true) }, { 1900, notes ({ 36, 38, 40, 41, 43 }, false) },
             { 2400, [] (Processor& p) { p.prepareToPlay (44100.0, 256); } }, { 2400 + block, notes ({ 61, 62 }, true) },
             { 2900, edit ("m_fReleaseTime_MSEG1", "400") }, { 2900, notes ({ 52, 59, 60, 64, 67 }, false) },
             { 3400, restoreTypicalPatchWithCutoff ("1500") }, { 3400 + block, notes ({ 48, 55 }, true) } };
}

// Filter 1 feeds filter 2, which OSC B reaches as well: a voice silent in the first slot is read
// there as the second slot's source, so its input must be clear where the first slot passed it by.
std::vector<Change> slotOneFeedsSlotTwo (int block)
{
    return { { 0, edit ("m_bOscOnOff_OscB", "On") }, { 0, edit ("m_uOscRouting1_OscB", "Filter2") },
             { 0, edit ("m_uFilterRouting_Filter1", "Filter2") }, { 0, edit ("m_bOnOff_Filter2", "On") },
             { 0, edit ("m_uFilterRouting_Filter2", "FXBus1") },
             { 0, edit ("m_fReleaseTime_MSEG1", "3") }, { 300, edit ("m_uOscRouting1_OscA", "FXBus1") },
             { 700, edit ("m_uOscRouting1_OscA", "Filter1") }, { 900, notes ({ 48, 55, 64 }, false) },
             { 1500, notes ({ 50, 53 }, true) }, { 1500 + block, edit ("m_uFilterType_Filter1", "BQF LPF 12") },
             { 2200, store ("m_bOnOff_Filter1", 0.0f) }, { 2400, store ("m_bOnOff_Filter1", 1.0f) } };
}

// The oscillator leaves the slot long enough for every voice to fall silent there while the notes
// (and their envelopes) play on, and comes back: no note starts in between, so the slot finds its
// voices silent with clear inputs, and only their envelopes tell that they take part again.
std::vector<Change> oscillatorAwayUntilSilent (int block)
{
    return { { 300, edit ("m_uOscRouting1_OscA", "FXBus1") }, { 2600, edit ("m_uOscRouting1_OscA", "Filter1") },
             { 2600 + block, store ("m_fFilterCutoff_Filter1", 900.0f) }, { 3200, notes ({ 48, 55 }, false) } };
}

const KeptStateCase keptStateCases[] = {
    { "OscillatorAwayUntilSilentInCallsOfOne", 1, oscillatorAwayUntilSilent (1), 4000 },
    { "OscillatorAwayUntilSilentInCallsOfOneSubBlock", 17, oscillatorAwayUntilSilent (17), 4000 },
    { "OscillatorAwayUntilSilentInCallsOfSeveralSubBlocks", 64, oscillatorAwayUntilSilent (64), 4000 },
    { "VoiceSetMovesInCallsOfOne", 1, voiceSetMoves (1) },
    { "VoiceSetMovesInCallsOfOneSubBlock", 17, voiceSetMoves (17) },
    { "VoiceSetMovesInCallsOfSeveralSubBlocks", 64, voiceSetMoves (64) },
    { "VoiceSetMovesInCallsOfOneAndSeveralSubBlocks", 1, voiceSetMoves (65), 4000, 64 },
    { "SlotOneFeedsSlotTwoInCallsOfOne", 1, slotOneFeedsSlotTwo (1) },
    { "SlotOneFeedsSlotTwoInCallsOfOneSubBlock", 17, slotOneFeedsSlotTwo (17) },
    { "SlotOneFeedsSlotTwoInCallsOfSeveralSubBlocks", 64, slotOneFeedsSlotTwo (64) },
    { "SlotOneFeedsSlotTwoInCallsOfOneAndSeveralSubBlocks", 1, slotOneFeedsSlotTwo (65), 4000, 64 },
    // Voices end (a short release) while slot 2 is on, off and on again: an ended voice left
    // ringing when the slot went off must not ring on when it comes back.
    { "SlotTwoSwitchedOnAndOffAsVoicesEnd", 1,
      { { 0, edit ("m_fReleaseTime_MSEG1", "2") }, { 200, edit ("m_uOscRouting2_OscA", "Filter2") },
        { 200, edit ("m_uFilterRouting_Filter2", "FXBus1") }, { 300, edit ("m_bOnOff_Filter2", "On") },
        { 700, notes ({ 48, 55, 64 }, false) }, { 900, edit ("m_bOnOff_Filter2", "Off") },
        { 1400, store ("m_bOnOff_Filter2", 1.0f) }, { 1800, notes ({ 52, 59 }, false) },
        { 1810, store ("m_bOnOff_Filter2", 0.0f) }, { 2500, edit ("m_bOnOff_Filter2", "On") },
        { 2600, notes ({ 50, 53 }, true) }, { 3200, edit ("m_bOnOff_Filter2", "Off") }, { 3500, edit ("m_bOnOff_Filter2", "On") } } },
    // A voice that ends leaves its lane, and the voices after it move up by one lane.
    { "EndedVoicesLeaveTheirLanes", 1,
      { { 0, edit ("m_fReleaseTime_MSEG1", "2") }, { 0, edit ("m_fReleaseTime_MSEG2", "2") }, { 300, notes ({ 52 }, false) }, { 1500, notes ({ 48, 67 }, false) },
        { 2500, notes ({ 52, 48 }, true) } } },
    { "SlotOneSwitchedOffAndOn", 17,
      { { 400, edit ("m_bOnOff_Filter1", "Off") }, { 1000, edit ("m_bOnOff_Filter1", "On") },
        { 1600, store ("m_bOnOff_Filter1", 0.0f) }, { 1700, store ("m_bOnOff_Filter1", 1.0f) } } },
    { "TypeLeavesTheDecimatedFamilyAndComesBack", 1,
      { { 300, edit ("m_uFilterType_Filter1", "BQF HPF 6") }, { 700, edit ("m_uFilterType_Filter1", "DQF LPF 12") },
        { 1200, edit ("m_uFilterType_Filter1", "DQF LPF 24") }, { 1800, edit ("m_uFilterType_Filter1", "DQF COMB") } } },
    { "RoutingMovesTheOscillatorAwayAndBack", 1,
      { { 300, edit ("m_uOscRouting1_OscA", "FXBus1") }, { 800, edit ("m_uOscRouting1_OscA", "Filter1") } } },
    { "VoicesEndStartAndAreStolen", 1,
      { { 250, notes ({ 48, 55, 64 }, false) }, { 900, notes ({ 50, 53, 57 }, true) },
        { 1300, notes ({ 36, 38, 40, 41, 43, 45, 47, 49, 51, 54, 56 }, true) }, { 1900, notes ({ 52, 59, 60 }, false) } } },
    { "FewerVoicesThanLanes", 17,
      { { 100, edit ("m_uPolyMode", "Poly4") }, { 600, notes ({ 61, 62 }, true) }, { 1200, edit ("m_uPolyMode", "Poly16") },
        { 1500, notes ({ 63, 65, 66 }, true) } } },
    { "RateAndBlockSizeChange", 1,
      { { 700, [] (Processor& p) { p.prepareToPlay (96000.0, 256); } }, { 1500, [] (Processor& p) { p.prepareToPlay (44100.0, 64); } } } },
    { "StateRestored", 1, { { 600, restoreTypicalPatchWithCutoff ("800") }, { 1400, restoreTypicalPatchWithCutoff ("5000") } } },
    // A held key struck again restarts its voice in the same lane: the restart must find the
    // voice's own filter state, not what it saved before the lanes began to keep it.
    { "HeldNotesStruckAgainInTheirLanes", 1,
      { { 300, notes ({ 55 }, true) }, { 900, notes ({ 48, 71 }, true) }, { 1500, notes ({ 60 }, false) },
        { 1520, notes ({ 60 }, true) } } },
    // The kept lanes glide to new coefficients, gains, drives and feedback amounts, through the
    // editor and through direct writes.
    { "CutoffResonanceDriveGainAndScaleMove", 1,
      { { 200, edit ("m_fFilterCutoff_Filter1", "900") }, { 500, store ("m_fFilterReso_Filter1", 60.0f) },
        { 800, edit ("m_fFilterDrive_Filter1", "9") }, { 1100, store ("m_fFilterGain_Filter1", 150.0f) },
        { 1400, edit ("m_fFilterScale_Filter1", "170") }, { 1700, store ("m_fFilterDrive_Filter1", 0.0f) },
        { 2000, store ("m_fFilterCutoff_Filter1", 4000.0f) }, { 2300, edit ("m_fFilterScale_Filter1", "100") } } },
    // A kept group whose gain, drive and feedback stood is taken up with its ramps as they are:
    // a target that moves for one call and comes back, or moves and stays, must ramp anew there
    // and stand again after (a gain of 0, a drive back to 0 dB, the feedback back to 0).
    { "RampTargetsMoveForOneCallAndStandAgain", 1,
      { { 300, store ("m_fFilterGain_Filter1", 150.0f) }, { 301, store ("m_fFilterGain_Filter1", 100.0f) },
        { 600, edit ("m_fFilterDrive_Filter1", "6") }, { 601, store ("m_fFilterDrive_Filter1", 0.0f) },
        { 900, store ("m_fFilterScale_Filter1", 180.0f) }, { 902, store ("m_fFilterScale_Filter1", 100.0f) },
        { 1200, store ("m_fFilterGain_Filter1", 0.0f) }, { 1500, edit ("m_fFilterGain_Filter1", "100") } } },
    { "RampTargetsMoveBetweenCallsOfSeveralSubBlocks", 64,
      { { 256, store ("m_fFilterGain_Filter1", 150.0f) }, { 320, store ("m_fFilterGain_Filter1", 100.0f) },
        { 640, edit ("m_fFilterDrive_Filter1", "6") }, { 1024, store ("m_fFilterScale_Filter1", 180.0f) },
        { 1088, store ("m_fFilterScale_Filter1", 100.0f) }, { 1600, store ("m_fFilterDrive_Filter1", 0.0f) } } },
    // Types with one, two and three units in the lanes, a per-voice type between them, and the
    // same types again, in blocks of several sub-blocks.
    { "TypesOfOneTwoAndThreeUnits", 64,
      { { 256, edit ("m_uFilterType_Filter1", "BQF LPF 18") }, { 768, edit ("m_uFilterType_Filter1", "SVF LPF 24") },
        { 1280, edit ("m_uFilterType_Filter1", "COMB FILTER") }, { 1792, edit ("m_uFilterType_Filter1", "BQF LPF 18") },
        { 2304, edit ("m_uFilterType_Filter1", "LDF LPF 36") }, { 2816, edit ("m_uFilterType_Filter1", "DQF LPF 12") } } },
    { "QuadPassInputsMoveForOneCallOrStay", 1, quadPassInputsMove (1), 11 * kSettled },
    { "QuadPassInputsMoveBetweenCallsOfOneSubBlock", 17, quadPassInputsMove (17), 11 * kSettled },
    { "QuadPassInputsMoveBetweenCallsOfSeveralSubBlocks", 64, quadPassInputsMove (64), 11 * kSettled },
    { "SteadyPassVoicesMoveInCallsOfOne", 1, steadyPassVoicesMove (1), 6 * kSettled },
    { "SteadyPassVoicesMoveInCallsOfOneSubBlock", 17, steadyPassVoicesMove (17), 6 * kSettled },
    { "SteadyPassVoicesMoveInCallsOfSeveralSubBlocks", 64, steadyPassVoicesMove (64), 6 * kSettled },
    { "SmoothedVoicesRestartInCallsOfOne", 1, smoothedVoicesRestart (1) },
    { "SmoothedVoicesRestartInCallsOfOneSubBlock", 17, smoothedVoicesRestart (17) },
    { "SmoothedVoicesRestartInCallsOfSeveralSubBlocks", 64, smoothedVoicesRestart (64) },
    { "VoicesComeAndGoInLargeBlocks", 512,
      { { 1024, notes ({ 48, 55 }, false) }, { 2048, notes ({ 36, 38, 40, 41, 43 }, true) }, { 3072, notes ({ 48 }, true) } } },
    // The same slot's voices through the second slot as well, whose groups are kept apart.
    { "BothSlotsKeepTheirGroups", 17,
      { { 0, edit ("m_uOscRouting2_OscA", "Filter2") }, { 0, edit ("m_uFilterRouting_Filter2", "FXBus1") },
        { 0, edit ("m_bOnOff_Filter2", "On") }, { 600, notes ({ 52, 64 }, false) }, { 1200, edit ("m_uFilterType_Filter2", "DQF LPF 12") },
        { 1800, notes ({ 52, 64 }, true) } } },
};

std::vector<float> renderKeepingOrForgetting (const KeptStateCase& c, bool forget)
{
    auto p = VoiceRenderHarness::makeProcessor (48000.0, 512);
    const auto keys = VoiceScenarios::setUp (*p, VoiceScenarios::Scenario::typicalPatch);
    notes (keys, true) (*p);
    std::vector<float> out;
    juce::AudioBuffer<float> buffers[2] { { 2, c.block }, { 2, c.otherBlock > 0 ? c.otherBlock : c.block } };
    juce::MidiBuffer midi;
    size_t next = 0;
    int call = 0;
    for (int start = 0; start < c.length; ++call)
    {
        auto& buffer = buffers[c.otherBlock > 0 ? call & 1 : 0];
        const int block = buffer.getNumSamples();
        while (next < c.changes.size() && c.changes[next].at <= start)
            c.changes[next++].apply (*p);
        if (forget)
            p->engine.poly.filterBank.forgetKeptState();
        buffer.clear();
        midi.clear();
        p->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                out.push_back (buffer.getSample (ch, i));
        start += block;
    }
    return out;
}

class FilterSlotKeptState : public ::testing::TestWithParam<KeptStateCase>
{
};
} // namespace

TEST_P (FilterSlotKeptState, PlaysAsSlotsThatKeepNothing)
{
    const auto& c = GetParam();
    const auto kept = renderKeepingOrForgetting (c, false);
    const auto forgotten = renderKeepingOrForgetting (c, true);
    ASSERT_EQ (kept.size(), forgotten.size());
    double level = 0.0;
    for (size_t i = 0; i < kept.size(); ++i)
    {
        level = std::max (level, (double) std::abs (forgotten[i]));
        ASSERT_EQ (kept[i], forgotten[i]) << c.name << ": value " << i << " (two channels a call)";
    }
    ASSERT_GT (level, 1.0e-3) << "the render must sound, or it would compare nothing";
}

INSTANTIATE_TEST_SUITE_P (Changes, FilterSlotKeptState, ::testing::ValuesIn (keptStateCases),
                          [] (const ::testing::TestParamInfo<KeptStateCase>& param) { return std::string (param.param.name); });

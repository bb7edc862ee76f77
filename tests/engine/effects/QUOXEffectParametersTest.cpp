/*
 * Builds a whole processor and compares the effect parameters it registered with the static row
 * tables of the effect classes. The rows of all effects are first flattened into one common type,
 * indexed by effect number, so a single loop can walk every effect on each of the three buses.
 * From there the tests follow a parameter outward: its place in the host list, its id and
 * modulation destination, its bound field, range and text. The last three drive the on/off
 * parameter, through the host or by direct calls, and watch the effect's fade state.
 */
#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/QUOXConstants.h"
#include "engine/parameters/QUOXParamConverters.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

// The fourteen effects' parameters as the processor creates them: counts per phase, host order,
// the bus rule, the bound fields and the on/off switch.

namespace
{
// One table row with the value of its bound field, independent of the effect's class.
struct RowView
{
    juce::String id;
    juce::String name;
    juce::String label;
    QUOXParameterRange range;
    float defaultValue;
    int localIndex;
    int modDestination;
    QUOXConverterPair converters;
    unsigned flags;
    // The effect's own pointer to the live value, not a copy of the value, so a load sees later
    // changes and the address can be compared with the parameter state's.
    std::atomic<float>* bound;
    // Set by rowsOf from the table a row came from; it also serves as an index into the per-phase
    // counters, so it must stay within 0 to 2.
    int phase; // 0 init, 1 initCompatibilityParameters, 2 initCompatibilityParameters5
};

// Flattens one table. row.field is a pointer to member, so effect.*(row.field) fetches the pointer
// that this very effect instance holds at that moment. The effect must therefore have created its
// parameters already, or bound is not the final pointer.
template <class Effect, std::size_t N>
void addRows (std::vector<RowView>& out, const Effect& effect, const std::array<QUOXEffectParameterRow<Effect>, N>& rows, int phase)
{
    for (const auto& row : rows)
        out.push_back ({ row.id, row.name, row.label, row.range, row.defaultValue, row.localIndex, row.modDestination,
                         row.converters, row.flags, effect.*(row.field), phase });
}

// Every row of every effect of a bus, indexed by effect number, each effect's rows in creation order.
std::array<std::vector<RowView>, CQUOXFXBus::kNumEffects> rowsOf (const CQUOXFXBus& bus)
{
    // The array index is the effect number and has to match the slot order, as the tests use it
    // for both. Effects with two tables append the init table first, which keeps their rows in
    // creation order.
    std::array<std::vector<RowView>, CQUOXFXBus::kNumEffects> rows;
    addRows (rows[0], bus.equalizer, CQUOXEq::kInitParameters, 0);
    addRows (rows[1], bus.chorus, CQUOXChorus::kInitParameters, 0);
    addRows (rows[2], bus.phaser, CQUOXPhaser::kInitParameters, 0);
    addRows (rows[3], bus.flanger, CQUOXFlanger::kInitParameters, 0);
    addRows (rows[4], bus.atomizer, CQUOXAtomizer::kInitParameters, 0);
    addRows (rows[5], bus.distortion, CQUOXDistortion::kInitParameters, 0);
    addRows (rows[6], bus.bitcrush, CQUOXBitcrush::kInitParameters, 0);
    addRows (rows[7], bus.combFilter, CQUOXCombFilterEffect::kInitParameters, 0);
    addRows (rows[8], bus.formantFilter, CQUOXFormantFilter::kInitParameters, 0);
    addRows (rows[9], bus.multibandCompressor, CQUOXMultibandCompressor::kInitParameters, 0);
    addRows (rows[10], bus.limiterGate, CQUOXCompressorExpander::kInitParameters, 0);
    addRows (rows[11], bus.stereoDelay, CQUOXStereoDelay::kInitParameters, 0);
    addRows (rows[11], bus.stereoDelay, CQUOXStereoDelay::kCompatibilityParameters, 1);
    addRows (rows[12], bus.reverb, CQUOXReverb::kInitParameters, 0);
    addRows (rows[12], bus.reverb, CQUOXReverb::kCompatibilityParameters, 1);
    addRows (rows[13], bus.waveshaper, CQUOXWaveshaper::kInitParameters, 0);
    addRows (rows[13], bus.waveshaper, CQUOXWaveshaper::kCompatibilityParameters5, 2);
    return rows;
}

// Turns a table id into the registered one. Bus index 0 keeps the bare id, and the suffix counts
// from 1: "m_bEQOnOff" with busIndex 1 becomes "m_bEQOnOff_bus2".
juce::String finalID (const juce::String& id, int busIndex)
{
    return busIndex == 0 ? id : id + "_bus" + juce::String (busIndex + 1);
}

// Expected number of rows per phase for one effect. These figures are written out by hand instead
// of taken from the tables, so a row added or dropped by mistake shows up.
struct EffectCounts
{
    int number;
    const char* name;
    int init;
    int compatibility;
    int compatibility5;
};

// Parameters each effect creates in each phase: 119 per bus in init, the delay's and the reverb's
// high cut later, the waveshaper's nine last.
constexpr EffectCounts kCounts[] = {
    { 0, "EQUALIZER", 10, 0, 0 },      { 1, "CHORUS", 7, 0, 0 },         { 2, "PHASER", 10, 0, 0 },
    { 3, "FLANGER", 10, 0, 0 },        { 4, "ATOMIZER", 12, 0, 0 },      { 5, "DISTORTION", 7, 0, 0 },
    { 6, "BITCRUSH", 7, 0, 0 },        { 7, "COMB FILTER", 6, 0, 0 },    { 8, "FORMANT FILTER", 6, 0, 0 },
    { 9, "COMPRESSOR", 18, 0, 0 },     { 10, "LIMITER / GATE", 8, 0, 0 }, { 11, "STEREO DELAY", 9, 1, 0 },
    { 12, "REVERB", 9, 1, 0 },         { 13, "WAVESHAPER", 0, 0, 9 },
};

// GoogleTest makes a new fixture object for each test, so each one starts with a fresh processor
// and no switch state carries over from another test.
class EffectParameters : public ::testing::Test
{
protected:
    std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();

    CQUOXFXBus& bus (int index) { return *processor->engine.fxBuses[(size_t) index]; }
    // The slot index is the effect number. The count test compares m_effectName with the expected
    // name at each number, which would reveal slots in another order.
    CQUOXEffect& effect (int busIndex, int number) { return *bus (busIndex).fxSlots[(size_t) number].effect; }

    // Linear search by exact id. Gives -1 when no host parameter has it, so callers assert a lower
    // bound before they compute with the index.
    int hostIndexOf (const juce::String& id) const
    {
        const auto& all = processor->getParameters();
        for (int i = 0; i < all.size(); ++i)
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]); p != nullptr && p->paramID == id)
                return i;
        return -1;
    }

    // The inverse lookup. An index out of range, or a parameter without an id, gives an empty
    // string, so a wrong offset ends in a failed comparison instead of a read past the list.
    juce::String hostIDAt (int index) const
    {
        const auto& all = processor->getParameters();
        if (index < 0 || index >= all.size())
            return {};
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[index]);
        return p != nullptr ? p->paramID : juce::String();
    }
};
} // namespace

// Counts the rows by phase from the tables, then checks that the live effects hold as many. The
// tables are the same for all buses, so bus 1's rows serve for the three.
TEST_F (EffectParameters, EachEffectCreatesItsCountInEachPhase)
{
    const auto rows = rowsOf (bus (0));
    int initTotal = 0;
    for (const auto& expected : kCounts)
    {
        int perPhase[3] = { 0, 0, 0 };
        for (const auto& row : rows[(size_t) expected.number])
            ++perPhase[row.phase];
        EXPECT_EQ (perPhase[0], expected.init) << expected.name;
        EXPECT_EQ (perPhase[1], expected.compatibility) << expected.name;
        EXPECT_EQ (perPhase[2], expected.compatibility5) << expected.name;
        initTotal += perPhase[0];

        // An effect's own list gathers the parameters of all phases: the delay's 9 and its later
        // high cut make 10.
        const int total = expected.init + expected.compatibility + expected.compatibility5;
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_EQ (effect (b, expected.number).getParameterList().size(), total) << expected.name << " on bus " << b + 1;
            EXPECT_EQ (effect (b, expected.number).m_effectName, expected.name);
        }
    }
    EXPECT_EQ (initTotal, 119);
}

// Hosts may address parameters by index, so the order matters as much as the ids. Three blocks are
// located by their first id and then walked one index at a time.
TEST_F (EffectParameters, HostOrderFollowsTheCreationPhases)
{
    // The bus blocks first (bus 1, 2, 3, effects in number order), then the six high cuts, then the
    // three waveshapers last. Without the engine's own parameters bus 1 starts at index 0.
    const int total = processor->getParameters().size();
    const int b = hostIndexOf ("m_bEQOnOff");
    ASSERT_GE (b, 0);

    const auto rows = rowsOf (bus (0));
    for (int busIndex = 0; busIndex < 3; ++busIndex)
    {
        // Each bus block is 119 long, so with b = 303 the buses start at 303, 422 and 541.
        int index = b + 119 * busIndex;
        for (const auto& effectRows : rows)
            for (const auto& row : effectRows)
            {
                // Rows of the later phases are skipped without advancing the index, because they
                // are not part of the bus block.
                if (row.phase == 0)
                {
                    EXPECT_EQ (hostIDAt (index), finalID (row.id, busIndex)) << "bus block " << busIndex + 1;
                    ++index;
                }
            }
    }

    const int highcuts = hostIndexOf ("m_fDelayHighcut");
    // A lower bound, not an equality, since other parameters may stand between the blocks: with b
    // = 303 the bus blocks end before 660, yet the high cuts are expected at 665.
    ASSERT_GE (highcuts, b + 3 * 119);
    const char* highcutOrder[] = { "m_fDelayHighcut", "m_fReverbHighcut", "m_fDelayHighcut_bus2",
                                   "m_fReverbHighcut_bus2", "m_fDelayHighcut_bus3", "m_fReverbHighcut_bus3" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (hostIDAt (highcuts + i), highcutOrder[i]);

    const int waveshapers = hostIndexOf ("m_bWaveshaperOnOff");
    ASSERT_GT (waveshapers, highcuts);
    int index = waveshapers;
    for (int busIndex = 0; busIndex < 3; ++busIndex)
        for (const auto& row : CQUOXWaveshaper::kCompatibilityParameters5)
            EXPECT_EQ (hostIDAt (index++), finalID (row.id, busIndex));
    // After three buses of nine waveshaper rows, index is one past the last. From 728 that gives
    // 728 + 27 = 755, which must be the total.
    EXPECT_EQ (index, total) << "the waveshapers are the last parameters";

    // With the engine's own parameter set in place the indexes are the published ones.
    if (total == QUOXAudioProcessor::kNumHostParameters)
    {
        // Fixed numbers catch a shift of everything by the same amount, which the relative checks
        // above would let through.
        EXPECT_EQ (b, 303);
        EXPECT_EQ (highcuts, 665);
        EXPECT_EQ (waveshapers, 728);
        EXPECT_EQ (hostIndexOf ("m_bEQOnOff_bus2"), 422);
        EXPECT_EQ (hostIndexOf ("m_fWaveshaperGain_bus3"), 754);
    }
}

// The id suffix and the name prefix depend on the bus, the label does not. Modulation destinations
// belong to bus 1 alone; parameters of buses 2 and 3 are still registered, but with destination 0.
TEST_F (EffectParameters, BusRuleGivesSuffixPrefixAndDestinations)
{
    auto& state = processor->parameterState;
    // Collected over all effects, so that both a destination used twice and one left out are
    // noticed.
    std::set<int> destinations;
    for (int busIndex = 0; busIndex < 3; ++busIndex)
    {
        const juce::String prefix = "FXBUS " + juce::String (busIndex + 1) + " ";
        for (const auto& effectRows : rowsOf (bus (busIndex)))
            for (const auto& row : effectRows)
            {
                const auto id = finalID (row.id, busIndex);
                auto* parameter = dynamic_cast<CQUOXEffect::Parameter*> (state.getParameter (id));
                ASSERT_NE (parameter, nullptr) << id;
                EXPECT_EQ (parameter->getName (1000), prefix + row.name) << id;
                EXPECT_EQ (parameter->getLabel(), row.label) << id;

                const auto registered = processor->modDestinationByParameterID.find (id);
                ASSERT_NE (registered, processor->modDestinationByParameterID.end()) << id;
                // Even a parameter that cannot be modulated needs an entry in the map; 0 stands
                // for no destination, so a missing entry and a 0 are told apart by the assertion
                // before.
                EXPECT_EQ (registered->second, busIndex == 0 ? row.modDestination : 0) << id;

                if (busIndex == 0 && row.modDestination != 0)
                {
                    // insert reports false in second when the number is already in the set, which
                    // makes the set double as the duplicate check.
                    EXPECT_TRUE (destinations.insert (row.modDestination).second) << "destination used twice: " << row.modDestination;
                    // The range record is indexed by the destination number itself. It has to
                    // repeat the parameter's start, end and skew, and point to the same parameter
                    // object.
                    const auto& record = processor->modDestinationRanges[(size_t) row.modDestination];
                    EXPECT_EQ (record.parameterID, id);
                    EXPECT_EQ (record.parameter, parameter);
                    EXPECT_EQ (record.start, row.range.start);
                    EXPECT_EQ (record.end, row.range.end);
                    EXPECT_EQ (record.skew, row.range.skew);
                }
            }
    }

    // Bus 1's effects own exactly destinations 106..179 and 206..211.
    std::set<int> expected;
    // 74 destinations in the first run and 6 in the second, 80 in all. Comparing whole sets
    // reports gaps as well as strays.
    for (int d = 106; d <= 179; ++d)
        expected.insert (d);
    for (int d = 206; d <= 211; ++d)
        expected.insert (d);
    EXPECT_EQ (destinations, expected);
}

// Goes through every row on every bus and compares the registered parameter with it, property by
// property.
TEST_F (EffectParameters, RowsBindFieldsWithRangeDefaultTextAndFlags)
{
    auto& state = processor->parameterState;
    for (int busIndex = 0; busIndex < 3; ++busIndex)
    {
        const auto rows = rowsOf (bus (busIndex));
        for (int number = 0; number < CQUOXFXBus::kNumEffects; ++number)
        {
            auto& unit = effect (busIndex, number);
            int onOffSwitches = 0;
            for (const auto& row : rows[(size_t) number])
            {
                const auto id = finalID (row.id, busIndex);
                auto* parameter = dynamic_cast<CQUOXEffect::Parameter*> (state.getParameter (id));
                ASSERT_NE (parameter, nullptr) << id;

                // Compares addresses, not values: the field must point at the very atomic the
                // parameter state updates. Two atomics that merely both held the default would
                // pass a value check.
                EXPECT_EQ (row.bound, state.getRawParameterValue (id)) << id;
                ASSERT_NE (row.bound, nullptr) << id;
                // The state keeps the default as it comes back from the (skewed) normalised form, so
                // it may differ from the table by float rounding: 1e-5 relative is far below any step.
                EXPECT_NEAR (row.bound->load(), row.defaultValue, 1.0e-5f * std::max (1.0f, std::abs (row.defaultValue))) << id;

                const auto& range = parameter->getNormalisableRange();
                EXPECT_EQ (range.start, row.range.start) << id;
                EXPECT_EQ (range.end, row.range.end) << id;
                EXPECT_EQ (range.interval, row.range.interval) << id;
                EXPECT_EQ (range.skew, row.range.skew) << id;
                EXPECT_FALSE (range.symmetricSkew) << id;

                // The expected text is made from the table's default by the row's own converter,
                // so the text must survive the float rounding of the stored value.
                EXPECT_EQ (parameter->getCurrentValueAsText(), row.converters.valueToText (row.defaultValue)) << id;
                EXPECT_EQ (parameter->isDiscrete(), (row.flags & kDiscrete) != 0) << id;
                EXPECT_TRUE (parameter->isAutomatable()) << id;
                EXPECT_FALSE (parameter->isMetaParameter()) << id;
                EXPECT_FALSE (parameter->isBoolean()) << id;

                // The row's local index files the parameter in the effect's own list.
                const auto filed = unit.m_parameters.equal_range (row.localIndex);
                ASSERT_EQ (std::distance (filed.first, filed.second), 1) << id;
                EXPECT_EQ (filed.first->second, parameter) << id;

                // The effect remembers the id of its switch with the bus suffix included, and
                // exactly one row per effect may carry the flag.
                if ((row.flags & kOnOffSwitch) != 0)
                {
                    ++onOffSwitches;
                    EXPECT_EQ (unit.m_onOffParameterID, id);
                }
            }
            EXPECT_EQ (onOffSwitches, 1) << unit.m_effectName;
        }
    }
}

// For ranges that select from a list, the end must be the last index, the list's size minus one:
// five vowels end at 4. A name added to a list without widening the range, or the reverse, fails
// here.
TEST_F (EffectParameters, ListRangesEndAtTheirListsAndDefaultsNameEntries)
{
    struct Case
    {
        const char* id;
        float rangeEnd;
        const char* defaultText;
    };
    // The rows mix list parameters with number parameters and include some ids of buses 2 and 3,
    // so suffixed parameters are covered too. The text column checks default and converter in one
    // go.
    const Case cases[] = {
        { "m_uChorusTimeBeats", (float) TimeBeatsNames.size() - 1.0f, "1" },
        { "m_uPhaserTimeBeats", (float) TimeBeatsNames.size() - 1.0f, "1" },
        { "m_uFlangerTimeBeats", (float) TimeBeatsNames.size() - 1.0f, "1" },
        { "m_uAtomizerTimeBeats", (float) TimeBeatsNames.size() - 1.0f, "1" },
        { "m_uDelayTimeBeats", (float) TimeBeatsNames.size() - 1.0f, "1" },
        { "m_uPhaserLFOWave", (float) LFOWaveNames.size() - 1.0f, "Sine" },
        { "m_uFlangerLFOWave", (float) LFOWaveNames.size() - 1.0f, "Sine" },
        { "m_uAtomizerLFOWave_bus3", (float) LFOWaveNames.size() - 1.0f, "Sine" },
        { "m_uLimiterMode", 1.0f, "Limiter" },
        { "m_uReverbMode_bus2", 1.0f, "Plate" },
        { "m_uDelayMode", 2.0f, "PingPong" },
        { "m_fFormantVowelOne", 4.0f, "A" },
        { "m_fFormantVowelTwo", 4.0f, "A" },
        { "m_uWaveshaperType", 3.0f, "HardClip" },
        { "m_uWaveshaperPrePostEq", 1.0f, "Pre" },
        { "m_fLimiterRatio", 100.0f, ":50" },
        { "m_fLimiterThreshold", 0.0f, "-24 dB" },
        { "m_fMultibandCompressorFcLow", 4000.0f, "1500 Hz" },
        { "m_fMultibandCompressorRatioHB_bus3", 100.0f, "55 :1" },
        { "m_fMultibandCompressorAttackMB", 80.0f, "4 ms" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = dynamic_cast<CQUOXEffect::Parameter*> (processor->parameterState.getParameter (c.id));
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_EQ (parameter->getNormalisableRange().end, c.rangeEnd) << c.id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.defaultText) << c.id;
    }
}

// Two flags describe the state: m_bShallBeOff is the request and changes at once, m_bIsOff says
// that the effect is silent and follows the fade.
TEST_F (EffectParameters, HostOnOffParameterSwitchesTheEffectOnAndOff)
{
    for (int busIndex = 0; busIndex < 3; ++busIndex)
        for (int number = 0; number < CQUOXFXBus::kNumEffects; ++number)
        {
            auto& unit = effect (busIndex, number);
            auto* onOff = processor->parameterState.getParameter (unit.m_onOffParameterID);
            ASSERT_NE (onOff, nullptr) << unit.m_effectName;
            ASSERT_TRUE (unit.m_bIsOff.load() && unit.m_bShallBeOff.load()) << "effects start fully off";

            // Both flags are set to the opposite of what switching on must leave, so the later
            // checks prove that the change wrote them.
            processor->uiUpdateFlags[0] = false;
            processor->uiUpdateFlags[2] = true;
            // JUCE calls the listeners within this call, so the flags can be read on the next line
            // without waiting for a message loop.
            onOff->setValueNotifyingHost (1.0f);
            EXPECT_FALSE (unit.m_bShallBeOff.load()) << unit.m_effectName << " bus " << busIndex + 1;
            EXPECT_TRUE (unit.m_bIsOff.load()) << "still silent until the fade-in has run";
            EXPECT_TRUE (processor->uiUpdateFlags[0].load());
            EXPECT_FALSE (processor->uiUpdateFlags[2].load());
            // One step is taken, so the fade stands at 1. After the switch-off below, the next
            // step counts back to 0, and only then is the effect fully off again.
            EXPECT_EQ (unit.softFadeStep(), 1) << "the fade-in has started";

            onOff->setValueNotifyingHost (0.0f);
            EXPECT_TRUE (unit.m_bShallBeOff.load()) << unit.m_effectName << " bus " << busIndex + 1;
            EXPECT_EQ (unit.softFadeStep(), 0);
            EXPECT_TRUE (unit.m_bIsOff.load());

            // Switching one effect touches no other.
            for (int other = 0; other < CQUOXFXBus::kNumEffects; ++other)
                EXPECT_TRUE (effect (busIndex, other).m_bShallBeOff.load());
        }
}

// The value is compared exactly, with no threshold: 0.999, 1.0001 and 2 all switch off, and so do
// NaN and infinity.
TEST_F (EffectParameters, OnlyAnOnOffValueOfExactlyOneSwitchesOn)
{
    struct Case
    {
        float value;
        bool on;
    };
    const Case cases[] = { { 1.0f, true },       { 0.0f, false },  { 0.999f, false }, { 1.0001f, false },
                           { 2.0f, false },      { -1.0f, false }, { std::nanf (""), false },
                           { INFINITY, false } };
    for (int number = 0; number < CQUOXFXBus::kNumEffects; ++number)
    {
        auto& unit = effect (0, number);
        for (const auto& c : cases)
        {
            // The start is the opposite of the expected end: on for values that must switch off,
            // off for 1.0. A value that was simply ignored would therefore fail the check.
            unit.switchOn(); // a known state that only an "off" reaction changes
            if (c.on)
                unit.switchOff();
            // Calling the listener directly goes round the parameter's range handling, which is
            // how values such as NaN or 2.0 reach the comparison unchanged.
            unit.parameterChanged (unit.m_onOffParameterID, c.value);
            EXPECT_EQ (! unit.m_bShallBeOff.load(), c.on) << unit.m_effectName << " value " << c.value;
        }
    }
}

// Two halves: each effect is shown to ignore foreign switch ids, then the ids themselves are
// checked for overlaps that would defeat the matching.
TEST_F (EffectParameters, ParameterChangedReactsToItsOwnIdsOnlyWhateverTheBus)
{
    for (int number = 0; number < CQUOXFXBus::kNumEffects; ++number)
    {
        auto& unit = effect (0, number);
        // The effect starts on and the foreign ids are sent with 0, so a mistaken reaction is
        // visible as a switch-off.
        unit.switchOn();
        for (int busIndex = 0; busIndex < 3; ++busIndex)
            for (int other = 0; other < CQUOXFXBus::kNumEffects; ++other)
                if (other != number)
                    unit.parameterChanged (effect (busIndex, other).m_onOffParameterID, 0.0f);
        EXPECT_FALSE (unit.m_bShallBeOff.load()) << unit.m_effectName << " reacted to another effect's switch";

        // The bus-3 form of its own id takes the same branch (ids are matched by their bus-1 prefix).
        unit.parameterChanged (unit.m_onOffParameterID + "_bus3", 0.0f);
        EXPECT_TRUE (unit.m_bShallBeOff.load()) << unit.m_effectName;
    }

    // That prefix rule is only safe while no effect's id begins with another effect's id.
    const auto rows = rowsOf (bus (0));
    // Both orders of a pair are visited, because startsWith looks one way: an id "m_bX" would be a
    // prefix of "m_bXY", but not the other way round. Rows of all phases take part, not just the
    // switches.
    for (int a = 0; a < CQUOXFXBus::kNumEffects; ++a)
        for (int b = 0; b < CQUOXFXBus::kNumEffects; ++b)
        {
            if (a == b)
                continue;
            for (const auto& mine : rows[(size_t) a])
                for (const auto& theirs : rows[(size_t) b])
                    EXPECT_FALSE (theirs.id.startsWith (mine.id)) << mine.id << " is a prefix of " << theirs.id;
        }
}

#pragma once

#include "engine/parameters/CQUOXParamState.h"
#include "engine/parameters/QUOXConstants.h"
#include "engine/parameters/QUOXParamConverters.h"

#include <atomic>
#include <iterator>
#include <limits>

// The rows from which CQUOXParamState makes the engine's host parameters: one row per parameter,
// holding everything its createAndAddParameter call needs. The tables are plain constant arrays,
// built by constant initialisation (no code runs), so they are complete before any static
// initialiser of the program could look at them. What depends on a choice list (the last index of
// a choice range, a default named by its entry) is read from the list when the parameter is made,
// not here: the lists are filled by static initialisation in another unit.
namespace quox::paramtable
{
using Field = std::atomic<float>* CQUOXParamState::*;

// start, end, interval, skew; never symmetric, no mapping functions.
struct Range
{
    float start, end, interval, skew;
};

// As a range end: the last index of the parameter's choice list.
inline constexpr float kLastEntry = std::numeric_limits<float>::lowest();

struct Default
{
    float number;
    const char* entry;  // when set, the default is this entry's index in the parameter's list
    bool ignoreCase;
};

constexpr Default value (float number) { return { number, nullptr, false }; }
constexpr Default entry (const char* text) { return { 0.0f, text, false }; }
constexpr Default entryIgnoringCase (const char* text) { return { 0.0f, text, true }; }

// A converter pair, and for choices the list it reads.
struct Text
{
    juce::String (*toText) (float);
    float (*toValue) (const juce::String&);
    const juce::StringArray* list;
};

inline constexpr Text kFloat { &paramValueToTextFloat, &paramTextToValueFloat, nullptr };
inline constexpr Text kSwitch { &paramValueToTextSwitch, &paramTextToValueSwitch, nullptr };
inline constexpr Text kInt { &paramValueToTextInt, &paramTextToValueInt, nullptr };
inline constexpr Text kInverted { &paramValueToTextInverted, &paramTextToValueInverted, nullptr };
template <const juce::StringArray& List>
inline constexpr Text kList { &paramValueToTextList<List>, &paramTextToValueList<List>, &List };

// Without flags a parameter is automatable, not meta, not discrete, and nobody listens to it.
enum Flags : int
{
    kDiscrete = 1,
    kListener = 2,  // the engine top's parameterChanged hears its changes
    kMeta = 4,
    kNotAutomatable = 8,
};

// As a label: the label is the name.
inline constexpr const char* kAsName = nullptr;

struct Row
{
    Field field;
    const char* id;
    const char* name;
    const char* label;
    Range range;
    Default defaultValue;
    Text text;
    int modDestination;
    int flags;
};

struct Table
{
    const Row* rows;
    int size;
};

// initParameters, in this order.
extern const Table globalVoicing;       // 12
extern const Table oscillatorBanks;     // 68
extern const Table noiseAndSampler;     // 24
extern const Table filters;             // 36
extern const Table lfos;                // 45
extern const Table msegEnvelopes;       // 25
extern const Table stepSeqAndArp;       // 20
extern const Table modMatrixSlots;      // 64
extern const Table editorViewAndBuses;  // 9

// The later phases.
extern const Table lfoMsegAssignments;   // initCompatibilityParameters, 5
extern const Table modMatrixPolarities;  // initCompatibilityParameters2, 16
extern const Table msegSyncAndSteps;     // initCompatibilityParameters3, 30
extern const Table wavetableEffects;     // initCompatibilityParameters4, 8
extern const Table samplerGrains;        // initCompatibilityParameters4, 3
} // namespace quox::paramtable

// A row's field and id come from one name, so a row cannot bind one parameter's field to another id.
#define QUOX_FIELD(fieldName) &CQUOXParamState::fieldName, #fieldName

#pragma once

#include <juce_core/juce_core.h>

// The fixed vocabulary of the choice parameters. An entry's index is the value a choice parameter
// stores; its text is what hosts, menus and patch files show, so the texts are part of the patch
// format. Two lists number the whole system: the index into ModMatrixDestinationNames is the
// modulation destination (0 = none, 1..211) and the index into ModMatrixSourceNames the source
// (0 = none, 1..28).
//
// The lists are built during static initialisation and never changed; they may be read from any
// thread. Static initialisers elsewhere must not read them (their build order is not fixed).

extern const juce::StringArray ModMatrixDestinationNames; // 212
extern const juce::StringArray ModMatrixSourceNames;      // 29
extern const juce::StringArray LFOWaveNames;              // 7
extern const juce::StringArray RoutingNames;              // 8
extern const juce::StringArray RoutingNamesFilter1;       // 8
extern const juce::StringArray RoutingNamesFilter2;       // 8
extern const juce::StringArray RoutingNamesFilter3;       // 8
extern const juce::StringArray RoutingNamesFXBus;         // 4
extern const juce::StringArray ArpModeNames;              // 4
extern const juce::StringArray TimeBeatsNames;            // 19
extern const juce::StringArray NoiseTypeNames;            // 3
extern const juce::StringArray MSEGNames;                 // 5
extern const juce::StringArray MSEGNamesWithNone;         // 6
extern const juce::StringArray FilterTypeNames;           // 62
extern const juce::StringArray PolarityNames;             // 2
extern const juce::StringArray PolyModeNames;             // 3
extern const juce::StringArray NoteNames;                 // 128
extern const juce::StringArray WavetableEffectNames;      // 30

// Four equal single-precision lanes, aligned for vector loads.
struct QUOXVectorConstant
{
    alignas (16) float lanes[4];
};

inline constexpr QUOXVectorConstant vecOne { { 1.0f, 1.0f, 1.0f, 1.0f } };
inline constexpr QUOXVectorConstant vecMinusOne { { -1.0f, -1.0f, -1.0f, -1.0f } };
inline constexpr QUOXVectorConstant vecMinusFour { { -4.0f, -4.0f, -4.0f, -4.0f } };
inline constexpr QUOXVectorConstant vecTenThirteenths { { 10.0f / 13.0f, 10.0f / 13.0f, 10.0f / 13.0f, 10.0f / 13.0f } };
inline constexpr QUOXVectorConstant vecThreeThirteenths { { 3.0f / 13.0f, 3.0f / 13.0f, 3.0f / 13.0f, 3.0f / 13.0f } };
inline constexpr QUOXVectorConstant vecHalf { { 0.5f, 0.5f, 0.5f, 0.5f } };

// Scale the smoothed random drift signals back to unit size: about 1 / sqrt (1 - a) for the
// smoothing factor a of the generator that reads each.
inline constexpr float driftScaleOscillator = 316.22778f; // a = 0.99999
inline constexpr float driftScaleSlow = 999.99994f;       // a = 0.999999
inline constexpr float driftScaleFast = 31.622774f;       // a = 0.999

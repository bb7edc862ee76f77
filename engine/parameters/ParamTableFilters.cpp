/*
 * Supplies the engine with the parameter descriptions for three filters as constant data, with no
 * function of its own. Each row ties an engine member to its texts, range, default, kind, a number
 * and flags, and the rows end up in one table that carries their count. The three filters use the
 * same twelve-row layout, so a row's position follows from the filter and the place inside its
 * block. Code that walks the table gets the rows in array order, which makes that order part of
 * the data: rows must not be sorted or regrouped.
 */
#include "engine/parameters/QUOXParamTable.h"

// Filters 1 to 3.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 105-140: twelve per filter.
const Row filterRows[] = {
    /* 105 */ { QUOX_FIELD (m_bOnOff_Filter1), "Filter 1 On / off", "Switch filter 1 on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 106 */ { QUOX_FIELD (m_uFilterRouting_Filter1), "Filter 1 Routing", kAsName, { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNamesFilter1>, 0, kDiscrete },
    /* 107 */ { QUOX_FIELD (m_uFilterRouting2_Filter1), "Filter 1 Routing 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNamesFilter1>, 0, kDiscrete },
    /* 108 */ { QUOX_FIELD (m_uFilterType_Filter1), "Filter 1 Type", kAsName, { 0, kLastEntry, 1, 1 }, entryIgnoringCase ("DQF LPF 12"), kList<FilterTypeNames>, 0, kDiscrete },
    /* 109 */ { QUOX_FIELD (m_fFilterCutoff_Filter1), "Filter 1 Cutoff (hz)", kAsName, { 20, 28000, 0.001f, 0.3f }, value (28000), kFloat, 86, 0 },
    /* 110 */ { QUOX_FIELD (m_fFilterReso_Filter1), "Filter 1 Resonance", kAsName, { 0, 100, 0.0001f, 0.3f }, value (0), kFloat, 87, 0 },
    /* 111 */ { QUOX_FIELD (m_fFilterDrive_Filter1), "Filter 1 Drive in dB - pre gain (0 - full, >0 overdrive)", kAsName, { -20, 20, 0, 1 }, value (0), kFloat, 85, 0 },
    /* 112 */ { QUOX_FIELD (m_fFilterDryWet_Filter1), "Filter 1 Dry - wet", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 84, 0 },
    /* 113 */ { QUOX_FIELD (m_uVCFEnv_Filter1), "Filter 1 Envelope", "Envelope used as filter 1 envelope", { 0, kLastEntry, 1, 1 }, value (1), kList<MSEGNames>, 0, kDiscrete },
    /* 114 */ { QUOX_FIELD (m_fVCFEnvMod_Filter1), "Filter 1 VCF envelope modulation", kAsName, { -100, 100, 0, 1 }, value (100), kFloat, 88, 0 },
    /* 115 */ { QUOX_FIELD (m_fFilterScale_Filter1), "Filter 1 scale (gain for peak, shelf filters)", "Filter 1 scale (gain for notch, peak, shelf filters)", { 0, 200, 0, 1 }, value (100), kFloat, 89, 0 },
    /* 116 */ { QUOX_FIELD (m_fFilterGain_Filter1), "Filter 1 output gain", kAsName, { 0, 200, 0, 1 }, value (100), kFloat, 90, 0 },
    /* 117 */ { QUOX_FIELD (m_bOnOff_Filter2), "Filter 2 On / off", "Switch filter 2 on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 118 */ { QUOX_FIELD (m_uFilterRouting_Filter2), "Filter 2 Routing", kAsName, { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNamesFilter2>, 0, kDiscrete },
    /* 119 */ { QUOX_FIELD (m_uFilterRouting2_Filter2), "Filter 2 Routing 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNamesFilter2>, 0, kDiscrete },
    /* 120 */ { QUOX_FIELD (m_uFilterType_Filter2), "Filter 2 Type", kAsName, { 0, kLastEntry, 1, 1 }, entryIgnoringCase ("DQF HPF 12"), kList<FilterTypeNames>, 0, kDiscrete },
    /* 121 */ { QUOX_FIELD (m_fFilterCutoff_Filter2), "Filter 2 Cutoff (hz)", kAsName, { 20, 28000, 0.001f, 0.3f }, value (28000), kFloat, 93, 0 },
    /* 122 */ { QUOX_FIELD (m_fFilterReso_Filter2), "Filter 2 Resonance", kAsName, { 0, 100, 0.0001f, 0.3f }, value (0), kFloat, 94, 0 },
    /* 123 */ { QUOX_FIELD (m_fFilterDrive_Filter2), "Filter 2 Drive in dB - pre gain (0 - full, >0 overdrive)", kAsName, { -20, 20, 0, 1 }, value (0), kFloat, 92, 0 },
    /* 124 */ { QUOX_FIELD (m_fFilterDryWet_Filter2), "Filter 2 Dry - wet", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 91, 0 },
    /* 125 */ { QUOX_FIELD (m_uVCFEnv_Filter2), "Filter 2 Envelope", "Envelope used as filter 2 envelope", { 0, kLastEntry, 1, 1 }, value (1), kList<MSEGNames>, 0, kDiscrete },
    /* 126 */ { QUOX_FIELD (m_fVCFEnvMod_Filter2), "Filter 2 VCF envelope modulation", kAsName, { -100, 100, 0, 1 }, value (100), kFloat, 95, 0 },
    /* 127 */ { QUOX_FIELD (m_fFilterScale_Filter2), "Filter 2 scale (gain for peak, shelf filters)", "Filter 2 scale (gain for notch, peak, shelf filters)", { 0, 200, 0, 1 }, value (100), kFloat, 96, 0 },
    /* 128 */ { QUOX_FIELD (m_fFilterGain_Filter2), "Filter 2 output gain", kAsName, { 0, 200, 0, 1 }, value (100), kFloat, 97, 0 },
    /* 129 */ { QUOX_FIELD (m_bOnOff_Filter3), "Filter 3 On / off", "Switch filter 3 on / off", { 0, 1, 1, 1 }, value (0), kSwitch, 0, kDiscrete | kListener },
    /* 130 */ { QUOX_FIELD (m_uFilterRouting_Filter3), "Filter 3 Routing", kAsName, { 0, kLastEntry, 1, 1 }, entry ("FXBus1"), kList<RoutingNamesFilter3>, 0, kDiscrete },
    /* 131 */ { QUOX_FIELD (m_uFilterRouting2_Filter3), "Filter 3 Routing 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<RoutingNamesFilter3>, 0, kDiscrete },
    /* 132 */ { QUOX_FIELD (m_uFilterType_Filter3), "Filter 3 Type", kAsName, { 0, kLastEntry, 1, 1 }, entryIgnoringCase ("DQF LDF 12"), kList<FilterTypeNames>, 0, kDiscrete },
    /* 133 */ { QUOX_FIELD (m_fFilterCutoff_Filter3), "Filter 3 Cutoff (hz)", kAsName, { 20, 28000, 0.001f, 0.3f }, value (28000), kFloat, 100, 0 },
    /* 134 */ { QUOX_FIELD (m_fFilterReso_Filter3), "Filter 3 Resonance", kAsName, { 0, 100, 0.0001f, 0.3f }, value (0), kFloat, 101, 0 },
    /* 135 */ { QUOX_FIELD (m_fFilterDrive_Filter3), "Filter 3 Drive in dB - pre gain (0 - full, >0 overdrive)", kAsName, { -20, 20, 0, 1 }, value (0), kFloat, 99, 0 },
    /* 136 */ { QUOX_FIELD (m_fFilterDryWet_Filter3), "Filter 3 Dry - wet", kAsName, { 0, 100, 0, 1 }, value (100), kFloat, 98, 0 },
    /* 137 */ { QUOX_FIELD (m_uVCFEnv_Filter3), "Filter 3 Envelope", "Envelope used as filter 3 envelope", { 0, kLastEntry, 1, 1 }, value (1), kList<MSEGNames>, 0, kDiscrete },
    /* 138 */ { QUOX_FIELD (m_fVCFEnvMod_Filter3), "Filter 3 VCF envelope modulation", kAsName, { -100, 100, 0, 1 }, value (100), kFloat, 102, 0 },
    /* 139 */ { QUOX_FIELD (m_fFilterScale_Filter3), "Filter 3 scale (gain for peak, shelf filters)", "Filter 3 scale (gain for notch, peak, shelf filters)", { 0, 200, 0, 1 }, value (100), kFloat, 103, 0 },
    /* 140 */ { QUOX_FIELD (m_fFilterGain_Filter3), "Filter 3 output gain", kAsName, { 0, 200, 0, 1 }, value (100), kFloat, 104, 0 },
};
// The count comes from the array itself, so adding a row needs no second edit; here it is 36,
// three blocks of twelve. std::size accepts a real array and refuses a bare pointer, so the rows
// have to stay an array visible at this point. It returns an unsigned type, hence the cast to int,
// which also avoids a narrowing error inside the braces. A const at namespace scope is private to
// its source file unless an earlier declaration says extern, so other files can reach this table
// only through such a declaration ahead of this line.
const Table filters { filterRows, (int) std::size (filterRows) };
} // namespace quox::paramtable

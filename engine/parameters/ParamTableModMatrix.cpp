/*
 * Describes the modulation matrix to the host as constant data: sixteen slots, each spread over
 * five rows that share a slot number. Source, destination, value and curve rows sit in one table,
 * polarity rows in a second one, because the two sets belong to different creating phases with
 * separate numbering. Nothing here runs per note or per block; the rows are fixed descriptions,
 * and each pairs an engine member with its texts, bounds, default, kind of value and flags. A slot
 * is complete only when both tables have been turned into parameters, so a change to the number of
 * slots touches five groups of rows.
 */
#include "engine/parameters/QUOXParamTable.h"

// Modulation-matrix slots 1 to 16.
// Each row is one host parameter of the engine, in creation order; the number in front of a row is
// its place in the creating phase. Texts are kept character for character, slips of the pen and
// trailing blanks included: hosts, stored patches and MIDI mappings know the parameters by them.

namespace quox::paramtable
{

// initParameters 231-294: the sixteen sources, destinations, values, then curves.
const Row modMatrixSlotRows[] = {
    /* 231 */ { QUOX_FIELD (m_uModMatSrce1), "ModMatrix Source 1", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 232 */ { QUOX_FIELD (m_uModMatSrce2), "ModMatrix Source 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 233 */ { QUOX_FIELD (m_uModMatSrce3), "ModMatrix Source 3", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 234 */ { QUOX_FIELD (m_uModMatSrce4), "ModMatrix Source 4", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 235 */ { QUOX_FIELD (m_uModMatSrce5), "ModMatrix Source 5", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 236 */ { QUOX_FIELD (m_uModMatSrce6), "ModMatrix Source 6", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 237 */ { QUOX_FIELD (m_uModMatSrce7), "ModMatrix Source 7", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 238 */ { QUOX_FIELD (m_uModMatSrce8), "ModMatrix Source 8", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 239 */ { QUOX_FIELD (m_uModMatSrce9), "ModMatrix Source 9", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 240 */ { QUOX_FIELD (m_uModMatSrce10), "ModMatrix Source 10", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 241 */ { QUOX_FIELD (m_uModMatSrce11), "ModMatrix Source 11", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 242 */ { QUOX_FIELD (m_uModMatSrce12), "ModMatrix Source 12", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 243 */ { QUOX_FIELD (m_uModMatSrce13), "ModMatrix Source 13", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 244 */ { QUOX_FIELD (m_uModMatSrce14), "ModMatrix Source 14", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 245 */ { QUOX_FIELD (m_uModMatSrce15), "ModMatrix Source 15", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 246 */ { QUOX_FIELD (m_uModMatSrce16), "ModMatrix Source 16", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixSourceNames>, 0, kDiscrete | kListener },
    /* 247 */ { QUOX_FIELD (m_uModMatDest1), "ModMatrix Destination 1", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 248 */ { QUOX_FIELD (m_uModMatDest2), "ModMatrix Destination 2", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 249 */ { QUOX_FIELD (m_uModMatDest3), "ModMatrix Destination 3", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 250 */ { QUOX_FIELD (m_uModMatDest4), "ModMatrix Destination 4", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 251 */ { QUOX_FIELD (m_uModMatDest5), "ModMatrix Destination 5", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 252 */ { QUOX_FIELD (m_uModMatDest6), "ModMatrix Destination 6", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 253 */ { QUOX_FIELD (m_uModMatDest7), "ModMatrix Destination 7", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 254 */ { QUOX_FIELD (m_uModMatDest8), "ModMatrix Destination 8", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 255 */ { QUOX_FIELD (m_uModMatDest9), "ModMatrix Destination 9", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 256 */ { QUOX_FIELD (m_uModMatDest10), "ModMatrix Destination 10", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 257 */ { QUOX_FIELD (m_uModMatDest11), "ModMatrix Destination 11", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 258 */ { QUOX_FIELD (m_uModMatDest12), "ModMatrix Destination 12", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 259 */ { QUOX_FIELD (m_uModMatDest13), "ModMatrix Destination 13", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 260 */ { QUOX_FIELD (m_uModMatDest14), "ModMatrix Destination 14", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 261 */ { QUOX_FIELD (m_uModMatDest15), "ModMatrix Destination 15", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 262 */ { QUOX_FIELD (m_uModMatDest16), "ModMatrix Destination 16", kAsName, { 0, kLastEntry, 1, 1 }, value (0), kList<ModMatrixDestinationNames>, 0, kDiscrete | kListener },
    /* 263 */ { QUOX_FIELD (m_fModMatVal1), "ModMatrix Value 1 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 183, kListener },
    /* 264 */ { QUOX_FIELD (m_fModMatVal2), "ModMatrix Value 2 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 184, kListener },
    /* 265 */ { QUOX_FIELD (m_fModMatVal3), "ModMatrix Value 3 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 185, kListener },
    /* 266 */ { QUOX_FIELD (m_fModMatVal4), "ModMatrix Value 4 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 186, kListener },
    /* 267 */ { QUOX_FIELD (m_fModMatVal5), "ModMatrix Value 5 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 187, kListener },
    /* 268 */ { QUOX_FIELD (m_fModMatVal6), "ModMatrix Value 6 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 188, kListener },
    /* 269 */ { QUOX_FIELD (m_fModMatVal7), "ModMatrix Value 7 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 189, kListener },
    /* 270 */ { QUOX_FIELD (m_fModMatVal8), "ModMatrix Value 8 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 190, kListener },
    /* 271 */ { QUOX_FIELD (m_fModMatVal9), "ModMatrix Value 9 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 191, kListener },
    /* 272 */ { QUOX_FIELD (m_fModMatVal10), "ModMatrix Value 10 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 192, kListener },
    /* 273 */ { QUOX_FIELD (m_fModMatVal11), "ModMatrix Value 11 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 193, kListener },
    /* 274 */ { QUOX_FIELD (m_fModMatVal12), "ModMatrix Value 12 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 194, kListener },
    /* 275 */ { QUOX_FIELD (m_fModMatVal13), "ModMatrix Value 13 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 195, kListener },
    /* 276 */ { QUOX_FIELD (m_fModMatVal14), "ModMatrix Value 14 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 196, kListener },
    /* 277 */ { QUOX_FIELD (m_fModMatVal15), "ModMatrix Value 15 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 197, kListener },
    /* 278 */ { QUOX_FIELD (m_fModMatVal16), "ModMatrix Value 16 (negative effect, no effect, positive effect) ", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 198, kListener },
    /* 279 */ { QUOX_FIELD (m_fModMatCurve1), "ModMatrix Curve 1", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 280 */ { QUOX_FIELD (m_fModMatCurve2), "ModMatrix Curve 2", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 281 */ { QUOX_FIELD (m_fModMatCurve3), "ModMatrix Curve 3", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 282 */ { QUOX_FIELD (m_fModMatCurve4), "ModMatrix Curve 4", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 283 */ { QUOX_FIELD (m_fModMatCurve5), "ModMatrix Curve 5", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 284 */ { QUOX_FIELD (m_fModMatCurve6), "ModMatrix Curve 6", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 285 */ { QUOX_FIELD (m_fModMatCurve7), "ModMatrix Curve 7", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 286 */ { QUOX_FIELD (m_fModMatCurve8), "ModMatrix Curve 8", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 287 */ { QUOX_FIELD (m_fModMatCurve9), "ModMatrix Curve 9", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 288 */ { QUOX_FIELD (m_fModMatCurve10), "ModMatrix Curve 10", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 289 */ { QUOX_FIELD (m_fModMatCurve11), "ModMatrix Curve 11", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 290 */ { QUOX_FIELD (m_fModMatCurve12), "ModMatrix Curve 12", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 291 */ { QUOX_FIELD (m_fModMatCurve13), "ModMatrix Curve 13", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 292 */ { QUOX_FIELD (m_fModMatCurve14), "ModMatrix Curve 14", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 293 */ { QUOX_FIELD (m_fModMatCurve15), "ModMatrix Curve 15", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
    /* 294 */ { QUOX_FIELD (m_fModMatCurve16), "ModMatrix Curve 16", kAsName, { -100, 100, 0, 1 }, value (0), kFloat, 0, kListener },
};
// Slots are grouped by kind, not by slot, so the rows of slot n stand sixteen apart: source 230 +
// n, destination 246 + n, value 262 + n, curve 278 + n. Slot 5 thus uses 235, 251, 267 and 283,
// which are array indexes 4, 20, 36 and 52. A row put in or taken out shifts each later one and
// breaks this spacing. The number before the flags is 182 + n for values, 187 for slot 5, and 0 in
// the other three groups. The count comes from the array itself, so it follows any change to the
// rows.
const Table modMatrixSlots { modMatrixSlotRows, (int) std::size (modMatrixSlotRows) };

// initCompatibilityParameters2 1-16.
const Row modMatrixPolarityRows[] = {
    /*   1 */ { QUOX_FIELD (m_uModMatPolarity1), "ModMatrix 1 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   2 */ { QUOX_FIELD (m_uModMatPolarity2), "ModMatrix 2 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   3 */ { QUOX_FIELD (m_uModMatPolarity3), "ModMatrix 3 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   4 */ { QUOX_FIELD (m_uModMatPolarity4), "ModMatrix 4 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   5 */ { QUOX_FIELD (m_uModMatPolarity5), "ModMatrix 5 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   6 */ { QUOX_FIELD (m_uModMatPolarity6), "ModMatrix 6 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   7 */ { QUOX_FIELD (m_uModMatPolarity7), "ModMatrix 7 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   8 */ { QUOX_FIELD (m_uModMatPolarity8), "ModMatrix 8 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*   9 */ { QUOX_FIELD (m_uModMatPolarity9), "ModMatrix 9 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  10 */ { QUOX_FIELD (m_uModMatPolarity10), "ModMatrix 10 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  11 */ { QUOX_FIELD (m_uModMatPolarity11), "ModMatrix 11 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  12 */ { QUOX_FIELD (m_uModMatPolarity12), "ModMatrix 12 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  13 */ { QUOX_FIELD (m_uModMatPolarity13), "ModMatrix 13 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  14 */ { QUOX_FIELD (m_uModMatPolarity14), "ModMatrix 14 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  15 */ { QUOX_FIELD (m_uModMatPolarity15), "ModMatrix 15 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
    /*  16 */ { QUOX_FIELD (m_uModMatPolarity16), "ModMatrix 16 Polarity (unipolar, bipolar)", kAsName, { 0, kLastEntry, 1, 1 }, value (1), kList<PolarityNames>, 0, kListener },
};
// Polarity rows count from 1 again because they belong to another phase than the slots above; row
// n goes with slot n, so row 5 completes rows 235, 251, 267 and 283. They must not be moved into
// the first table, since that would change the creation order of both phases. Their default is 1
// where sources, destinations, values and curves start at 0. They are list rows like sources and
// destinations, but carry kListener alone, so a row copied from the other table brings different
// flags with it. The array has to be defined before this line, as its size is taken here.
const Table modMatrixPolarities { modMatrixPolarityRows, (int) std::size (modMatrixPolarityRows) };
} // namespace quox::paramtable

/*
 * Constant four-point envelopes, filled in member order, with x rising from 0 to 1 and never
 * stepping back. At most one point in each carries the sustain flag.
 */
#include "engine/modulation/QUOXMSEGShapes.h"

//                        isDecay isSustain  xVal                  yVal  curvy
const MSEGShape MSEGShapeADSR { "ADSR",
                                { { false, false, 0.0,                  0.0, 0.5f },
                                  { true,  false, 0.009009009,          1.0, 0.5f },
                                  { false, true,  0.09909909963607788,  1.0, 0.2f },
                                  { false, false, 1.0,                  0.0, 0.2f } } };

// The last three points coincide at (1, 1), so the rise takes the whole width and the two segments
// after it have zero length (1.0 - 1.0); a slope across them would divide by zero.
const MSEGShape MSEGShapeRamp { "Ramp",
                                { { false, false, 0.0,                  0.0, 0.5f },
                                  { true,  false, 1.0,                  1.0, 0.5f },
                                  { false, true,  1.0,                  1.0, 0.5f },
                                  { false, false, 1.0,                  1.0, 0.5f } } };

// No point is flagged as sustain here, unlike in the ADSR table, and the second point's x differs
// from that table's by about 2e-10, so an exact comparison tells them apart.
const MSEGShape MSEGShapeADR { "ADR",
                               { { false, false, 0.0,                  0.0, 0.5f },
                                 { true,  false, 0.009009009227156639, 1.0, 0.8f },
                                 { false, false, 0.09909909963607788,  1.0, 0.2f },
                                 { false, false, 1.0,                  0.0, 0.2f } } };

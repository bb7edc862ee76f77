#pragma once

#include <cstdint>

// One control point of an MSEG shape or a step pattern. The last five fields describe the segment
// that ends at this point; the first six are what the editors and patches set.
struct MSEGControlPoint
{
    bool isDecay = false;     // ends the attack phase
    bool isSustain = false;   // held while the note is down; the loop's end
    bool isLoopStart = false; // the loop goes back here
    bool isMPELift = false;   // after note-off the level is scaled by the note-off velocity
    double xVal = 0.0;        // time axis, 0 to 1
    double yVal = 0.0;        // level, 0 to 1
    float curvy = 0.5f;       // bend of the segment ending here; 0.5 is nearly straight
    int32_t curveStyle = 1;

    // Derived by CQUOXMSEGData::calcSegmentCoefficients.
    double curveCoefficient = 0.0;
    double curveOffset = 0.0;
    int32_t segmentLength = 0; // samples
};

#pragma once

// The built-in MSEG shapes: four points each, loaded by CQUOXMSEGData::initToADSR, initToRamp and
// initToADR. The numbers are part of the sound of every init patch, so they stay exactly as they
// are (the curvy values are single precision on purpose).

struct MSEGShapePoint
{
    bool isDecay;
    bool isSustain;
    double xVal;
    double yVal;
    float curvy;
};

struct MSEGShape
{
    const char* name;
    MSEGShapePoint points[4];
};

extern const MSEGShape MSEGShapeADSR;
extern const MSEGShape MSEGShapeRamp;
extern const MSEGShape MSEGShapeADR;

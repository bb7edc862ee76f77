#pragma once

// The five vowel filters of the formant filter ("A", "E", "I", "O", "U", indexed by the vowel
// number) as ten-pole all-pole filters designed at FormantVowelDesignRate: c0 weights the input,
// c1 to c10 the previous ten outputs, y = c0 x + c1 y[-1] + ... + c10 y[-10].
constexpr int kFormantNumVowels = 5;
constexpr int kFormantNumCoefficients = 11;
constexpr double FormantVowelDesignRate = 44100.0;

extern const double FormantVowelCoefficients[kFormantNumVowels][kFormantNumCoefficients];

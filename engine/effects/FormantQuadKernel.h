#pragma once

#include "engine/effects/FormantOutputMix.h"
#include "engine/effects/FormantVowelSections.h"

// The formant filter's loop for a block in which nothing moves, on processors with AVX2: the four
// vowel filters (first vowel left and right, second vowel left and right) in the four lanes of one
// double-precision vector. Lane by lane the same arithmetic, in the same order, as the two-lane
// path, so the same samples bit for bit.
namespace FormantQuadKernel
{
// True when this path runs here (see quoxcpu::runsAvx2: QUOX_SSE_ONLY in the environment keeps the
// two-lane path, to compare the two).
bool available() noexcept;

// Runs samples 0 .. n - 1 of left and right in place with the filters' memories (in the effect's
// layout) until the guard trips; returns the index after the last sample run. tripped tells
// whether the guard tripped on it: the memories are then cleared, and the caller restarts its fade.
int run (const FormantVowelSections::Vowel& one, const FormantVowelSections::Vowel& two,
         double (&memories)[4][FormantVowelSections::kNumSections][2], float* left, float* right, int n,
         const FormantOutputMix& mix, bool& tripped) noexcept;
} // namespace FormantQuadKernel

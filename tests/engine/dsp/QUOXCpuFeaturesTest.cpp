/*
 * Checks kernel set names first from given flags, then as chosen on the running machine, against
 * the compiler's own processor detection.
 */
#include "engine/dsp/QUOXCpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST (QUOXCpuFeatures, KernelSetNameIsTheWidestSetChosen)
{
    struct Case
    {
        bool avx, avx2;
        const char* name;
    } cases[] = { { false, false, "SSE2" }, { true, false, "AVX" }, { true, true, "AVX2" } };
    // The flags print as digits, so a failure ending in 10 is AVX without AVX2.
    for (const auto& c : cases)
        EXPECT_STREQ (quoxcpu::kernelSetName (c.avx, c.avx2), c.name) << c.avx << c.avx2;
}

TEST (QUOXCpuFeatures, ChosenKernelSetFollowsTheProcessorUnlessSseOnlyIsAsked)
{
    // Only presence counts: QUOX_SSE_ONLY=0 still expects SSE2.
    const bool sseOnly = std::getenv ("QUOX_SSE_ONLY") != nullptr;
    EXPECT_STREQ (quoxcpu::chosenKernelSetName(), quoxcpu::kernelSetName (quoxcpu::runsAvx(), quoxcpu::runsAvx2()));
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    const char* expected = sseOnly ? "SSE2" : quoxcpu::kernelSetName (__builtin_cpu_supports ("avx"), __builtin_cpu_supports ("avx2"));
#else
    // Without the builtins the expected name is fixed, whatever the processor supports.
    const char* expected = "SSE2";
#endif
    EXPECT_STREQ (quoxcpu::chosenKernelSetName(), expected) << "QUOX_SSE_ONLY " << (sseOnly ? "set" : "not set");
}

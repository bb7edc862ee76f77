#include "engine/dsp/QUOXCpuFeatures.h"

#include <cstdlib>

namespace
{
bool sseOnlyRequested() noexcept
{
    return std::getenv ("QUOX_SSE_ONLY") != nullptr;
}

#if defined(__GNUC__) && defined(__x86_64__)
// The processor's model is read first: these may run in a static initialiser, before the
// library's own start-up code has read it.
bool detectAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") && ! sseOnlyRequested();
}

bool detectAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && ! sseOnlyRequested();
}
#else
bool detectAvx() noexcept
{
    return false;
}

bool detectAvx2() noexcept
{
    return false;
}
#endif
} // namespace

bool quoxcpu::runsAvx() noexcept
{
    // A function's own static, so that it is set before its first use whatever order the static
    // initialisers of the files run in.
    static const bool answer = detectAvx();
    return answer;
}

bool quoxcpu::runsAvx2() noexcept
{
    static const bool answer = detectAvx2();
    return answer;
}

const char* quoxcpu::kernelSetName (bool avx, bool avx2) noexcept
{
    return avx2 ? "AVX2" : avx ? "AVX" : "SSE2";
}

const char* quoxcpu::chosenKernelSetName() noexcept
{
    return kernelSetName (runsAvx(), runsAvx2());
}

namespace
{
// Both asked at load time, so no first question (and no wait on the static's guard) ever falls on
// the audio thread.
[[maybe_unused]] const bool askedAtLoad[] = { quoxcpu::runsAvx(), quoxcpu::runsAvx2() };
} // namespace

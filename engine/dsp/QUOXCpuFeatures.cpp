#include "engine/dsp/QUOXCpuFeatures.h"

#include <cstdlib>

namespace
{
bool sseOnlyRequested() noexcept
{
    return std::getenv ("QUOX_SSE_ONLY") != nullptr;
}
} // namespace

#if defined(__GNUC__) && defined(__x86_64__)
// The processor's model is read first: these may run in a static initialiser, before the
// library's own start-up code has read it.
bool quoxcpu::detectAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") && ! sseOnlyRequested();
}

bool quoxcpu::detectAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && ! sseOnlyRequested();
}
#else
bool quoxcpu::detectAvx() noexcept
{
    return false;
}

bool quoxcpu::detectAvx2() noexcept
{
    return false;
}
#endif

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

#include "processor/QUOXHostValueReport.h"

void QUOXHostValueReport::mark (int index) noexcept
{
    if (index < 0 || index >= kMaxParameters)
        return;
    words[(size_t) (index / kBitsPerWord)].fetch_or (std::uint64_t (1) << (index % kBitsPerWord), std::memory_order_release);
}

void QUOXHostValueReport::markAll() noexcept
{
    for (auto& word : words)
        word.store (~std::uint64_t (0), std::memory_order_release);
}

bool QUOXHostValueReport::isPending() const noexcept
{
    for (const auto& word : words)
        if (word.load (std::memory_order_acquire) != 0)
            return true;
    return false;
}

void QUOXHostValueReport::take (int numParameters, const std::function<void (int)>& report)
{
    for (size_t w = 0; w < words.size(); ++w)
    {
        auto bits = words[w].exchange (0, std::memory_order_acq_rel);
        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            const int index = (int) w * kBitsPerWord + bit;
            if ((bits & 1) != 0 && index < numParameters)
                report (index);
        }
    }
}

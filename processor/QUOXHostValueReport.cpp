#include "processor/QUOXHostValueReport.h"

void QUOXHostValueReport::mark (int index) noexcept
{
    if (index < 0 || index >= kMaxParameters)
        return;
    words[(size_t) (index / kBitsPerWord)].fetch_or (std::uint64_t (1) << (index % kBitsPerWord), std::memory_order_release);
    marked.store (true, std::memory_order_release);
}

void QUOXHostValueReport::markAll() noexcept
{
    for (auto& word : words)
        word.store (~std::uint64_t (0), std::memory_order_release);
    marked.store (true, std::memory_order_release);
}

bool QUOXHostValueReport::isPending() const noexcept
{
    return marked.load (std::memory_order_acquire);
}

void QUOXHostValueReport::take (int numParameters, const std::function<void (int)>& report)
{
    // Lowered first (and with acquire, so the sweep stays after it): a mark made during the sweep
    // raises it again, whether the sweep took that mark or not.
    marked.exchange (false, std::memory_order_acq_rel);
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

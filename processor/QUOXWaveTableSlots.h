#pragma once

#include "engine/wavetable/CQUOXWaveTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The current wavetable of each oscillator bank A to D, as the patch writes and reads it, with the
// banks' soft-fade and GUI change flags. Tables pass between threads only as whole shared pointers
// through atomic load and store, never edited in place once installed.
class QUOXWaveTableSlots
{
public:
    static constexpr int kNumBanks = 4;

    std::shared_ptr<CQUOXWaveTable> getCurrent (int bank) const;
    void setCurrent (int bank, std::shared_ptr<CQUOXWaveTable> table);

    void clearSoftFadeFlags();
    void raiseGuiChangeFlags();

    std::array<std::atomic<std::uint8_t>, kNumBanks> softFade {};
    std::array<std::atomic<std::uint8_t>, kNumBanks> guiChanged {};

private:
    std::array<std::shared_ptr<CQUOXWaveTable>, kNumBanks> current;
};

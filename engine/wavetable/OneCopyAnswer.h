#pragma once

#include "engine/wavetable/CQUOXWaveTable.h"

#include <cstdint>
#include <cstring>

// The last answer of a table's rendersOneCopy for its first position and neighbour, untransformed,
// kept with the table and the two increments (as bits) it was asked of. Only a render moves what
// the answer reads (the copies, the search hint): a played table is never edited in place. So a
// caller that renders nothing between its questions (cycles that only move a voice's state on)
// asks the table once per pitch, and forgets whenever it renders.
class OneCopyAnswer
{
public:
    bool ask (const CQUOXWaveTable& table, float first, float later) noexcept
    {
        uint32_t firstBits, laterBits;
        std::memcpy (&firstBits, &first, sizeof (firstBits));
        std::memcpy (&laterBits, &later, sizeof (laterBits));
        if (asked != &table || askedFirst != firstBits || askedLater != laterBits)
        {
            answer = table.rendersOneCopy (0, 0, 0, first, later);
            asked = &table;
            askedFirst = firstBits;
            askedLater = laterBits;
        }
        return answer;
    }

    void forget() noexcept { asked = nullptr; }

private:
    // The rest is read only once asked is set, which sets it all.
    const CQUOXWaveTable* asked = nullptr;
    uint32_t askedFirst, askedLater;
    bool answer;
};

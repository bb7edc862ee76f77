#pragma once

#include <cmath>
#include <vector>

// The spread table of n unison slots as a voice builds it: square roots of the integers from 2 up
// that are not squares, divided by the last of the n + 1.
inline std::vector<float> unisonSpreadTestTable (int n)
{
    std::vector<float> table;
    for (int k = 2; (int) table.size() <= n; ++k)
    {
        const int root = (int) std::lround (std::sqrt ((double) k));
        if (root * root != k)
            table.push_back (std::sqrt ((float) k));
    }
    const float last = table.back();
    for (auto& t : table)
        t /= last;
    return table;
}

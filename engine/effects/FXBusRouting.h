#pragma once

#include "engine/effects/KeptParameterBits.h"

#include <array>
#include <cstdint>

class CQUOXParamState;

// Where the sources of a block go: what each of the three effect buses gathers and what the
// master mix adds, as the routing parameters stand. Both are worked out from the same routing
// values, loaded once for the block, and kept while every one of them holds its bits.
class FXBusRouting
{
public:
    struct Routes
    {
        // What each bus gathers, one bit per entry of the gather order (see CQUOXFXBus::routingOf).
        std::array<uint32_t, 3> buses {};
        // What the master mix adds, in the same order: banks A to D (bits 0..3, once even when both
        // routings name the master), the noise (4), the sampler (5), each filter's first and second
        // routing (6 + 2f, 7 + 2f) and buses 1 to 3 (12..14).
        uint32_t master = 0;
    };

    // The routing values in the order Routes reads them: the banks' first routings, their second
    // routings, the noise's and the sampler's two, the filters' first and second routings and the
    // three bus output routings.
    static constexpr std::size_t kNumValues = 21;

    // The routes of routing values given by their bit patterns (as KeptParameterBits keeps them).
    static Routes routesOf (const std::array<uint32_t, kNumValues>& bits) noexcept;
    // The routing values of a parameter state, in that order (null for a missing parameter).
    static KeptParameterBits<kNumValues>::Sources valuesOf (const CQUOXParamState& params) noexcept;

    // Audio thread: the routes for this block. The parameter state's fields are bound once, when its
    // parameters are made; the values behind them are looked at on every call.
    const Routes& read (const CQUOXParamState& params) noexcept;
    // The next read works the routes out afresh.
    void forget() noexcept { boundTo = nullptr; }

private:
    const CQUOXParamState* boundTo = nullptr;
    KeptParameterBits<kNumValues> kept;
    Routes routes;
};

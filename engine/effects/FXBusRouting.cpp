#include "engine/effects/FXBusRouting.h"

#include "engine/parameters/CQUOXParamState.h"

namespace
{
enum : std::size_t
{
    kOscRouting1 = 0,
    kOscRouting2 = 4,
    kNoiseRouting = 8,
    kSamplerRouting = 10,
    kFilterRouting1 = 12,
    kFilterRouting2 = 15,
    kBusRouting = 18
};

// 1.0f, 2.0f, 3.0f and 7.0f: each has one bit pattern (as a float only zero has two), and no NaN
// has one of them, so comparing the patterns is the float comparison.
constexpr uint32_t kOne = 0x3f800000u, kTwo = 0x40000000u, kThree = 0x40400000u, kSeven = 0x40e00000u;
} // namespace

FXBusRouting::Routes FXBusRouting::routesOf (const std::array<uint32_t, kNumValues>& v) noexcept
{
    // The bus a source routing names as bit 16 b for bus b + 1, so that the three buses' masks are
    // gathered side by side in one word, bus b's in bits 16 b and up. The choices 4, 5 and 6
    // (0x40800000, 0x40a00000, 0x40c00000) name buses 1 to 3: d is then 0, 0x200000 or 0x400000, whose
    // bit is d >> 17 (0, 16 or 32); of the patterns with only those two bits, 0x600000 is 7.0f.
    auto bus = [] (uint32_t bits) -> uint64_t {
        const uint32_t d = bits - 0x40800000u;
        return (d & ~0x600000u) == 0 && d != 0x600000u ? uint64_t { 1 } << (d >> 17) : 0;
    };
    auto isMaster = [] (uint32_t bits) -> uint32_t { return bits == kSeven ? 1u : 0u; };

    // An oscillator, the noise or the sampler enters once even when both of its routings name the
    // bus (or the master); a filter enters once per routing that names it, so twice when both do.
    uint64_t all = 0;
    uint32_t master = 0;
    for (std::size_t b = 0; b < 4; ++b)
    {
        all |= (bus (v[kOscRouting1 + b]) | bus (v[kOscRouting2 + b])) << b;
        master |= (isMaster (v[kOscRouting1 + b]) | isMaster (v[kOscRouting2 + b])) << b;
    }
    all |= (bus (v[kNoiseRouting]) | bus (v[kNoiseRouting + 1])) << 4;
    master |= (isMaster (v[kNoiseRouting]) | isMaster (v[kNoiseRouting + 1])) << 4;
    all |= (bus (v[kSamplerRouting]) | bus (v[kSamplerRouting + 1])) << 5;
    master |= (isMaster (v[kSamplerRouting]) | isMaster (v[kSamplerRouting + 1])) << 5;
    for (std::size_t f = 0; f < 3; ++f)
    {
        all |= bus (v[kFilterRouting1 + f]) << (6 + 2 * f);
        all |= bus (v[kFilterRouting2 + f]) << (7 + 2 * f);
        master |= isMaster (v[kFilterRouting1 + f]) << (6 + 2 * f);
        master |= isMaster (v[kFilterRouting2 + f]) << (7 + 2 * f);
    }
    // Earlier buses, already finished: the bus output routings list "---", "FXBus2", "FXBus3",
    // "Master".
    const uint32_t bus1 = v[kBusRouting], bus2 = v[kBusRouting + 1], bus3 = v[kBusRouting + 2];
    if (bus1 == kOne)
        all |= uint64_t { 1 } << (16 + 12);
    if (bus1 == kTwo)
        all |= uint64_t { 1 } << (32 + 12);
    if (bus2 == kTwo)
        all |= uint64_t { 1 } << (32 + 13);
    master |= (bus1 == kThree ? 1u << 12 : 0u) | (bus2 == kThree ? 1u << 13 : 0u) | (bus3 == kThree ? 1u << 14 : 0u);

    Routes routes;
    routes.buses = { (uint32_t) (all & 0xffff), (uint32_t) (all >> 16 & 0xffff), (uint32_t) (all >> 32 & 0xffff) };
    routes.master = master;
    return routes;
}

KeptParameterBits<FXBusRouting::kNumValues>::Sources FXBusRouting::valuesOf (const CQUOXParamState& p) noexcept
{
    return { p.m_uOscRouting1_OscA,     p.m_uOscRouting1_OscB,     p.m_uOscRouting1_OscC,     p.m_uOscRouting1_OscD,
             p.m_uOscRouting2_OscA,     p.m_uOscRouting2_OscB,     p.m_uOscRouting2_OscC,     p.m_uOscRouting2_OscD,
             p.m_uNoiseRouting1,        p.m_uNoiseRouting2,        p.m_uSamplerRouting1,      p.m_uSamplerRouting2,
             p.m_uFilterRouting_Filter1, p.m_uFilterRouting_Filter2, p.m_uFilterRouting_Filter3,
             p.m_uFilterRouting2_Filter1, p.m_uFilterRouting2_Filter2, p.m_uFilterRouting2_Filter3,
             p.m_uFxBusRouting,         p.m_uFxBusRouting_Bus2,    p.m_uFxBusRouting_Bus3 };
}

const FXBusRouting::Routes& FXBusRouting::read (const CQUOXParamState& params) noexcept
{
    if (&params != boundTo)
    {
        kept.bind (valuesOf (params));
        boundTo = &params;
    }
    if (! kept.stands())
        routes = routesOf (kept.allBits());
    return routes;
}

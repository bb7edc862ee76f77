#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VoiceRenderHarness;
using namespace QUOXVoiceParameterTables;

namespace
{
constexpr float kNone = 0.0f, kFilter1 = 1.0f, kFXBus1 = 4.0f, kMaster = 7.0f, kBusToMaster = 3.0f;

// A note held on a fresh processor whose every source is off but what `set` turns on (and the
// switch named, which takes the bank's set-up through its listener, bank C playing a sine).
Render renderWith (const std::function<void (CQUOXParamState&)>& set, int block, const char* switchedOn = nullptr)
{
    auto p = makeProcessor();
    auto& P = *p->engine.m_settingsObject.m_paramState;
    if (switchedOn != nullptr)
    {
        p->setParameterText (switchedOn, "On", false);
        editBankToSine (*p, 2, 1);
        p->engine.takeOverWhileIdle();
    }
    for (int b = 0; b < 4; ++b)
    {
        if (switchedOn == nullptr)
            (P.*oscOnOff[b])->store (0.0f);
        (P.*oscRouting1[b])->store (kNone);
        (P.*oscRouting2[b])->store (kNone);
    }
    for (int f = 0; f < 3; ++f)
        (P.*filterOnOff[f])->store (0.0f);
    P.m_bNoiseOnOff->store (0.0f);
    P.m_bSamplerOnOff->store (0.0f);
    set (P);
    return render (*p, { on (0, 60) }, 1024, block);
}

bool silent (const Render& r)
{
    for (size_t i = 0; i < r.left.size(); ++i)
        if (r.left[i] != 0.0f || r.right[i] != 0.0f)
            return false;
    return true;
}

// Every sample of b is exactly `scale` times the one of a (a power of two scales exactly).
bool scaled (const Render& a, const Render& b, float scale)
{
    for (size_t i = 0; i < a.left.size(); ++i)
        if (b.left[i] != a.left[i] * scale || b.right[i] != a.right[i] * scale)
            return false;
    return true;
}
} // namespace

// The master mix adds each source that sounds and names the master in a route, once per route for
// a filter and once for any other source, in a fixed order; a source that names the master but is
// silent (off) adds nothing, and one that sounds but names another place reaches the master only
// through that place. Each holds at any host block.
TEST (CQUOXXperienceMasterMix, EachSoundingSourceReachesTheMasterThroughItsRoutes)
{
    auto bankA = [] (float route1, float route2) {
        return [=] (CQUOXParamState& P) {
            (P.*oscOnOff[0])->store (1.0f);
            (P.*oscRouting1[0])->store (route1);
            (P.*oscRouting2[0])->store (route2);
        };
    };
    auto throughFilter1 = [] (float route1, float route2) {
        return [=] (CQUOXParamState& P) {
            (P.*oscOnOff[0])->store (1.0f);
            (P.*oscRouting1[0])->store (kFilter1);
            (P.*filterOnOff[0])->store (1.0f);
            (P.*filterRouting1[0])->store (route1);
            (P.*filterRouting2[0])->store (route2);
        };
    };
    auto throughBus1 = [] (float busRoute) {
        return [=] (CQUOXParamState& P) {
            (P.*oscOnOff[0])->store (1.0f);
            (P.*oscRouting1[0])->store (kFXBus1);
            P.m_uFxBusRouting->store (busRoute);
        };
    };
    enum Expect
    {
        silence,
        bankAlone,      // as bank A with only route 1 to the master
        filterOnce,     // as filter 1 with only route 1 to the master
        filterTwice,    // twice that
        sound           // anything not silent
    };
    struct Case
    {
        const char* name;
        std::function<void (CQUOXParamState&)> set;
        Expect expect;
        const char* switchedOn = nullptr;
    };
    const Case cases[] = {
        { "bank A by route 2", bankA (kNone, kMaster), bankAlone },
        { "bank A by both routes adds once", bankA (kMaster, kMaster), bankAlone },
        { "bank A routed nowhere", bankA (kNone, kNone), silence },
        { "bank A off, its routes on the master", [] (CQUOXParamState& P) {
              (P.*oscRouting1[0])->store (kMaster);
              (P.*oscRouting2[0])->store (kMaster);
          }, silence },
        { "bank C alone by route 1", [] (CQUOXParamState& P) {
              (P.*oscOnOff[0])->store (0.0f);
              (P.*oscRouting1[2])->store (kMaster);
          }, sound, "m_bOscOnOff_OscC" },
        { "noise by route 2", [] (CQUOXParamState& P) {
              P.m_bNoiseOnOff->store (1.0f);
              P.m_uNoiseRouting2->store (kMaster);
          }, sound },
        { "filter 1 by route 2", throughFilter1 (kNone, kMaster), filterOnce },
        { "filter 1 by both routes adds twice", throughFilter1 (kMaster, kMaster), filterTwice },
        { "filter 1 routed nowhere", throughFilter1 (kNone, kNone), silence },
        { "filter 1 off, its routes on the master", [] (CQUOXParamState& P) {
              (P.*oscOnOff[0])->store (1.0f);
              (P.*oscRouting1[0])->store (kFilter1);
              (P.*filterRouting1[0])->store (kMaster);
              (P.*filterRouting2[0])->store (kMaster);
          }, silence },
        { "effect bus 1 to the master", throughBus1 (kBusToMaster), sound },
        { "effect bus 1 routed nowhere", throughBus1 (kNone), silence },
    };
    for (const int block : { 1, 17, 64 })
    {
        const Render alone = renderWith (bankA (kMaster, kNone), block);
        const Render filtered = renderWith (throughFilter1 (kMaster, kNone), block);
        ASSERT_FALSE (silent (alone)) << "block " << block;
        ASSERT_FALSE (silent (filtered)) << "block " << block;
        for (const auto& c : cases)
        {
            const Render r = renderWith (c.set, block, c.switchedOn);
            switch (c.expect)
            {
                case silence: EXPECT_TRUE (silent (r)) << c.name << ", block " << block; break;
                case bankAlone: EXPECT_TRUE (scaled (alone, r, 1.0f)) << c.name << ", block " << block; break;
                case filterOnce: EXPECT_TRUE (scaled (filtered, r, 1.0f)) << c.name << ", block " << block; break;
                case filterTwice: EXPECT_TRUE (scaled (filtered, r, 2.0f)) << c.name << ", block " << block; break;
                case sound: EXPECT_FALSE (silent (r)) << c.name << ", block " << block; break;
            }
        }
    }
}

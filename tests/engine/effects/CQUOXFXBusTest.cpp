/*
 * Checks the effect bus at three levels: how a new or engine-owned bus is built and prepared, how
 * its order of effects is edited and stored, and how that order reaches the audio thread. The
 * helpers build orders as plain vectors or as stored trees, and the tests feed these through
 * readFxSequence, swapEffects and writeFxSequence. Two views of the order are compared throughout:
 * getFxSequence gives the edited order, while takeRunSequence gives the order a block would run
 * with. The second may lag behind the first while fxSequenceLock is held, but must hold each
 * effect once at all times.
 */
#include "engine/effects/CQUOXFXBus.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

namespace
{
// Position p holds effect p, so positions and effect numbers coincide. Tests compare against this
// both for a new bus and for a rejected stored order.
std::vector<int> identityOrder()
{
    std::vector<int> order (14);
    std::iota (order.begin(), order.end(), 0);
    return order;
}

// The run order is a fixed-size array while the completeness check takes a vector, hence the copy.
bool isPermutation (const std::array<int, CQUOXFXBus::kNumEffects>& order)
{
    return CQUOXFXBus::isCompleteEffectOrder (std::vector<int> (order.begin(), order.end()));
}

// A stored order: numFX (or nothing) and one "fxSequence"+p child per given entry.
juce::ValueTree storedOrder (const juce::var& numFX, const std::vector<std::pair<int, juce::var>>& positions)
{
    // A void count or entry leaves the property out altogether, which lets a case tell a missing
    // value from an unusable one such as an empty string.
    juce::ValueTree tree ("fxBusData1");
    if (! numFX.isVoid())
        tree.setProperty ("numFX", numFX, nullptr);
    for (const auto& [p, fxNo] : positions)
    {
        // The position is carried by the child's type name, for example "fxSequence3" for position
        // 3.
        juce::ValueTree child ("fxSequence" + juce::String (p));
        if (! fxNo.isVoid())
            child.setProperty ("fxNo", fxNo, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

// Entry p of the result always describes position p, which withEntry further down relies on when
// it indexes by position.
std::vector<std::pair<int, juce::var>> positionsOf (const std::vector<int>& order)
{
    std::vector<std::pair<int, juce::var>> positions;
    for (size_t p = 0; p < order.size(); ++p)
        positions.emplace_back ((int) p, order[p]);
    return positions;
}

// No position holds its own number here, since 13 - p never equals p for a whole p. A fallback to
// the identity order therefore shows at each position.
const std::vector<int> kReversed { 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
} // namespace

TEST (CQUOXFXBusStructure, NewBusHoldsTheFourteenEffectsFullyOffInNumberOrder)
{
    // The array index is the effect number, so the rows must stay in number order.
    struct Expected
    {
        const char* name;
        bool oversample;
    };
    const Expected expected[] = { { "EQUALIZER", false },     { "CHORUS", false },     { "PHASER", false },
                                  { "FLANGER", false },       { "ATOMIZER", false },   { "DISTORTION", true },
                                  { "BITCRUSH", true },       { "COMB FILTER", true }, { "FORMANT FILTER", false },
                                  { "COMPRESSOR", false },    { "LIMITER / GATE", false }, { "STEREO DELAY", false },
                                  { "REVERB", false },        { "WAVESHAPER", true } };

    CQUOXFXBus bus (nullptr, 2);
    EXPECT_EQ (bus.busIndex, 2);
    EXPECT_EQ (bus.getFxSequence(), identityOrder());
    for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
    {
        const auto& slot = bus.fxSlots[(size_t) n];
        // An assert rather than an expect, because the lines below dereference the pointer.
        ASSERT_NE (slot.effect, nullptr);
        EXPECT_EQ (slot.effect->m_effectName, expected[n].name);
        EXPECT_EQ (slot.oversample, expected[n].oversample) << expected[n].name;
        EXPECT_TRUE (slot.effect->m_bIsOff.load() && slot.effect->m_bShallBeOff.load()) << expected[n].name;
        EXPECT_EQ (slot.effect->m_iSoftFadeCounter, 0);
        EXPECT_EQ (slot.effect->m_iBusNr, 2);
        // These start values remain until a prepare that takes effect; the bare bus in the prepare
        // test still shows 41000 for that reason.
        EXPECT_EQ (slot.effect->m_iSampleRate, 41000);
        EXPECT_EQ (slot.effect->m_iExpectedSamplesPerBlock, 100);
        // slot.oversample is fixed at construction, but the effect itself is told about it only in
        // prepareToPlay.
        EXPECT_FALSE (slot.effect->m_bOversampling);
        for (int other = 0; other < n; ++other)
            EXPECT_NE (bus.fxSlots[(size_t) other].effect, slot.effect) << "each effect is present once";
    }
    // Valid bus numbers are 0 to 2, so both neighbours of that range are tried.
    EXPECT_THROW (CQUOXFXBus (nullptr, 3), std::invalid_argument);
    EXPECT_THROW (CQUOXFXBus (nullptr, -1), std::invalid_argument);
}

TEST (CQUOXFXBusStructure, EngineOwnsThreeInitialisedBuses)
{
    QUOXAudioProcessor processor;
    for (int b = 0; b < 3; ++b)
    {
        const auto& bus = *processor.engine.fxBuses[(size_t) b];
        EXPECT_EQ (bus.busIndex, b);
        EXPECT_EQ (bus.processor, &processor);
        EXPECT_EQ (bus.settings, &processor.engine.m_settingsObject);
        EXPECT_EQ (bus.getFxSequence(), identityOrder());
        // Addresses are compared, so the bus and its effects must share the engine's one settings
        // object and not hold copies.
        for (const auto& slot : bus.fxSlots)
            EXPECT_EQ (slot.effect->m_settings, &processor.engine.m_settingsObject);
    }
}

TEST (CQUOXFXBusStructure, PrepareSizesBuffersAndRunsOversampledEffectsAtFourTimesTheRate)
{
    QUOXAudioProcessor processor;
    // prepareToPlay takes its rate from the settings object, so it has to be set there before the
    // call.
    processor.engine.m_settingsObject.m_iSampleRate = 48000;
    auto& bus = *processor.engine.fxBuses[1];

    // Switch every effect fully on first, to see which ones restart their fade-in on prepare.
    for (auto& slot : bus.fxSlots)
    {
        slot.effect->switchOn();
        // The loop makes kSoftFadeLength + 1 steps, and the assert after it confirms that this
        // brings the effect out of its off state.
        for (int i = 0; i <= CQUOXEffect::kSoftFadeLength; ++i)
            slot.effect->softFadeStep();
        ASSERT_FALSE (slot.effect->m_bIsOff.load());
    }

    bus.prepareToPlay (512, 12345.0); // the rate argument is not used
    EXPECT_EQ (bus.oversampleBuffer.getNumChannels(), 2);
    // Four times the block of 512 samples. The mono buffer stays at the plain block size.
    EXPECT_EQ (bus.oversampleBuffer.getNumSamples(), 2048);
    EXPECT_EQ (bus.monoBuffer.getNumChannels(), 1);
    EXPECT_EQ (bus.monoBuffer.getNumSamples(), 512);
    for (int n = 0; n < CQUOXFXBus::kNumEffects; ++n)
    {
        const auto& slot = bus.fxSlots[(size_t) n];
        // 48000 * 4 = 192000 for the oversampled effects.
        EXPECT_EQ (slot.effect->m_iSampleRate, slot.oversample ? 192000 : 48000) << slot.effect->m_effectName;
        EXPECT_EQ (slot.effect->m_bOversampling, slot.oversample);
        // The expected block size stays at 512 even for effects that run oversampled.
        EXPECT_EQ (slot.effect->m_iExpectedSamplesPerBlock, 512);
        // Every effect but the limiter / gate starts from silence again after a prepare.
        EXPECT_EQ (slot.effect->m_bIsOff.load(), n != 10) << slot.effect->m_effectName;
        // Off now but not asked to stay off: the request to be on survives the prepare.
        EXPECT_FALSE (slot.effect->m_bShallBeOff.load());
    }

    // A bus that was never initialised has nothing to prepare against.
    CQUOXFXBus bare (nullptr, 0);
    bare.prepareToPlay (512, 48000.0);
    EXPECT_EQ (bare.oversampleBuffer.getNumSamples(), 0);
    EXPECT_EQ (bare.fxSlots[5].effect->m_iSampleRate, 41000);
}

TEST (CQUOXFXBusOrder, SwapExchangesTwoPositionsAndIgnoresUnknownEffects)
{
    CQUOXFXBus bus (nullptr, 0);
    // The arguments are effect numbers, not positions. From the identity order, effect 12 moves to
    // position 3 and effect 3 to position 12.
    bus.swapEffects (12, 3);
    const std::vector<int> expected { 0, 1, 2, 12, 4, 5, 6, 7, 8, 9, 10, 11, 3, 13 };
    EXPECT_EQ (bus.getFxSequence(), expected);

    // Covers an effect dropped on itself, then an unknown dragged effect, an unknown target and
    // both unknown. Each must leave the earlier swap untouched.
    for (auto [dragged, target] : std::initializer_list<std::pair<int, int>> { { 5, 5 }, { 20, 3 }, { 3, -1 }, { 14, 15 } })
    {
        bus.swapEffects (dragged, target);
        EXPECT_EQ (bus.getFxSequence(), expected) << dragged << " onto " << target;
    }

    bus.resetFxSequence();
    EXPECT_EQ (bus.getFxSequence(), identityOrder());
}

TEST (CQUOXFXBusOrder, WriteReplacesTheTreeAndReadBringsTheOrderBack)
{
    CQUOXFXBus bus (nullptr, 0);
    juce::ValueTree tree ("fxBusData1");
    // Old content is planted so that the counts below fail if writing only adds to the tree.
    tree.setProperty ("stale", 1, nullptr);
    tree.appendChild (juce::ValueTree ("leftover"), nullptr);

    bus.writeFxSequence (tree, nullptr);
    EXPECT_EQ (tree.getNumProperties(), 1);
    EXPECT_EQ ((int) tree.getProperty ("numFX"), 14);
    ASSERT_EQ (tree.getNumChildren(), 14);
    for (int p = 0; p < 14; ++p)
    {
        EXPECT_EQ (tree.getChild (p).getType().toString(), "fxSequence" + juce::String (p));
        EXPECT_EQ ((int) tree.getChild (p).getProperty ("fxNo"), p);
    }

    // A changed order survives the patch file's text form, where every property is a string.
    for (int k = 0; k < 7; ++k)
        bus.swapEffects (k, 13 - k);
    ASSERT_EQ (bus.getFxSequence(), kReversed);
    bus.writeFxSequence (tree, nullptr);
    const auto xml = tree.createXml();
    ASSERT_NE (xml, nullptr);
    const auto reread = juce::ValueTree::fromXml (xml->toString());

    CQUOXFXBus other (nullptr, 1);
    other.readFxSequence (reread);
    EXPECT_EQ (other.getFxSequence(), kReversed);
    // This tree still holds integers, while the reread one holds strings; both forms must give the
    // same order.
    other.readFxSequence (tree);
    EXPECT_EQ (other.getFxSequence(), kReversed);
}

TEST (CQUOXFXBusOrder, WriteGoesThroughTheUndoManager)
{
    CQUOXFXBus bus (nullptr, 0);
    juce::UndoManager undo;
    juce::ValueTree tree ("fxBusData2");
    // Set without the undo manager, so it is the state that undo must return to, not a step that
    // undo removes.
    tree.setProperty ("numFX", 3, nullptr);

    undo.beginNewTransaction();
    bus.writeFxSequence (tree, &undo);
    EXPECT_EQ (tree.getNumChildren(), 14);
    // One undo call must take back the new children and the changed count together, as they belong
    // to one transaction.
    undo.undo();
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_EQ ((int) tree.getProperty ("numFX"), 3);
}

TEST (CQUOXFXBusOrder, StoredOrdersAreKeptOnlyWhenComplete)
{
    std::vector<int> partial = identityOrder();
    // Expected result of the two-entry case: positions 0 and 1 come from the tree and the rest
    // from the identity order. The swap of 2 and 7 made before each read must not show through.
    partial[0] = 1;
    partial[1] = 0;

    auto duplicate = identityOrder();
    duplicate[9] = 4; // effect 4 twice, effect 9 missing

    auto fifteen = kReversed;
    fifteen.push_back (6);

    auto positions = [] (const std::vector<int>& order) { return positionsOf (order); };
    // The list is taken by value, so each case alters its own copy.
    auto withEntry = [] (std::vector<std::pair<int, juce::var>> stored, int p, juce::var value)
    {
        stored[(size_t) p].second = value;
        return stored;
    };

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        std::vector<int> expected;
    };
    // With a count of 14 but six children, positions 0 to 5 would get 13 to 8 while 6 to 13 keep
    // their own numbers; 8 to 13 then occur twice, so the order is reset. A huge count does no
    // harm when the 14 children present are complete. The fifteen-entry case is kept whole,
    // although its last entry repeats effect 6.
    const Case cases[] = {
        { "complete order", storedOrder (14, positions (kReversed)), kReversed },
        { "complete order as text", storedOrder ("14", withEntry (positions (kReversed), 3, "10")), kReversed },
        { "duplicate entry", storedOrder (14, positions (duplicate)), identityOrder() },
        { "entry above 13", storedOrder (14, withEntry (positions (kReversed), 5, 20)), identityOrder() },
        { "negative entry", storedOrder (14, withEntry (positions (kReversed), 5, -1)), identityOrder() },
        { "entry far out of range", storedOrder (14, withEntry (positions (kReversed), 5, "99999999999")), identityOrder() },
        { "non-numeric entry", storedOrder (14, withEntry (positions (kReversed), 5, "abc")), identityOrder() },
        { "entry with trailing text", storedOrder (14, withEntry (positions (kReversed), 5, "8x")), identityOrder() },
        { "fractional entry", storedOrder (14, withEntry (positions (kReversed), 5, 8.5)), identityOrder() },
        { "empty entry text", storedOrder (14, withEntry (positions (kReversed), 5, "")), identityOrder() },
        { "non-numeric count", storedOrder ("abc", positions (kReversed)), identityOrder() },
        { "no count", storedOrder (juce::var(), positions (kReversed)), identityOrder() },
        { "negative count", storedOrder (-3, positions (kReversed)), identityOrder() },
        { "count above the children present", storedOrder (14, positions ({ 13, 12, 11, 10, 9, 8 })), identityOrder() },
        { "child without fxNo", storedOrder (14, withEntry (positions (kReversed), 0, juce::var())), identityOrder() },
        { "short order that stays complete", storedOrder (2, positions ({ 1, 0 })), partial },
        { "fifteen positions", storedOrder (15, positions (fifteen)), fifteen },
        { "huge count", storedOrder ("1000000000", positions (kReversed)), kReversed },
        { "not a tree at all", juce::ValueTree(), identityOrder() },
    };

    for (const auto& c : cases)
    {
        CQUOXFXBus bus (nullptr, 0);
        bus.swapEffects (2, 7); // so that a reset is visible
        bus.readFxSequence (c.tree);
        EXPECT_EQ (bus.getFxSequence(), c.expected) << c.what;
        // Must hold for the fifteen-entry order too, where the run order still has room for just
        // 14 effects.
        EXPECT_TRUE (isPermutation (bus.takeRunSequence())) << c.what;
    }
}

TEST (CQUOXFXBusOrder, AudioThreadKeepsThePreviousOrderWhileTheLockIsBusy)
{
    CQUOXFXBus bus (nullptr, 0);
    // The two iterators come from separate calls, so takeRunSequence must return a reference to
    // one lasting array; returning a copy would pair iterators of different arrays.
    EXPECT_EQ (std::vector<int> (bus.takeRunSequence().begin(), bus.takeRunSequence().end()), identityOrder());

    bus.swapEffects (0, 13);
    {
        // juce::SpinLock is not re-entrant, so a takeRunSequence that waited for it would hang
        // this thread. The inner scope releases the lock before the next take.
        const juce::SpinLock::ScopedLockType writerBusy (bus.fxSequenceLock);
        const auto& run = bus.takeRunSequence();
        EXPECT_EQ (run[0], 0) << "a busy lock must not be waited for";
        EXPECT_EQ (run[13], 13);
    }
    const auto& run = bus.takeRunSequence();
    EXPECT_EQ (run[0], 13);
    EXPECT_EQ (run[13], 0);
}

TEST (CQUOXFXBusOrder, EveryChangeOfTheOrderReachesTheNextRunOrder)
{
    // The audio thread keeps its run order while the order stays as it took it; each kind of
    // change between two blocks must still reach the next one, after any number of blocks without.
    using Change = void (*) (CQUOXFXBus&);
    struct Case
    {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        { "two effects exchanged", [] (CQUOXFXBus& b) { b.swapEffects (3, 11); } },
        { "the same two exchanged back", [] (CQUOXFXBus& b) { b.swapEffects (11, 3); } },
        { "an effect exchanged with itself", [] (CQUOXFXBus& b) { b.swapEffects (5, 5); } },
        { "an effect that is not in the order", [] (CQUOXFXBus& b) { b.swapEffects (2, 40); } },
        { "a stored order read", [] (CQUOXFXBus& b) { b.readFxSequence (storedOrder (14, positionsOf (kReversed))); } },
        { "the order reset", [] (CQUOXFXBus& b) { b.resetFxSequence(); } },
        { "the first and last exchanged", [] (CQUOXFXBus& b) { b.swapEffects (0, 13); } },
    };
    // One bus serves all cases, so each change starts from the order the previous case left.
    // Reordering the cases changes what they test.
    CQUOXFXBus bus (nullptr, 0);
    for (const auto& c : cases)
    {
        // Repeated takes make sure the current order has already been picked up before the change
        // arrives.
        for (int block = 0; block < 3; ++block)
            bus.takeRunSequence();
        c.change (bus);
        const auto expected = bus.getFxSequence();
        const auto& run = bus.takeRunSequence();
        // The edited order may be longer than the run order, so only its first kNumEffects entries
        // are compared.
        EXPECT_EQ (std::vector<int> (run.begin(), run.end()), std::vector<int> (expected.begin(), expected.begin() + CQUOXFXBus::kNumEffects))
            << c.what;
    }
}

TEST (CQUOXFXBusOrder, OrderChangesDuringBlocksNeverTearTheRunOrder)
{
    // One thread keeps exchanging and reloading orders while the other takes run orders as the
    // audio thread does; every order taken must hold each effect exactly once.
    CQUOXFXBus bus (nullptr, 0);
    // Built before the thread starts and afterwards read only by that thread.
    juce::ValueTree reversed = storedOrder (14, positionsOf (kReversed));
    std::atomic<bool> done { false };

    std::thread editor ([&] {
        for (int i = 0; i < 20000; ++i)
        {
            // The two numbers never match: their difference is 4i + 3 modulo 14, and an odd number
            // is no multiple of 14. For i = 1 the swap is 1 with 8, so each pass really changes
            // the order.
            bus.swapEffects (i % 14, (i * 5 + 3) % 14);
            if (i % 1000 == 0)
                bus.readFxSequence (reversed);
        }
        done = true;
    });

    int taken = 0;
    bool allComplete = true;
    // Runs until the editor is finished and at least 1000 orders were taken, so a fast editor
    // cannot end the test with hardly any checks.
    while (! done.load() || taken < 1000)
    {
        // Results are gathered in one flag, so a failure is reported once after the loop. After
        // the first bad order the && skips further takes, but the count still rises and the loop
        // ends.
        allComplete = allComplete && isPermutation (bus.takeRunSequence());
        ++taken;
    }
    // The editor uses locals by reference and a joinable std::thread must not be destroyed, so
    // nothing may return from the test between its start and this join.
    editor.join();
    EXPECT_TRUE (allComplete);
    EXPECT_TRUE (CQUOXFXBus::isCompleteEffectOrder (bus.getFxSequence()));
}

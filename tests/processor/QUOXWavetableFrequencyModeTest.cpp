// A change of the wavetable frequency mode rebuilds every bank's band-limited copies off the audio
// thread and hands them over; no table the audio thread plays is changed in place.
#include "QUOXPatchTestSupport.h"

using namespace QUOXPatchTestSupport;

namespace
{
// Band-limited copies of the table are those of `reference`, entry for entry, all built.
void expectBuiltLike (const CQUOXWaveTable& table, const CQUOXWaveTable& reference, const char* what)
{
    ASSERT_EQ (table.positions.size(), reference.positions.size()) << what;
    for (size_t p = 0; p < table.positions.size(); ++p)
    {
        const auto& a = table.positions[p];
        const auto& b = reference.positions[p];
        EXPECT_FALSE (a.needsRegeneration.load()) << what;
        ASSERT_EQ (a.waveTableFreqs.size(), b.waveTableFreqs.size()) << what;
        for (size_t e = 0; e < a.waveTableFreqs.size(); ++e)
        {
            EXPECT_EQ (a.waveTableFreqs[e].needsBuild.load(), 0) << what << ", entry " << e;
            ASSERT_EQ (a.waveTableFreqs[e].samples.size(), b.waveTableFreqs[e].samples.size()) << what;
            for (size_t i = 0; i < a.waveTableFreqs[e].samples.size(); i += 64)
                ASSERT_NEAR (a.waveTableFreqs[e].samples[i], b.waveTableFreqs[e].samples[i], 1e-5f) << what << ", entry " << e;
        }
    }
}

std::shared_ptr<CQUOXWaveTable> builtInMode (QUOXAudioProcessor& processor, const std::vector<float>& cycle, int mode)
{
    auto table = std::make_shared<CQUOXWaveTable> (&processor.engine.m_settingsObject);
    table->addPosition();
    table->setNaiveTable (0, cycle, true, mode);
    return table;
}
} // namespace

TEST (QUOXWavetableFrequencyMode, ANewModeRebuildsEveryBankOffTheAudioThread)
{
    QUOXAudioProcessor processor;
    auto& bankA = processor.getOscillatorBank (0);
    const auto played = bankA.getCurrentWaveTable();
    const auto saw = played->positions[0].naiveTable;
    const auto playedSamples = played->positions[0].waveTableFreqs[0].samples;
    // Bank B has an editor's table waiting: it is rebuilt as it is, not replaced.
    auto& bankB = processor.getOscillatorBank (1);
    const auto edited = bankB.takeWaveTableForEditing (true, true);
    edited->setNaiveTable (0, saw, true, 0);
    bankB.handInEditedWaveTable (edited);

    processor.setWavetableFrequencyMode (CQUOXWaveTable::kFrequencyModeDull);
    EXPECT_EQ (processor.getWavetableFrequencyMode(), CQUOXWaveTable::kFrequencyModeDull);

    EXPECT_EQ (bankA.getCurrentWaveTable(), played);
    EXPECT_EQ (played->positions[0].waveTableFreqs[0].samples, playedSamples) << "the played table is left alone";
    for (const auto& entry : played->positions[0].waveTableFreqs)
        EXPECT_EQ (entry.needsBuild.load(), 0) << "and nothing is left for the audio thread to build";

    const auto dull = builtInMode (processor, saw, CQUOXWaveTable::kFrequencyModeDull);
    ASSERT_NE (dull->positions[0].waveTableFreqs[0].samples, playedSamples) << "the modes build different copies";
    ASSERT_NE (bankA.getChangedWaveTable(), nullptr);
    expectBuiltLike (*bankA.getChangedWaveTable(), *dull, "bank A");
    EXPECT_EQ (bankB.getChangedWaveTable(), edited);
    expectBuiltLike (*edited, *dull, "bank B");
    for (int bank = 2; bank < 4; ++bank)
        EXPECT_NE (processor.getOscillatorBank (bank).getChangedWaveTable(), nullptr) << bank;
    for (int bank = 0; bank < 4; ++bank)
        EXPECT_EQ (processor.getOscillatorBank (bank).editCounter.load(), 0) << bank;

    // Taken over like any edit; the same mode again hands nothing new in.
    const auto rebuilt = bankA.getChangedWaveTable();
    ASSERT_TRUE (processor.takeOverHandOversWhenIdle());
    EXPECT_EQ (bankA.getCurrentWaveTable(), rebuilt);
    processor.setWavetableFrequencyMode (CQUOXWaveTable::kFrequencyModeDull);
    EXPECT_EQ (bankA.getChangedWaveTable(), nullptr);
}

#include "QUOXPatchTestSupport.h"

using namespace QUOXPatchTestSupport;

namespace
{
// The first place where two states differ, with some text around it, for the failure message.
std::string firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto* x = static_cast<const char*> (a.getData());
    const auto* y = static_cast<const char*> (b.getData());
    // Past the magic and the length, which differ whenever anything later does.
    size_t i = 8;
    while (i < a.getSize() && i < b.getSize() && x[i] == y[i])
        ++i;
    const size_t from = i > 60 ? i - 60 : 0;
    auto excerpt = [from] (const char* data, size_t size) {
        return std::string (data + std::min (from, size), std::min ((size_t) 160, size - std::min (from, size)));
    };
    return "sizes " + std::to_string (a.getSize()) + " and " + std::to_string (b.getSize()) + ", first difference at byte "
           + std::to_string (i) + ":\n" + excerpt (x, a.getSize()) + "\n" + excerpt (y, b.getSize());
}

// Saved, restored into a fresh processor and saved again: the same bytes.
void expectByteIdenticalRoundTrip (QUOXAudioProcessor& source)
{
    const auto first = stateOf (source);
    QUOXAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (restored.errorState.load(), 0);
    const auto second = stateOf (restored);
    EXPECT_TRUE (first == second) << firstDifference (first, second);
}

// Envelope points dragged away from their shapes' round numbers, in the played copy and the edited
// one alike, as a finished edit leaves them. Times and sync come from the randomised parameters.
void editEnvelopes (QUOXAudioProcessor& processor)
{
    auto& settings = processor.engine.m_settingsObject;
    for (int i = 0; i < 10; ++i)
    {
        auto& mseg = i < 5 ? settings.m_MSEGData[i] : settings.m_MSEGData_changed[i - 5];
        const int e = i % 5;
        const juce::ScopedLock editing (mseg.editLock);
        if (e % 2 == 0)
            mseg.initToRamp (e);
        for (size_t k = 1; k < mseg.controlPoints.size(); ++k)
        {
            if ((int) k != mseg.sustainIndex)
                mseg.controlPoints[k].yVal = std::fmod (0.1234567 * (double) (k + (size_t) e), 1.0);
            mseg.controlPoints[k].curvy = 0.3f + 0.05f * (float) k;
        }
        mseg.normalizeControlPoints();
    }
}
} // namespace

TEST (QUOXStateByteIdentity, InitPatch)
{
    QUOXAudioProcessor processor;
    expectByteIdenticalRoundTrip (processor);
}

TEST (QUOXStateByteIdentity, FourBanksSampleAndEditedEnvelopes)
{
    QUOXAudioProcessor processor;
    changeEverything (processor, 31);
    // Bank C gets more positions, one of them never given a cycle.
    auto table = makeTable (processor, "Partly Filled", 3, 77);
    table->addPosition();
    processor.getOscillatorBank (2).setWaveTable (table);
    editEnvelopes (processor);
    // The engine applies the envelope parameters to the edited shapes as it plays.
    processor.prepareToPlay (48000.0, 256);
    renderBlocks (processor, 4, 256);
    expectByteIdenticalRoundTrip (processor);
}

// A processor that restored a state and played a while saves what it plays now; that state, read
// into another processor, is saved again unchanged.
TEST (QUOXStateByteIdentity, AStateSavedAfterPlayingReadsBackUnchanged)
{
    QUOXAudioProcessor source;
    changeEverything (source, 37);
    editEnvelopes (source);
    const auto first = stateOf (source);

    QUOXAudioProcessor player;
    player.setStateInformation (first.getData(), (int) first.getSize());
    player.prepareToPlay (48000.0, 256);
    renderBlocks (player, 8, 256);
    expectByteIdenticalRoundTrip (player);
}

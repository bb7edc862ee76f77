// An editor holding a pattern's editLock for a whole edit while the audio thread renders blocks and
// host automation moves the pattern's parameters, on the audio thread and on a thread of its own.
// The listener of a pattern parameter never waits for that lock: blocks go on while it is held,
// and the rows meanwhile changed are applied once it is free, the newest value of each winning.
// Built with -DQUILLMOTH2_TSAN=ON this is also the ThreadSanitizer check of the hand-over.
#include "QUOXPatchTestSupport.h"

#include <atomic>
#include <thread>

using namespace QUOXPatchTestSupport;

namespace
{
// Sets a parameter in its own units the way a host's automation does, on the calling thread.
void automate (QUOXAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameterState.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

float valueOf (QUOXAudioProcessor& processor, const char* id)
{
    return processor.parameterState.getRawParameterValue (id)->load();
}

// Waits for a state while the other threads run (false when the wait is a hang).
template <typename Condition>
bool waitFor (Condition&& condition)
{
    for (int waited = 0; waited < QUOXWaitBound::kHangMs; ++waited)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

juce::ValueTree treeOf (const CQUOXMSEGData& data, bool isMSEG)
{
    juce::ValueTree tree ("pattern");
    data.writeToValueTree (tree, isMSEG);
    return tree;
}

// Blocks of the host's audio thread, each after automation of a glide and a sustain level. On
// request it sets the last automation values once and stops automating.
class AutomatedAudioThread
{
public:
    explicit AutomatedAudioThread (QUOXAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int count = 0; ! stop; ++count)
            {
                midi.clear();
                if (count == 0)
                    for (const int note : { 48, 55, 60 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                const juce::ScopedLock lock (processor.getCallbackLock());
                if (lastValuesRequested && ! lastValuesSet)
                {
                    automate (processor, "m_fGlide_STEPSEQ1", kLastGlide);
                    automate (processor, "m_fSustainLevel_MSEG1", kLastSustain);
                    lastValuesSet = true;
                }
                else if (! lastValuesSet)
                {
                    automate (processor, "m_fGlide_STEPSEQ1", (float) (count % 90));
                    automate (processor, "m_fSustainLevel_MSEG1", (float) ((count * 7) % 90));
                }
                buffer.clear();
                processor.processBlock (buffer, midi);
                if (hasNonFinite (buffer))
                    nonFinite = true;
                ++blocks;
            }
        });
    }
    ~AutomatedAudioThread() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    static constexpr float kLastGlide = 95.0f, kLastSustain = 40.0f;
    QUOXAudioProcessor& processor;
    std::atomic<bool> stop { false }, nonFinite { false }, lastValuesRequested { false }, lastValuesSet { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST (QUOXPatternEditStress, AnEditorHoldingThePatternsNeverHoldsUpABlock)
{
    QUOXAudioProcessor processor;
    auto& settings = processor.engine.m_settingsObject;
    auto& editedSteps = settings.m_StepSeqData_changed[0];
    auto& editedMSEG = settings.m_MSEGData_changed[0];
    {
        const juce::ScopedLock lock (editedMSEG.editLock);
        editedMSEG.initToADSR (0);
        editedMSEG.needsRecalc = 1;
    }
    AutomatedAudioThread audio (processor);

    // Host automation from a thread of its own, on rows the audio thread leaves alone.
    std::atomic<bool> stopAutomation { false };
    std::thread automation ([&] {
        for (int i = 0; ! stopAutomation; ++i)
        {
            automate (processor, "m_fGate_STEPSEQ1", (float) (10 + i % 80));
            automate (processor, "m_fAttackTime_MSEG1", (float) (5 + i % 300));
            std::this_thread::yield();
        }
    });

    constexpr int kRounds = 40;
    int roundsThatDeferred = 0;
    float marker = 0.0f;
    for (int round = 0; round < kRounds; ++round)
    {
        const juce::ScopedLock stepsLock (editedSteps.editLock);
        const juce::ScopedLock msegLock (editedMSEG.editLock);
        // The edit: a step bar and the MSEG's start level, both unique to the round.
        marker = (float) (round + 1) / (float) (kRounds + 2);
        editedSteps.stepBars[0] = marker;
        editedSteps.updateStepSeqPattern (editedSteps.glide, editedSteps.gate);
        editedMSEG.controlPoints[0].yVal = (double) marker;
        editedMSEG.needsRecalc = 1;

        // Blocks complete while the edit is in the editor's hands; a listener that waited for the
        // lock would hang here, which only the hang bound catches.
        const int deferredBefore = processor.engine.numDeferredPatternRows();
        const int blocksBefore = audio.blocks.load();
        if (round == kRounds - 1)
        {
            // The automation's last values arrive while the editor still holds the patterns.
            stopAutomation = true;
            automation.join();
            automate (processor, "m_fGate_STEPSEQ1", 33.0f);
            audio.lastValuesRequested = true;
            ASSERT_TRUE (waitFor ([&] { return audio.lastValuesSet.load(); }));
        }
        ASSERT_TRUE (waitFor ([&] { return audio.blocks.load() >= blocksBefore + 3; })) << "round " << round;
        if (processor.engine.numDeferredPatternRows() > deferredBefore)
            ++roundsThatDeferred;
    }
    // Each round's automation on the audio thread met the busy lock and was deferred.
    EXPECT_EQ (roundsThatDeferred, kRounds);

    // Once the editor lets go, the played patterns are the last edit with the newest rows.
    const float glide = valueOf (processor, "m_fGlide_STEPSEQ1"), gate = valueOf (processor, "m_fGate_STEPSEQ1");
    const float sustain = valueOf (processor, "m_fSustainLevel_MSEG1");
    EXPECT_NEAR (glide, AutomatedAudioThread::kLastGlide, 0.5f);
    EXPECT_NEAR (sustain, AutomatedAudioThread::kLastSustain, 0.5f);
    auto& playedSteps = settings.m_StepSeqData[0];
    auto& playedMSEG = settings.m_MSEGData[0];
    const bool arrived = waitFor ([&] {
        const juce::ScopedLock stepsLock (editedSteps.editLock);
        const juce::ScopedLock msegLock (editedMSEG.editLock);
        return editedSteps.needsRecalc.load() == 0 && editedMSEG.needsRecalc.load() == 0 && editedSteps.glide == glide
               && editedSteps.gate == gate && std::abs (editedMSEG.sustainLevel - (double) sustain * 0.01) < 1.0e-6;
    });
    ASSERT_TRUE (arrived) << "the deferred rows reach the edited copies, which are handed over";
    audio.finish();

    EXPECT_FLOAT_EQ (playedSteps.stepBars[0], marker);
    EXPECT_FLOAT_EQ (playedSteps.glide, glide);
    EXPECT_FLOAT_EQ (playedSteps.gate, gate);
    EXPECT_DOUBLE_EQ (playedMSEG.controlPoints[0].yVal, (double) marker);
    EXPECT_NEAR (playedMSEG.sustainLevel, (double) sustain * 0.01, 1.0e-6);
    EXPECT_TRUE (sameTrees (treeOf (playedSteps, false), treeOf (editedSteps, false)));
    EXPECT_TRUE (sameTrees (treeOf (playedMSEG, true), treeOf (editedMSEG, true)));
    EXPECT_FALSE (audio.nonFinite.load());
}

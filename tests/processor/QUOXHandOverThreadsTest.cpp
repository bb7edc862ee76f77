// The hand-overs with every thread that takes part running at once: an audio thread playing notes
// (under the callback lock, as a host's wrapper calls it), loads on loader and host threads, and the
// message thread editing tables and patterns, reading what the editor displays and taking the
// hand-overs itself whenever the audio thread pauses. Built with -DQUILLMOTH2_TSAN=ON this group is
// the ThreadSanitizer check of those paths.
#include "QUOXPatchTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace QUOXPatchTestSupport;

namespace
{
bool loadThreaded (QUOXAudioProcessor& processor, const juce::String& text)
{
    QUOXPresetElement element, out;
    {
        const juce::ScopedLock lock (processor.presetLock);
        element = processor.presetData.currentPreset;
    }
    return processor.loadPatchFile (text, false, element, 0, &out);
}

// What the editor's timers read of the engine; the sum only keeps the reads from being dropped.
float readDisplayState (QUOXAudioProcessor& processor, std::vector<float>& scope)
{
    auto& engine = processor.engine;
    float sum = (float) engine.poly.numNotesPlaying() + (float) engine.poly.numOscsPlaying();
    for (auto* voice : engine.poly.singleNotes)
        for (int b = 0; b < 4; ++b)
            sum += voice->bankWTPosition[b] + voice->bankPhaseOffset[b] + (voice->isVoiceActive() ? 1.0f : 0.0f);
    sum += (float) engine.poly.synthesiser.newestVoiceNumber;
    for (int v = 0; v < CQUOXSettings::kNumVoices; ++v)
        sum += engine.m_settingsObject.sourceDisplayValues[0][1][v];
    sum += (float) engine.m_settingsObject.m_iSampleRate;
    if (auto* ring = engine.getOutputRingBuffer())
        ring->readLatest (scope.data(), (int) scope.size());
    for (auto& mseg : engine.m_settingsObject.m_MSEGData)
        sum += (float) mseg.displayPosition[0].load (std::memory_order_relaxed);
    sum += (float) engine.m_settingsObject.m_ARPData.currentStep.load (std::memory_order_relaxed);
    return sum;
}
} // namespace

TEST (QUOXHandOverThreads, EditsLoadsBlocksAndIdleTakeOversRunTogether)
{
    QUOXAudioProcessor source;
    changeEverything (source, 17);
    const auto text = QUOXPatchFormat::documentText (*source.createPatchXML());
    const auto state = stateOf (source);

    QUOXAudioProcessor processor;
    AudioThread audio (processor, true);
    audio.waitUntilStarted();

    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    // A host thread: threaded preset loads and synchronous state restores in turn.
    std::thread host ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            if (i % 2 == 0)
                loadThreaded (processor, text);
            else
                processor.setStateInformation (state.getData(), (int) state.getSize());
            ++loads;
            for (int w = 0; w < 60 && ! stop.load(); ++w)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength), scope (512);
    float displayed = 0.0f;
    int handedIn = 0, dropped = 0;
    const auto end = juce::Time::getMillisecondCounter() + 2500;
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        // A wavetable edit the way the editor makes it, guarded against overlapping loads.
        auto& bank = processor.getOscillatorBank (i % 4);
        const QUOXPatchLoaderGuard guard (processor.patchLoadCounter);
        auto table = bank.takeWaveTableForEditing (i % 5 == 0, false);
        for (size_t k = 0; k < cycle.size(); ++k)
            cycle[k] = (float) std::sin (0.01 * (double) (k * (size_t) (i % 7 + 1)));
        table->setNaiveTable (0, cycle, false, processor.getWavetableFrequencyMode());
        (bank.handInEditedWaveTable (table, [&guard] { return guard.resultStillApplies(); }) ? handedIn : dropped)++;

        // Pattern edits under their records' locks.
        auto& settings = processor.engine.m_settingsObject;
        {
            auto& mseg = settings.m_MSEGData_changed[i % 5];
            const juce::ScopedLock lock (mseg.editLock);
            if (i % 2 == 0)
                mseg.initToRamp (i % 5);
            else
                mseg.initToADSR (i % 5);
            mseg.needsRecalc = 1;
        }
        {
            auto& arp = settings.m_ARPData_changed;
            const juce::ScopedLock lock (arp.editLock);
            arp.loadPattern (i % 17);
            arp.changed = true;
        }
        if (i % 25 == 0)
            processor.setWavetableFrequencyMode ((i / 25) % 3);

        displayed += readDisplayState (processor, scope);

        // Now and then the audio thread stops calling back, as a host suspending the plug-in
        // does: the message thread's timer takes the hand-overs meanwhile.
        if (i % 40 == 39)
        {
            audio.paused = true;
            pumpMessages (3 * (int) QUOXAudioProcessor::kIdleHandOverMs / 2);
            audio.paused = false;
        }
        pumpMessages (5);
    }
    stop = true;
    host.join();
    // The audio thread keeps answering the loads still running.
    waitForLoaders (processor);

    EXPECT_FALSE (audio.nonFinite.load());
    EXPECT_GT (loads.load(), 2);
    EXPECT_GT (handedIn, 0);
    EXPECT_TRUE (std::isfinite (displayed));
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (processor.getOscillatorBank (b).editCounter.load(), 0) << b;
        EXPECT_NE (processor.getOscillatorBank (b).getCurrentWaveTable(), nullptr) << b;
    }
    SUCCEED() << handedIn << " edits handed in, " << dropped << " dropped for overlapping a load";
}

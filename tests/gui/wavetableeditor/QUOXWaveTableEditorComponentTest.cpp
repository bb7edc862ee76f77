/*
 * Drives the editor component directly, on a real processor whose first oscillator bank holds a
 * small known table. Operations and wavetable file loads and saves run as background jobs that
 * report back through the message loop, so a test starts a job, pumps messages until a callback
 * has counted or recorded it, and then reads the bank. Single-cycle imports, sample loading and
 * sample cutting have done their work when the call returns, and their effect is read at once. Two
 * tests destroy the editor, and one of them the processor too, while jobs are still pending.
 */
#include "WaveTableEditTestSupport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "gui/wavetableeditor/QUOXWaveTableWavFile.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXMessagePump.h"
#include "../../processor/QUOXScopedDataFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace wtedit;
using RunResult = QUOXWaveTableEditorComponent::RunResult;

namespace
{
struct Alert
{
    juce::String title, message;
};

// The editor tab on a processor whose bank 0 plays a known table; alerts are collected.
struct EditorFixture
{
    // Members are built in this order and destroyed in reverse: the data folder is in place before
    // the processor is constructed and outlasts it, and the editor goes before the processor it
    // points to.
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXWaveTableEditorComponent> editor = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);
    std::vector<Alert> alerts;
    // Raised by onWaveTableFileDone and not reset between jobs, so a test that runs two file jobs
    // waits for 1 and then for 2.
    int fileJobsDone = 0;

    EditorFixture()
    {
        auto table = fourPositionTable();
        // One selected position, 0, gives each test the same known target before the bank takes
        // the table.
        table->multiSelect = false;
        table->selectedWTPos = 0;
        bank.setWaveTable (table);
        // Both callbacks capture the fixture itself, so it has to stay at one address for as long
        // as the editor can call them.
        editor->showAlert = [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) {
            alerts.push_back ({ title, message });
        };
        editor->onWaveTableFileDone = [this] { ++fileJobsDone; };
    }

    // Prefers the bank's changed table and falls back to the current one when there is none, so a
    // test sees an edit whether or not it has become the current table.
    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank.getChangedWaveTable();
        return changed != nullptr ? changed : bank.getCurrentWaveTable();
    }

    bool waitForFileJobs (int count) { return QUOXMessagePump::runUntil ([&] { return fileJobsDone >= count; }); }
};

// A mono file in the format its extension names (WAV, else AIFF).
juce::File writeMonoWav (const juce::File& file, int frames, const std::function<float (int)>& f)
{
    // A JUCE file output stream opens an existing file at its end, so an old file must go first or
    // its bytes would stay in front of the new ones.
    file.deleteFile();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    // The extension check ignores case, so "a.WAV" is written as WAV, while "b.aiff" and "c.aif"
    // both become AIFF. Both format objects live in the function because the reference has to
    // outlast this line.
    juce::AudioFormat& format = file.hasFileExtension ("wav") ? (juce::AudioFormat&) wav : (juce::AudioFormat&) aiff;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
    // The writer now owns the stream and deletes it, so the unique_ptr must let go or the stream
    // would be deleted twice.
    stream.release();
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, f (i));
    // The header gets its final lengths when the writer is destroyed on return, so callers receive
    // a finished file.
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace

TEST (QUOXWaveTableEditorComponent, OperationsRunOnTheWorkerAndTheNewestRequestWins)
{
    EditorFixture f;
    std::vector<RunResult> results;
    f.editor->onEditorOperationDone = [&] (RunResult r) { results.push_back (r); };

    // The first request starts a long generation; the next two arrive while it runs: the older of
    // them is replaced, the newest runs after it.
    f.editor->startEditorOperation (18, 100.0, 0, 0);
    // The first job must have begun before more requests arrive. Otherwise the next request could
    // replace it while it is still waiting, and no generation would run.
    ASSERT_TRUE (QUOXMessagePump::runUntil ([] { return QUOXWaveTableEditorComponent::editLock.load() == 1; }));
    // The range 0 to kN - 1 spans a whole cycle, so the zeros leave nothing of position 0 and its
    // peak can be compared with exactly 0.
    f.editor->startEditorOperation (32, 0.0, 0, kN - 1);
    f.editor->startEditorOperation (33, 0.0, 0, kN - 1);
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return ! results.empty(); }));
    EXPECT_EQ (results.back(), RunResult::handedOver);
    EXPECT_TRUE (f.editor->viewsDirty);
    const auto table = f.newest();
    // The fixture starts with four positions, so 256 shows that the generation was kept, and the
    // silent position 0 below shows that the zeros were applied on top of it.
    EXPECT_EQ (table->numPositions.load(), 256);
    // The zeros ran last (on position 0, selected by the generation).
    EXPECT_EQ (peakOf (cycleAt (*table, 0)), 0.0f);
}

TEST (QUOXWaveTableEditorComponent, ClosingTheTabWhileAJobRunsIsSafe)
{
    EditorFixture f;
    bool called = false;
    f.editor->onEditorOperationDone = [&] (RunResult) { called = true; };
    f.editor->startEditorOperation (18, 100.0, 0, 0);
    // Destroys the editor right after the request, without pumping in between, so the job's result
    // has no tab left to go to.
    f.editor.reset();
    // Keeps the message loop turning for a while, so that a late delivery would have its chance to
    // set the flag before it is checked.
    QUOXMessagePump::runFor (200);
    EXPECT_FALSE (called);
    // The job ends on its own; afterwards the service holds none.
    EXPECT_TRUE (QUOXMessagePump::runUntil ([&] { return f.processor.workerService.getNumJobs() == 0; }));
}

TEST (QUOXWaveTableEditorComponent, FileLoadInstallsTheTableOrShowsTheAlert)
{
    EditorFixture f;
    QUOXTestFolder files;
    const auto good = files.child ("four.wav");
    ASSERT_TRUE (QUOXWaveTableWavFile::write (good, *makeTable ({ saw(), sine (2), saw(), sine (4) })).wasOk());
    f.editor->startWaveTableFileLoad (good);
    ASSERT_TRUE (f.waitForFileJobs (1));
    EXPECT_TRUE (f.alerts.empty());
    ASSERT_NE (f.editor->getLoadedWaveTable(), nullptr);
    // This compares pointers: the bank holds the very table object that the editor loaded, not an
    // equal copy.
    EXPECT_EQ (f.newest(), f.editor->getLoadedWaveTable());
    EXPECT_EQ (f.newest()->waveTableName, "four.wav");
    // An exact comparison, without tolerance: writing and loading the file has to keep each sample
    // value unchanged.
    EXPECT_EQ (cycleAt (*f.newest(), 3), sine (4));
    EXPECT_EQ (f.bank.editCounter.load(), 0);

    // One sample more than three whole cycles, so the length cannot be divided into chunks and the
    // load has to fail.
    const auto bad = writeMonoWav (files.child ("bad.wav"), 3 * kN + 1, [] (int) { return 0.1f; });
    const auto before = f.newest();
    f.editor->startWaveTableFileLoad (bad);
    ASSERT_TRUE (f.waitForFileJobs (2));
    ASSERT_EQ (f.alerts.size(), 1u);
    EXPECT_EQ (f.alerts[0].title, "Failed");
    EXPECT_EQ (f.alerts[0].message, "The wavetable file has an invalid structure. Use a WAV file mith max 256 chunks of 2048 mono samples.");
    EXPECT_TRUE (f.editor->loadFailed.load());
    // A failed load leaves the same table object in the bank, not merely one with equal content.
    EXPECT_EQ (f.newest(), before);

    // A missing file and a folder are both refused before any job starts: the two alerts are there
    // without a wait and take the count from 1 to 3.
    f.editor->loadWaveTableFileByPath (files.child ("missing.wav"));
    f.editor->loadWaveTableFileByPath (files.get());
    ASSERT_EQ (f.alerts.size(), 3u);
    EXPECT_EQ (f.alerts[2].message, "Wavetable file does not exist.");
}

TEST (QUOXWaveTableEditorComponent, TheLaterOfTwoLoadsWins)
{
    EditorFixture f;
    QUOXTestFolder files;
    const auto big = files.child ("big.wav");
    const auto small = files.child ("small.wav");
    ASSERT_TRUE (QUOXWaveTableWavFile::write (big, *makeTable (std::vector<Cycle> (256, saw()))).wasOk());
    ASSERT_TRUE (QUOXWaveTableWavFile::write (small, *makeTable ({ sine (1) })).wasOk());
    // No messages are pumped between the two requests, and the 256-cycle file is the slower one to
    // load, so the second request arrives with the first still undelivered.
    f.editor->startWaveTableFileLoad (big);
    f.editor->startWaveTableFileLoad (small);
    ASSERT_TRUE (f.waitForFileJobs (1));
    // Pumps on after the first completion: if the replaced load reported as well, the count would
    // rise to 2 or the name would change to "big.wav".
    QUOXMessagePump::runFor (300);
    EXPECT_EQ (f.fileJobsDone, 1);
    EXPECT_EQ (f.newest()->waveTableName, "small.wav");
}

TEST (QUOXWaveTableEditorComponent, SaveWritesTheCurrentTableAndReportsFailure)
{
    EditorFixture f;
    QUOXTestFolder files;
    const auto target = files.child ("saved.wav");
    f.editor->startWaveTableFileSave (target);
    ASSERT_TRUE (f.waitForFileJobs (1));
    EXPECT_TRUE (f.alerts.empty());
    // Four cycles of 2048 samples at 4 bytes each take 4 * 8192 = 32768 bytes, and 100 bytes
    // beside the sample data bring the file to 32868.
    EXPECT_EQ (target.getSize(), 100 + 4 * 8192);

    // A target inside a missing folder path that is a file: the write fails and says so.
    const auto blocker = files.child ("blocker");
    blocker.replaceWithText ("x");
    f.editor->startWaveTableFileSave (blocker.getChildFile ("t.wav"));
    ASSERT_TRUE (f.waitForFileJobs (2));
    ASSERT_EQ (f.alerts.size(), 1u);
    EXPECT_EQ (f.alerts[0].title, "Failed");
    // The failed save to another path has left the first file at its full size.
    EXPECT_EQ (target.getSize(), 100 + 4 * 8192);
}

TEST (QUOXWaveTableEditorComponent, ImportReplacesOrAppendsOneCyclePerFile)
{
    QUOXTestFolder files;
    const auto a = writeMonoWav (files.child ("a.WAV"), 2048, [] (int i) { return (float) std::sin (2 * M_PI * i / 2048); });
    const auto b = writeMonoWav (files.child ("b.aiff"), 2048, [] (int) { return 0.5f; });
    const auto c = writeMonoWav (files.child ("c.aif"), 1024, [] (int i) { return i < 512 ? 1.0f : -1.0f; });
    const juce::StringArray paths { a.getFullPathName(), b.getFullPathName(), c.getFullPathName() };
    {
        EditorFixture f;
        // Starts at position 2 of the four: a lands on 2 and c on 3, so both are replaced and the
        // count stays 4. b ends up with no position of its own.
        f.editor->importSingleCycleFiles (paths, 2);
        const auto table = f.newest();
        ASSERT_EQ (table->numPositions.load(), 4);
        // Sample 512 is a quarter of the way through a's 2048-sample sine, where the sine reaches
        // 1.
        EXPECT_NEAR (cycleAt (*table, 2)[512], 1.0f, 1.0e-5f);
        // c is 1024 samples long, stretched over 2048.
        EXPECT_NEAR (cycleAt (*table, 3)[100], 1.0f, 1.0e-6f);
        // Sample 1500 of the stretched cycle corresponds to sample 750 of c, which lies in its
        // negative half; the step at 512 has moved to 1024.
        EXPECT_NEAR (cycleAt (*table, 3)[1500], -1.0f, 1.0e-6f);
        EXPECT_EQ (table->selectedWTPos.load(), 2);
    }
    {
        EditorFixture f;
        // Index 4 is one past the last position, so nothing is replaced and the two cycles are
        // appended: 4 + 2 = 6.
        f.editor->importSingleCycleFiles (paths, 4);
        EXPECT_EQ (f.newest()->numPositions.load(), 6);
    }
    {
        EditorFixture f;
        f.bank.setWaveTable (makeTable (std::vector<Cycle> (256, saw())));
        // With the table already at its maximum of 256 positions there is no room to append, so
        // the count must not grow.
        f.editor->importSingleCycleFiles (paths, 256);
        EXPECT_EQ (f.newest()->numPositions.load(), 256);
    }
}

TEST (QUOXWaveTableEditorComponent, SamplesLoadIntoTheSamplerAndCutIntoPositions)
{
    EditorFixture f;
    QUOXTestFolder files;
    // 40 periods of 100 samples.
    const auto file = writeMonoWav (files.child ("tone.wav"), 4000, [] (int i) { return (float) std::sin (2 * M_PI * i / 100.0); });
    ASSERT_TRUE (f.editor->installSampleFile (file));
    auto sample = f.processor.getSamplerSound();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->name, "tone.wav");
    // The file is written without loop points, and the loop then covers the whole sample. Its end
    // is inclusive, so 4000 samples give 3999.
    EXPECT_TRUE (sample->editedHasLoop);
    EXPECT_EQ (sample->editedLoopEnd, 3999);

    // The loop moves in to the first and last sign changes (a sine of period 100 changes sign
    // after samples 50, 100, ...): from 10 .. 3990 to 52 .. 3948.
    ASSERT_TRUE (f.processor.setSamplerLoop (true, 10, 3990));
    ASSERT_TRUE (f.editor->findZeroCrossingLoop());
    // Fetched again so that the checks look at the sound the processor holds after the search, not
    // at the pointer read before it.
    sample = f.processor.getSamplerSound();
    EXPECT_TRUE (sample->editedHasLoop);
    EXPECT_EQ (sample->editedLoopStart, 52);
    EXPECT_EQ (sample->editedLoopEnd, 3948);

    f.processor.setParameterText ("m_iWavWTPos", "40", true);
    ASSERT_TRUE (f.editor->channelToWaveTablePositions (0, nullptr));
    const auto table = f.newest();
    EXPECT_EQ (table->waveTableName, "tone.wav (L)");
    // The tone has 40 periods and 40 positions are asked for, but the periods at the ends may be
    // lost, so a count from 38 is accepted.
    EXPECT_GE (table->numPositions.load(), 38);
    EXPECT_LE (table->numPositions.load(), 40);
    // The first harmonic reaches full strength only if a position holds exactly one period; with
    // two periods in it, the energy would sit in harmonic 2.
    EXPECT_NEAR (harmonic (cycleAt (*table, 5), 1), 1.0, 0.02);

    // A sample without any crossing installs nothing.
    const auto flat = writeMonoWav (files.child ("flat.wav"), 4000, [] (int) { return 0.25f; });
    ASSERT_TRUE (f.editor->installSampleFile (flat));
    EXPECT_FALSE (f.editor->channelToWaveTablePositions (0, nullptr));
    // The failed cut neither replaces nor clears the table from the tone: the pointer is still the
    // one taken above.
    EXPECT_EQ (f.newest(), table);
    EXPECT_EQ (f.alerts.size(), 1u);

    // Too long: the alert, and the sampler keeps its sample.
    juce::WavAudioFormat wav;
    const auto longFile = files.child ("long.wav");
    {
        // The inner scope destroys the writer, which completes the header and closes the stream,
        // before the file is opened for reading.
        std::unique_ptr<juce::OutputStream> stream (longFile.createOutputStream().release());
        // At 1000 Hz, 601000 samples last 601 seconds, one more than the limit, while the low rate
        // and 8 bits keep the file near 600 kB.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 1000.0, 1, 8, {}, 0));
        stream.release();
        juce::AudioBuffer<float> buffer (1, 601000);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 601000);
    }
    EXPECT_FALSE (f.editor->installSampleFile (longFile));
    EXPECT_EQ (f.alerts.back().message, "The audio file is too long. 600 seconds is the maximum.");
    EXPECT_EQ (f.processor.getSamplerSound()->name, "flat.wav");
}

namespace
{
// An unknown id gives "<missing>", so a wrong name shows up as a failed comparison instead of a
// null dereference.
juce::String parameterText (QUOXAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameterState.getParameter (id);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String ("<missing>");
}
} // namespace

TEST (QUOXWaveTableEditorComponent, SampleAsWavetablePatch)
{
    QUOXTestFolder files;
    // A period of 441 samples puts 100 periods into the file. The amplitude of 0.5 leaves room for
    // the normalising to show.
    const auto tone = writeMonoWav (files.child ("tone.wav"), 44100, [] (int i) { return 0.5f * (float) std::sin (2 * M_PI * i / 441.0); });
    {
        // Mono with a free-running LFO over 22050 samples: 500 ms per sweep, an LFO of 1 Hz.
        EditorFixture f;
        ASSERT_TRUE (f.editor->installSampleFile (tone));
        f.processor.setParameterText ("m_iWavWTPos", "50", true);
        ASSERT_TRUE (f.editor->sampleToWaveTables (false, true, 0, 22050));
        EXPECT_NEAR (f.processor.parameterState.getRawParameterValue ("m_fLFOFreq_LFO5")->load(), 1.0f, 1.0e-4f);
        EXPECT_EQ (parameterText (f.processor, "m_uModMatSrce1"), "LFO5");
        EXPECT_EQ (parameterText (f.processor, "m_uModMatDest1"), "OscAWTPos");
        EXPECT_EQ (parameterText (f.processor, "m_bSamplerOnOff"), "Off");
        EXPECT_EQ (f.processor.parameterState.getRawParameterValue ("m_iOscOct_OscA")->load(), -2.0f);
        const auto table = f.newest();
        EXPECT_EQ (table->waveTableName, "tone.wav (L)");
        // The selection of 22050 samples holds 22050 / 441 = 50 periods and 50 positions are asked
        // for; up to five may be lost.
        EXPECT_GE (table->numPositions.load(), 45);
        // Normalised as a whole: the loudest cycle reaches 1.
        float peak = 0.0f;
        // The maximum is taken over all positions because a shared gain has to bring only the
        // loudest one to 1; the others may stay below it.
        for (int p = 0; p < table->numPositions.load(); ++p)
            peak = std::max (peak, peakOf (cycleAt (*table, p)));
        EXPECT_NEAR (peak, 1.0f, 1.0e-5f);
    }
    {
        // Stereo from a mono sample with MSEG 5: both banks get the left channel.
        EditorFixture f;
        ASSERT_TRUE (f.editor->installSampleFile (tone));
        ASSERT_TRUE (f.editor->sampleToWaveTables (true, false));
        EXPECT_EQ (f.processor.getOscillatorBank (1).getChangedWaveTable()->waveTableName, "tone.wav (L)");
        EXPECT_EQ (parameterText (f.processor, "m_uModMatSrce2"), "MSEG5Env");
        EXPECT_EQ (parameterText (f.processor, "m_uModMatDest2"), "OscBWTPos");
        EXPECT_EQ (f.processor.parameterState.getRawParameterValue ("m_fOscPan_OscB")->load(), 100.0f);
        // The array counts from 0, so index 4 is MSEG 5.
        EXPECT_EQ (f.processor.engine.m_settingsObject.m_MSEGData_changed[4].env_mode, 1);
        // Filling bank 1 as well must not move the editor away from bank 0.
        EXPECT_EQ (f.editor->editedBank.load(), 0);
    }
    {
        // A one-sample selection still gives a finite LFO rate.
        EditorFixture f;
        ASSERT_TRUE (f.editor->installSampleFile (tone));
        f.processor.setParameterText ("m_iWavWTPos", "1", true);
        // Start and end are equal, so a rate computed from their difference alone would divide by
        // zero. Only the rate is checked here, not whether the cut succeeded.
        f.editor->sampleToWaveTables (false, true, 100, 100);
        EXPECT_TRUE (std::isfinite (f.processor.parameterState.getRawParameterValue ("m_fLFOFreq_LFO5")->load()));
    }
}

TEST (QUOXWaveTableEditorComponent, DestroyingEverythingWhileJobsRunIsSafe)
{
    QUOXScopedDataFolder folder;
    QUOXTestFolder files;
    const auto file = files.child ("big.wav");
    ASSERT_TRUE (QUOXWaveTableWavFile::write (file, *makeTable (std::vector<Cycle> (256, saw()))).wasOk());
    // Both objects are held by pointer so that the test can set the order of destruction itself:
    // the editor first, then the processor.
    auto processor = std::make_unique<QUOXAudioProcessor>();
    auto editor = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, processor.get());
    bool delivered = false;
    editor->onEditorOperationDone = [&] (RunResult) { delivered = true; };
    editor->onWaveTableFileDone = [&] { delivered = true; };
    // One editor operation and one file load are requested, so both kinds of job can be under way
    // when the editor goes.
    editor->startEditorOperation (19, 100.0, 0, 0);
    editor->startWaveTableFileLoad (file);
    editor.reset();
    // The processor joins its workers before it goes; nothing is delivered to the closed tab.
    processor.reset();
    // Messages that were posted before the destruction can still be in the queue; pumping runs
    // them now, while the flag they would set still exists.
    QUOXMessagePump::runFor (100);
    EXPECT_FALSE (delivered);
}

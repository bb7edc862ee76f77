/*
 * Plays mouse input and dropped files into an arpeggiator editor and reads the pattern it leaves
 * behind. The editor changes one copy of the pattern, and processing a block carries those edits
 * over to the audio engine's copy. Most tests work on a fixture with four steps at a fixed size,
 * so that pixel positions can be turned into steps and rows by arithmetic. MIDI files are
 * generated on the fly and removed after use. The last test lets a second thread replace the
 * pattern during a drag, with both sides sharing the pattern's edit lock.
 */
#include "engine/modulation/CQUOXARPData.h"
#include "engine/parameters/CQUOXParamState.h"
#include "gui/modulation/QUOXARPEditor.h"
#include "gui/modulation/QUOXArpMidiImport.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "QUOXModulationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Spaces the notes 120 ticks apart at 480 per quarter, a sixteenth each, and holds them for 100
// ticks, so { 60, 61, 62 } starts at 0, 120 and 240. An empty list gives a valid file without a
// single note.
juce::MidiFile midiFileOf (std::initializer_list<int> notes, int velocity = 100)
{
    juce::MidiMessageSequence empty, track;
    empty.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    double t = 0.0;
    for (int note : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), t);
        track.addEvent (juce::MidiMessage::noteOff (1, note), t + 100.0);
        t += 120.0;
    }
    // Links each note-on to its note-off, which puts the note lengths within reach of code that
    // asks the sequence for them.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (empty); // a first track without notes is passed over
    file.addTrack (track);
    return file;
}

juce::File writeMidi (const juce::MidiFile& midi, const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // Output streams append, so a file left by an earlier run would otherwise end up in front of
    // the new data.
    file.deleteFile();
    // The stream is closed and flushed when this function returns, before the caller can open the
    // file.
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

struct ARPEditorFixture : ::testing::Test
{
    // Comes first because the two references below point into it and the editor holds its address;
    // being destroyed last, it outlives them.
    QUOXAudioProcessor p;
    CQUOXARPData& edited = p.engine.m_settingsObject.m_ARPData_changed;
    CQUOXARPData& audio = p.engine.m_settingsObject.m_ARPData;
    std::unique_ptr<QUOXARPEditor> editor;
    juce::StringArray refusals;

    void SetUp() override
    {
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        // Runs before the editor is built, so the editor first sees a four-step pattern.
        setSteps (4);
        editor = std::make_unique<QUOXARPEditor> (&p, &edited, &audio);
        editor->onDropRefused = [this] (const juce::String& m) { refusals.add (m); };
        // The pixel arithmetic in cell depends on this size.
        editor->setSize (800, 350);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->render (true);
    }
    void setSteps (int n)
    {
        // Held over clearing and refilling, so no other holder of the lock sees a pattern with
        // half its steps. The new steps have gate 3, from which the double-click checks count on.
        const juce::ScopedLock lock (edited.editLock);
        edited.steps.clear();
        edited.numSteps = 0;
        for (int i = 0; i < n; ++i)
            edited.addStep (0, 0, 127, 3);
    }
    juce::MouseEvent event (juce::Point<float> pos, juce::ModifierKeys mods, int clicks = 1, juce::Point<float> down = {})
    {
        return QUOXModulationTest::mouseEvent (*editor, pos, mods, clicks, down);
    }
    // The centre of row k (0 at the top) in column i of the 4-step grid.
    juce::Point<float> cell (int i, float row) const
    {
        // At 800 by 350 the grid starts at (16, 17.5) and measures 768 by 315, so a column is 192
        // wide and a row 45 high. Column 1, row 0 gives (304, 40). With another number of steps
        // the column width no longer fits.
        return { 16.0f + 192.0f * ((float) i + 0.5f), 17.5f + 315.0f / 7.0f * (row + 0.5f) };
    }
};
} // namespace

TEST_F (ARPEditorFixture, ClicksSetOctavesAndGatesDragsSetSemitones)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    struct Case
    {
        float row;
        int octave;
    };
    // For rows 1 to 5 the octave is 3 minus the row. Rows 0 and 6 come last, so the -2 they expect
    // is the value row 5 left behind.
    for (auto c : { Case { 1, 2 }, Case { 2, 1 }, Case { 3, 0 }, Case { 4, -1 }, Case { 5, -2 }, Case { 0, -2 }, Case { 6, -2 } })
    {
        editor->mouseDown (event (cell (1, c.row), left));
        editor->mouseUp (event (cell (1, c.row), {}));
        EXPECT_EQ (edited.steps[1].octave, c.octave) << "row " << c.row; // rows 0 and 6 change nothing
    }
    // A drag that has not moved gives -1 semitone; a bit more than a twenty-fourth up gives +1.
    const auto from = cell (2, 3);
    editor->mouseDown (event (from, left));
    editor->mouseDrag (event (from, left, 1, from));
    EXPECT_EQ (edited.steps[2].semitones, -1);
    // One twenty-fourth of the grid height is 315 / 24, about 13.1 pixels, so 16 pixels is just
    // over one such part.
    editor->mouseDrag (event (from.translated (0.0f, -16.0f), left, 1, from));
    EXPECT_EQ (edited.steps[2].semitones, 1);
    editor->mouseUp (event (from, {}));

    // Double click cycles the gate: 3 to 4, then 4 to 0.
    editor->mouseDown (event (cell (3, 3), left, 2));
    EXPECT_EQ (edited.steps[3].gate, 4);
    editor->mouseDown (event (cell (3, 3), left, 2));
    EXPECT_EQ (edited.steps[3].gate, 0);
    // A right click sets the velocity from the height: the top of the grid is 127.
    editor->mouseDown (event ({ cell (0, 0).x, 17.0f }, juce::ModifierKeys::rightButtonModifier));
    // The click at 17.0 lies half a pixel above the grid, so this also covers the limit at the
    // top.
    EXPECT_EQ (edited.steps[0].velocity, 127);
    // Half the height stands for 63.5, hence the tolerance of 1 around 63.
    editor->mouseDown (event ({ cell (0, 0).x, 17.5f + 315.0f / 2.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_NEAR (edited.steps[0].velocity, 63, 1);
    // Right of the last column: nothing.
    editor->mouseDown (event ({ 790.0f, 100.0f }, left));

    // The edits have so far reached the editor's copy; the block processed below brings them into
    // the engine's, which the last checks read.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    ASSERT_EQ (audio.numSteps, 4);
    EXPECT_EQ (audio.steps[2].semitones, 1);
    EXPECT_EQ (audio.steps[3].gate, 0);
    EXPECT_EQ (audio.steps[1].octave, -2);
}

TEST_F (ARPEditorFixture, MidiImportOfFixtureFiles)
{
    struct Case
    {
        std::vector<int> notes;
        int startSteps;
        int steps;
        std::vector<std::pair<int, int>> octaveSemitones;
    };
    // The notes stay within 23 semitones of the first, so none is dropped for its pitch and the
    // limit of 64 steps alone decides the count.
    std::vector<int> seventy;
    for (int i = 0; i < 70; ++i)
        seventy.push_back (40 + i % 24);
    // Pitches count from the first note and split into octaves and a remainder of the same sign:
    // 47 after 60 is -13, so octave -1 and semitone -1, while 75 after 50 is 25, so 2 and 1. The
    // 96 lies three octaves above 60 and yields no step. The count before the import has no
    // influence on the count after it.
    const Case cases[] = {
        { { 60, 55, 48, 47, 96 }, 4, 4, { { 0, 0 }, { 0, -5 }, { -1, 0 }, { -1, -1 } } },
        { { 60, 62, 64 }, 16, 3, { { 0, 0 }, { 0, 2 }, { 0, 4 } } },
        { { 50, 75 }, 1, 2, { { 0, 0 }, { 2, 1 } } },
        { seventy, 4, 64, {} },
    };
    for (const auto& c : cases)
    {
        setSteps (c.startSteps);
        juce::MidiFile midi = midiFileOf ({});
        midi = juce::MidiFile();
        {
            juce::MidiMessageSequence track;
            double t = 0.0;
            // Writes note-ons without note-offs, so the import has to make steps from the starts
            // alone.
            for (int note : c.notes)
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), t += 10.0);
            midi.setTicksPerQuarterNote (480);
            midi.addTrack (track);
        }
        const auto file = writeMidi (midi, "quox-arp-import.mid");
        editor->filesDropped ({ file.getFullPathName() }, 10, 10);
        EXPECT_TRUE (refusals.isEmpty()) << refusals.joinIntoString (";");
        EXPECT_EQ (edited.numSteps, c.steps);
        // The 70-note case lists no pitches, so for it the loop is empty and the step count is the
        // whole check.
        for (size_t i = 0; i < c.octaveSemitones.size(); ++i)
        {
            EXPECT_EQ (edited.steps[i].octave, c.octaveSemitones[i].first) << i;
            EXPECT_EQ (edited.steps[i].semitones, c.octaveSemitones[i].second) << i;
            EXPECT_EQ (edited.steps[i].velocity, 90);
        }
        file.deleteFile();
    }
    // Steps hidden by a short import stay in the list.
    setSteps (16);
    const auto three = writeMidi (midiFileOf ({ 60, 61, 62 }), "quox-arp-three.mid");
    editor->filesDropped ({ three.getFullPathName() }, 0, 0);
    EXPECT_EQ (edited.numSteps, 3);
    // numSteps tells how much of the list is in use, so it may be smaller than the list but must
    // not exceed it.
    EXPECT_EQ (edited.steps.size(), 16u);
    three.deleteFile();
}

TEST_F (ARPEditorFixture, DroppedFilesThatAreNoUsableMidiAreRefused)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto text = temp.getChildFile ("quox-arp-notes.txt");
    text.replaceWithText ("not midi");
    const auto garbage = temp.getChildFile ("quox-arp-garbage.mid");
    garbage.replaceWithText ("MThd but not really");
    const auto big = temp.getChildFile ("quox-arp-big.mid");
    {
        // A valid MIDI file followed by as many zeros as the limit allows is over the limit by the
        // size of its MIDI part. The inner scope closes the stream before the file is dropped.
        big.deleteFile();
        juce::FileOutputStream out (big);
        midiFileOf ({ 60 }).writeTo (out);
        juce::HeapBlock<char> zeros (QUOXArpMidiImport::kMaxFileBytes, true);
        out.write (zeros, (size_t) QUOXArpMidiImport::kMaxFileBytes);
    }
    const auto silent = writeMidi (midiFileOf ({}), "quox-arp-silent.mid");
    const auto good = writeMidi (midiFileOf ({ 60, 72 }), "quox-arp-good.mid");

    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
    // The upper-case path may not exist on a case-sensitive file system, so the answer has to come
    // from the extension, in either case.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ text.getFullPathName(), good.getFullPathName().toUpperCase() }));
    for (const auto& f : { text, garbage, big, silent, temp.getChildFile ("quox-arp-missing.mid") })
    {
        // Cleared for each file, so the count shows one message per drop and not a running total.
        // The pattern must keep its four steps.
        refusals.clear();
        editor->filesDropped ({ f.getFullPathName() }, 0, 0);
        EXPECT_EQ (refusals.size(), 1) << f.getFileName();
        EXPECT_EQ (edited.numSteps, 4) << f.getFileName();
    }
    // With other files dropped along, only the MIDI file is read.
    refusals.clear();
    editor->filesDropped ({ text.getFullPathName(), good.getFullPathName() }, 0, 0);
    EXPECT_TRUE (refusals.isEmpty());
    EXPECT_EQ (edited.numSteps, 2);
    // 72 is twelve semitones above 60, a full octave with no remainder.
    EXPECT_EQ (edited.steps[1].octave, 1);
    for (const auto& f : { text, garbage, big, silent, good })
        f.deleteFile();
}

TEST_F (ARPEditorFixture, LengthLabelFollowsTheTiming)
{
    auto& P = *p.engine.m_settingsObject.m_paramState;
    struct Case
    {
        float synch, timeBeats, speed;
        int steps;
        const char* label;
    };
    // Without sync the label is speed times steps, 250 * 8 = 2000 ms, and zero speed or zero steps
    // give 0. With sync, part beats are cut off: 16 steps make one beat, so 4 steps show 0.
    const Case cases[] = { { 1, 4, 125, 16, "1 beats" }, { 1, 4, 125, 4, "0 beats" }, { 0, 4, 250, 8, "2000 ms" },
                           { 1, 25, 125, 8, "0 beats" }, { 0, 4, 0, 8, "0 ms" },      { 0, 4, 250, 0, "0 ms" } };
    for (const auto& c : cases)
    {
        P.m_bARPSynch->store (c.synch);
        P.m_uARPTimeBeats->store (c.timeBeats);
        P.m_fARPSpeed->store (c.speed);
        setSteps (c.steps);
        EXPECT_EQ (editor->lengthLabel(), c.label);
        editor->render (true); // and it draws
    }
}

TEST_F (ARPEditorFixture, ScreenshotsPerSkin)
{
    setSteps (8);
    {
        const juce::ScopedLock lock (edited.editLock);
        const int octaves[] = { 0, 1, 0, -1, 2, 0, -2, 1 };
        for (int i = 0; i < 8; ++i)
            edited.steps[(size_t) i] = { octaves[i], i % 3 == 1 ? 5 : 0, 40 + i * 11, 1 + i % 4 };
        // The formula above starts at 1, so the gate of 0 has to be set by hand to appear in the
        // picture.
        edited.steps[5].gate = 0;
    }
    // Set on the engine's copy, not on the edited one, since the playing position belongs to
    // playback.
    audio.currentStep = 2;
    for (int skin = 0; skin < p.lookAndFeels.size(); ++skin)
    {
        // The skin has to change before the render, or the snapshot would show the previous one.
        // The pictures are written out for viewing and not compared.
        p.skinIndex = skin;
        editor->render (true);
        QUOXModulationTest::writeScreenshot (editor->createComponentSnapshot (editor->getLocalBounds()), "arp-editor-skin" + juce::String (skin));
    }
}

TEST_F (ARPEditorFixture, PatternLoadsDuringADragLeaveAConsistentPattern)
{
    setSteps (16);
    editor->render (true);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // With 16 steps a column is 48 wide and the last spans 736 to 784. Once a two-step pattern is
    // loaded, the dragged column has no step in use any more.
    const juce::Point<float> from (780.0f, 100.0f); // the last of 16 columns
    editor->mouseDown (event (from, left));
    std::atomic<bool> stop { false };
    std::thread loader ([&] {
        for (int i = 0; i < 2000 && ! stop.load(); ++i)
        {
            // Covers the load and the flag together, so no one holding the lock sees a new pattern
            // without its change mark.
            const juce::ScopedLock lock (edited.editLock);
            edited.loadPattern (i % 2 == 0 ? 4 : 0); // two steps, then the default pattern
            edited.changed = true;
        }
    });
    // The test takes no lock here; the drag handler has to cope with a pattern that may be
    // replaced between two calls.
    for (int i = 0; i < 400; ++i)
        editor->mouseDrag (event (from.translated (0.0f, (float) (i % 40)), left, 1, from));
    // Ends the loader early if it is still running; it stops by itself after 2000 loads.
    stop = true;
    loader.join();
    editor->mouseUp (event (from, {}));
    const juce::ScopedLock lock (edited.editLock);
    // Which pattern came last depends on timing, so the checks are on rules that hold for either:
    // no more steps in use than in the list, and semitones within -11 to 11.
    EXPECT_LE (edited.numSteps, (int) edited.steps.size());
    for (const auto& s : edited.steps)
        EXPECT_TRUE (s.semitones >= -11 && s.semitones <= 11);
}

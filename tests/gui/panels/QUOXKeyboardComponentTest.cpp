/*
 * Drives the keyboard strip from both sides: computer keys and on-screen wheels going in, MIDI
 * coming back out to the screen. A wheel moved on screen reaches the engine with the next
 * processed block, while incoming notes and wheel values wait until the message thread picks them
 * up. Most of that pick-up depends on the editor showing, so several tests put it on the desktop
 * and pump messages, and others call the polling method directly. One test runs the audio on a
 * second thread while keyboards are created and deleted.
 */
#include "QUOXPanelsTestSupport.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXModwheelSlider.h"
#include "gui/controls/QUOXPitchbendSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/panels/QUOXKeyboardComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Prepares the processor whether or not an editor is wanted, so a test can sound notes first and
// open the editor later. The keyboard pointer stays null until openEditor and does not own the
// component.
struct KeyboardRig
{
    QUOXShellRig rig;
    // Members are initialised in the order they are declared, so rig has to stand above this
    // reference.
    QUOXAudioProcessor& p = *rig.processor;
    QUOXKeyboardComponent* keyboard = nullptr;
    explicit KeyboardRig (bool withEditor = true)
    {
        p.prepareToPlay (48000.0, 512);
        if (withEditor)
            openEditor();
    }
    void openEditor()
    {
        rig.openEditor();
        keyboard = rig.frame().keyboardComponent.get();
    }
    // One audio block with the given incoming MIDI.
    void block (juce::MidiBuffer midi = {})
    {
        // The MIDI came in by value, so whatever processing does to it leaves the caller's buffer
        // as it was.
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
    }
};
} // namespace

TEST (QUOXKeyboardComponent, ComputerKeysPlayTheirNotesOnChannelTwo)
{
    KeyboardRig k;
    struct Case
    {
        char key;
        int note; // -1: no note
    };
    const Case cases[] = { { 'y', 48 }, { 's', 49 }, { 'j', 58 }, { 'm', 59 }, { 'q', 60 }, { 'w', 62 }, { '7', 70 }, { 'u', 71 }, { 'a', -1 }, { 'f', -1 },
                           { 'k', -1 }, { 'l', -1 }, { 'o', -1 }, { 'p', -1 }, { ';', -1 } };
    // A mapped key is taken (the note itself plays on the real key-down, checked through the X
    // server by the frame's key tests); the map's notes follow from the offsets from octave 4.
    for (const auto& c : cases)
    {
        // The return value says whether the key was consumed; JUCE offers an unconsumed key to
        // other handlers.
        EXPECT_EQ (k.keyboard->keyPressed (juce::KeyPress (c.key)), c.note >= 0) << c.key;
        if (c.note >= 0)
        {
            // For 'q' the index is 60 - 12 * 4 = 12. Unmapped keys are kept out by the test above,
            // since -1 would index before the start of the map.
            EXPECT_EQ (QUOXKeyboardComponent::keyMap[c.note - 12 * QUOXKeyboardComponent::kKeyMappingOctave], c.key);
        }
    }
    EXPECT_EQ (k.keyboard->c_midiKeyboard->getMidiChannel(), 2);
}

TEST (QUOXKeyboardComponent, WheelsReachTheEngineAsMidiThroughTheQueue)
{
    KeyboardRig k;
    k.block();
    // The engine's value is the slider's plus 8192. The top would come to 16384, one past the
    // 14-bit range, so 16383 is expected.
    k.keyboard->c_pitchBend->setValue (8192.0, juce::sendNotificationSync);
    // The fraction is dropped, not rounded: 63.7 has to arrive as 63.
    k.keyboard->c_modWheel->setValue (63.7, juce::sendNotificationSync);
    k.block();
    auto& p = *k.rig.processor;
    // The engine took the moves on every channel: the top of the pitch wheel and controller 1 at 63.
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_EQ (p.engine.poly.synthesiser.pitchWheelByChannel[channel], 16383) << channel;
    EXPECT_EQ (p.engine.m_settingsObject.m_iModWheel.load(), 63);
    EXPECT_EQ (QUOXKeyboardComponent::pitchWheelValue (0.0), 8192);
    EXPECT_EQ (QUOXKeyboardComponent::pitchWheelValue (-8192.0), 0);
    // Then the editor closes at once with a move still queued: nothing is left that touches it.
    k.keyboard->c_pitchBend->setValue (0.0, juce::sendNotificationSync);
    // From here k.keyboard points to a deleted component, so the rest reads only the processor.
    // The engine still holds 16383 from the earlier move; reading 8192 after the next block proves
    // the queued move survived the editor.
    k.rig.editor.reset();
    k.block();
    EXPECT_EQ (p.engine.poly.synthesiser.pitchWheelByChannel[1], 8192);
}

TEST (QUOXKeyboardComponent, MidiWheelsMoveTheScreenWheelsWithoutSendingBack)
{
    KeyboardRig k;
    k.block();
    // The published bend is signed around the centre, unlike the engine's 0 to 16383.
    k.rig.processor->midiPitchBend.publish (-4096);
    k.rig.processor->midiModWheel.publish (100);
    // Called by hand because this editor is not on the desktop and does not poll by itself.
    k.keyboard->pollIncomingMidi();
    EXPECT_EQ (k.keyboard->c_pitchBend->getValue(), -4096.0);
    EXPECT_EQ (k.keyboard->c_modWheel->getValue(), 100.0);
    k.block();
    // Had the screen wheel sent its new position back, this block would have brought the engine to
    // -4096 + 8192 = 4096.
    EXPECT_EQ (k.rig.processor->engine.poly.synthesiser.pitchWheelByChannel[1], 8192) << "nothing was sent back";
}

TEST (QUOXKeyboardComponent, BendRangeAndGeometry)
{
    KeyboardRig k;
    auto& bend = QUOXControlServices::settingsOf (*k.rig.processor).m_iBendRange;
    auto& box = *k.keyboard->c_iBendRange;
    box.setValue (24.0, juce::sendNotificationSync);
    EXPECT_EQ (bend.load(), 24);
    // The setting is held to 1 to 96 semitones at both ends: 200 ends up as 96 and 0 as 1.
    box.setValue (200.0, juce::sendNotificationSync);
    EXPECT_EQ (bend.load(), 96);
    box.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (bend.load(), 1);
    EXPECT_EQ (box.getDoubleClickReturnValue(), 12.0);

    k.keyboard->setSize (1420, 88);
    EXPECT_EQ (k.keyboard->c_midiKeyboard->getBounds(), juce::Rectangle<int> (160, 0, 1260, 88));
    // The 128 MIDI notes contain 75 white keys, and 1260 / 75 = 16.8, so the whole range fills the
    // keyboard exactly without scrolling.
    EXPECT_FLOAT_EQ (k.keyboard->c_midiKeyboard->getKeyWidth(), 16.8f);
    EXPECT_EQ (k.keyboard->c_pitchBend->getBounds(), juce::Rectangle<int> (93, 3, 24, 82));
    EXPECT_EQ (k.keyboard->m_fPortamento->getBounds(), juce::Rectangle<int> (21, 35, 35, 36));
    EXPECT_NE (k.keyboard->m_fPortamento->attachment, nullptr);
    EXPECT_EQ (k.keyboard->c_pitchBend->getMinimum(), -8192.0);
    EXPECT_EQ (k.keyboard->c_modWheel->getMaximum(), 127.0);
}

TEST (QUOXKeyboardComponent, OpeningAnEditorKeepsSoundingNotesReleasable)
{
    // The note has to be sounding before the first editor exists, hence the rig without one.
    KeyboardRig k (false);
    auto& p = k.p;
    p.keyboardState.noteOn (2, 60, 0.8f);
    k.block();

    k.openEditor();
    ASSERT_NE (k.rig.editor->mainFrame, nullptr);
    ASSERT_TRUE (p.keyboardState.isNoteOn (2, 60)) << "a new editor forgot a sounding note";
    // The state hands a note-off on (to its listeners and the next block) only for a note it holds.
    struct Releases : juce::MidiKeyboardState::Listener
    {
        int count = 0;
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
        // The comparison adds 1 for note 60 and 0 for others, so a release of another note does
        // not count.
        void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { count += note == 60; }
    } releases;
    p.keyboardState.addListener (&releases);
    p.keyboardState.noteOff (2, 60, 0.0f);
    // The listener is a local object and the state keeps a plain pointer to it, so it is taken off
    // before it goes out of scope. The note-off calls listeners directly, so the count is already
    // final.
    p.keyboardState.removeListener (&releases);
    EXPECT_EQ (releases.count, 1);
}

TEST (QUOXKeyboardComponent, WheelsArePolledOnlyWhileTheEditorShowsAndCatchUpWhenItDoes)
{
    KeyboardRig k;
    k.rig.processor->midiModWheel.publish (90);
    // Gives a timer that should not be running time to fire, so the check after it can catch one.
    QUOXGuiTest::pump (100);
    EXPECT_NE (k.keyboard->c_modWheel->getValue(), 90.0) << "a hidden (cached) editor polls nothing";
    auto& editor = *k.rig.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return k.keyboard->c_modWheel->getValue() == 90.0; }))
        << "what the MIDI did meanwhile shows once the editor does";
    k.rig.processor->midiModWheel.publish (20);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return k.keyboard->c_modWheel->getValue() == 20.0; }));
    editor.removeFromDesktop();
}

TEST (QUOXKeyboardComponent, TheKeyboardAndTooltipTimersRunOnTheFrameClockOnlyWhileTheEditorShows)
{
    KeyboardRig k;
    auto& editor = *k.rig.editor;
    // These are the timers the JUCE components carry themselves. They must stay stopped in both
    // states, as the frame clock's keyRefresh and tooltipWatch do their work; a running one would
    // refresh twice.
    auto& keyboardTimer = QUOXAdoptedTimer::timerOf (*k.keyboard->c_midiKeyboard);
    auto& tooltipTimer = QUOXAdoptedTimer::timerOf (editor.tooltipWindow);
    const auto frameworkTimersStopped = [&] { return ! keyboardTimer.isTimerRunning() && ! tooltipTimer.isTimerRunning(); };
    EXPECT_TRUE (frameworkTimersStopped());
    EXPECT_FALSE (k.keyboard->keyRefresh->isRunning()) << "a hidden editor's keyboard refreshes nothing";
    EXPECT_FALSE (editor.tooltipWatch.isRunning());

    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_TRUE (k.keyboard->keyRefresh->isRunning());
    EXPECT_TRUE (editor.tooltipWatch.isRunning());
    EXPECT_EQ (k.keyboard->keyRefresh->getInterval(), 50) << "the framework's own 20 Hz";
    EXPECT_TRUE (frameworkTimersStopped());

    // The window is still on the desktop here, so visibility alone has to stop both.
    editor.setVisible (false);
    EXPECT_FALSE (k.keyboard->keyRefresh->isRunning());
    EXPECT_FALSE (editor.tooltipWatch.isRunning());
    editor.removeFromDesktop();
}

TEST (QUOXKeyboardComponent, IncomingNotesLightTheKeysWhileKeyboardsComeAndGo)
{
    // The audio thread records incoming notes while editors' on-screen keyboards (listeners of the
    // keyboard state) are built and deleted on the message thread, which shows the notes: no note
    // may reach a keyboard that is gone (the memory stage's sanitizer sees it).
    KeyboardRig k;
    auto& processor = *k.rig.processor;
    // Shared between the two threads, so the flag and the counter are atomic.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; running; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, 0.8f), 0);
            // The release runs six steps ahead of the note-on: block 0 starts note 60 and block 6
            // releases it. Keys are therefore held across several blocks and keep changing while
            // keyboards come and go.
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (i + 6) % 12), 10);
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });
    for (int i = 0; i < 40; ++i)
    {
        // The constructor registers the keyboard as a listener and the end of each pass deletes
        // it, with the audio thread still running.
        auto keyboard = std::make_unique<juce::MidiKeyboardComponent> (processor.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
        processor.showIncomingKeys();
        QUOXGuiTest::pump (2);
        // Hands over the notes recorded during the pump while this keyboard is still alive.
        processor.showIncomingKeys();
    }
    // The flag must fall before the join, or the loop would never end. After the join this thread
    // may call processBlock itself.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Note 80 lies outside the 60 to 71 the thread played, so keys left held by it cannot affect
    // the result.
    midi.addEvent (juce::MidiMessage::noteOn (1, 80, 0.8f), 0);
    processor.processBlock (buffer, midi);
    processor.showIncomingKeys();
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 80)) << "an incoming note lights its key";
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 80), 0);
    processor.processBlock (buffer, midi);
    processor.showIncomingKeys();
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 80));
}

TEST (QUOXKeyboardComponent, IncomingNotesShowWhenTheKeyboardIsBuiltAndOnTheEditorsTick)
{
    KeyboardRig k (false);
    auto& keys = k.p.keyboardState;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    // The rig gets a copy of the buffer, so the event is still in it afterwards and has to be
    // cleared before the next use.
    k.block (midi);
    EXPECT_FALSE (keys.isNoteOn (1, 64)) << "the audio thread leaves the keyboard state alone";

    k.openEditor();
    EXPECT_TRUE (keys.isNoteOn (1, 64)) << "a new keyboard shows what sounds";

    auto& editor = *k.rig.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 65, (juce::uint8) 100), 10);
    k.block (midi);
    // Waits for both changes, a release on channel 1 and a new note on channel 2. The test never
    // calls showIncomingKeys itself, so the update has to come from the editor's own timer.
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! keys.isNoteOn (1, 64) && keys.isNoteOn (2, 65); }))
        << "the showing editor's timer shows the keys";
    editor.removeFromDesktop();
}

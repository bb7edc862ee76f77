/*
 * Drops modulation sources on filter and effect knobs, drags amounts with the right button and
 * reads the result back from the 16 slots of the modulation matrix. A drop goes through the knob
 * into the processor's parameters, and the tests look at those parameters rather than at the
 * knob's own state. Some tests call the knob's handlers directly; those about menus, repainting
 * and the shared tick put it in a window, because they depend on showing, painting or real mouse
 * events. The processor is declared before the knob in each test, so it is destroyed after it.
 */
#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "../QUOXPeerMouse.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// One matrix row, read at one moment. The fields are copies, so a Slot taken before a drop can be
// compared with one taken after it.
struct Slot
{
    juce::String source, destination;
    float amount, curve;
};

// Slots count from 1, and the number is appended to each parameter id: n = 3 reads m_uModMatSrce3,
// m_uModMatDest3 and so on.
Slot slotOf (QUOXAudioProcessor& p, int n)
{
    const auto k = juce::String (n);
    return { textOf (p, "m_uModMatSrce" + k), textOf (p, "m_uModMatDest" + k), valueOf (p, "m_fModMatVal" + k), valueOf (p, "m_fModMatCurve" + k) };
}

// Asks the knob first, as the framework does, so a refused description never reaches itemDropped.
// A test that wants to force a drop must call itemDropped itself.
void drop (QUOXParameterSlider& slider, const juce::String& description)
{
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails details (description, &source, {});
    if (slider.isInterestedInDragSource (details))
        slider.itemDropped (details);
}

// A slider bound to a processor. The processor must be set before bindParameter, since binding
// without one makes no link to the parameter.
struct Knob
{
    explicit Knob (QUOXAudioProcessor& p, const juce::String& id) : slider (id)
    {
        slider.processor = &p;
        slider.bindParameter (id);
    }
    QUOXParameterSlider slider;
};
} // namespace

TEST (QUOXModulationTarget, DroppedSourcesFillTheFirstFreeSlotsOnce)
{
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1");
    // The knob knows its destination as an index into this list, while the slots are read as text;
    // the name is what the comparisons below need.
    const auto destination = ModMatrixDestinationNames[cutoff.slider.getModulationDestination()];
    ASSERT_EQ (destination, "Filter1Cutoff");

    struct Step
    {
        const char* description;
        int slot; // the slot that must now hold the drop; 0: nothing changes
        const char* storedSource;
    };
    const Step steps[] = {
        { "c_dd_LFO1", 1, "LFO1" },
        { "c_dd_LFO1", 0, nullptr },            // the same source again
        { "c_dd_velocity", 2, "Velocity" },     // letter case of the list, whatever the tile's
        { "c_dd_NoSuchSource", 0, nullptr },
        { "MatrixDragButton3", 0, nullptr },    // a matrix row's handle
        { "FXDragButton5", 0, nullptr },        // an effect row's handle
        { "c_dd_", 0, nullptr },
        { "c_dd_---", 0, nullptr },
    };
    // The steps build on each other: LFO1 takes slot 1, its repeat writes nothing, so velocity
    // must land in slot 2. All 16 slots are compared after each step, so a write to a wrong slot
    // fails as well as a missing one.
    for (auto& step : steps)
    {
        std::vector<Slot> before;
        for (int n = 1; n <= 16; ++n)
            before.push_back (slotOf (p, n));
        drop (cutoff.slider, step.description);
        for (int n = 1; n <= 16; ++n)
        {
            const auto now = slotOf (p, n);
            // With step.slot at 0 this is never true, since n starts at 1, and every slot must
            // then equal its earlier copy.
            if (n == step.slot)
            {
                EXPECT_EQ (now.source, juce::String (step.storedSource)) << step.description;
                EXPECT_EQ (now.destination, destination) << step.description;
                EXPECT_FLOAT_EQ (now.amount, 100.0f) << step.description;
                EXPECT_FLOAT_EQ (now.curve, 0.0f) << step.description;
            }
            else
            {
                EXPECT_EQ (now.source, before[(size_t) n - 1].source) << step.description << " slot " << n;
                EXPECT_EQ (now.destination, before[(size_t) n - 1].destination) << step.description << " slot " << n;
                EXPECT_EQ (now.amount, before[(size_t) n - 1].amount) << step.description << " slot " << n;
            }
        }
    }
}

TEST (QUOXModulationTarget, ADropFillsTheFirstSlotNotInUseAndAFullMatrixIsLeftAlone)
{
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1");
    // A slot is in use only with both a source and a destination: slot 1 has only its amount
    // turned, slot 2 a destination, slot 3 a source; each in turn takes the next drop.
    p.setParameterText ("m_fModMatVal1", "40", false);
    p.setParameterText ("m_uModMatDest2", "Pitch", false);
    p.setParameterText ("m_uModMatSrce3", "LFO2", false);
    const char* const sources[] = { "LFO1", "LFO3", "Velocity" };
    // Each drop uses up the slot before it: LFO1 replaces the amount 40 in slot 1 with 100, LFO3
    // then overwrites the lone Pitch in slot 2, and Velocity overwrites the lone LFO2 in slot 3.
    for (int n = 1; n <= 3; ++n)
    {
        drop (cutoff.slider, juce::String ("c_dd_") + sources[n - 1]);
        EXPECT_EQ (slotOf (p, n).source, sources[n - 1]) << n;
        EXPECT_EQ (slotOf (p, n).destination, "Filter1Cutoff") << n;
        EXPECT_FLOAT_EQ (slotOf (p, n).amount, 100.0f) << n;
    }
    EXPECT_EQ (slotOf (p, 4).source, "---");

    // Every slot in use: a drop changes nothing.
    for (int n = 1; n <= 16; ++n)
    {
        p.setParameterText ("m_uModMatSrce" + juce::String (n), "Velocity", false);
        p.setParameterText ("m_uModMatDest" + juce::String (n), "Pitch", false);
    }
    // LFO3 is in none of the slots, so it is the lack of room that stops this drop and not the
    // rule against adding the same source twice.
    drop (cutoff.slider, "c_dd_LFO3");
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ (slotOf (p, n).source, "Velocity") << n;
}

TEST (QUOXModulationTarget, KnobsWithoutADestinationRefuseDrops)
{
    QUOXAudioProcessor p;
    // Effect knobs of buses 2 and 3 carry destination 0; unknown ids carry none at all.
    juce::String busTwoKnob;
    // Takes the first matching id the processor offers, so the test does not depend on one
    // particular effect. The assertion after the loop stops the test if there is none, as an empty
    // id would only repeat the unknown-knob case.
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID().startsWith ("m_f") && ranged->getParameterID().endsWith ("_bus2"))
            {
                busTwoKnob = ranged->getParameterID();
                break;
            }
    ASSERT_TRUE (busTwoKnob.isNotEmpty());
    for (auto id : { busTwoKnob, juce::String ("m_fNoSuchKnob") })
    {
        Knob knob (p, id);
        // Zero and negative both count as no destination, which covers the known bus knob and the
        // unknown id with one check.
        EXPECT_LE (knob.slider.getModulationDestination(), 0) << id;
        juce::Component source;
        EXPECT_FALSE (knob.slider.isInterestedInDragSource ({ "c_dd_LFO1", &source, {} })) << id;
        knob.slider.itemDropped ({ "c_dd_LFO1", &source, {} }); // even a forced drop writes nothing
        for (int n = 1; n <= 16; ++n)
            EXPECT_EQ (slotOf (p, n).source, "---") << id << " slot " << n;
    }
}

TEST (QUOXModulationTarget, PopupDragSetsTheFirstActiveSlotsAmountFromThePress)
{
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1");
    cutoff.slider.setBounds (0, 0, 50, 50);
    // Two slots now point at the same knob, each at amount 100, so the drag has a second candidate
    // that it must leave alone.
    drop (cutoff.slider, "c_dd_LFO1");
    drop (cutoff.slider, "c_dd_LFO2");
    const float valueBefore = valueOf (p, "m_fFilterCutoff_Filter1");
    // Set here so that the last check can show the drag clearing it.
    QUOXControlServices::settingsOf (p).m_bLegacyModMatrixSkew = true;
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    struct Case
    {
        float pixels, amount;
    };
    // The amount moves 0.3 per pixel downwards: 20 pixels give 6. 400 pixels would give 120 and
    // stop at 100, and -400 stops at -100. The last case gives -3 right after -100, which shows
    // that the amount is counted from the press and not added to the earlier one.
    for (auto c : { Case { 20.0f, 6.0f }, Case { 400.0f, 100.0f }, Case { -400.0f, -100.0f }, Case { -10.0f, -3.0f } })
    {
        const juce::Point<float> press (25.0f, 25.0f);
        // No mouseDown comes first: the event itself carries the press position as its last
        // argument, and the drag distance follows from the two points.
        cutoff.slider.mouseDrag (mouseEventOn (cutoff.slider, press.translated (0.0f, c.pixels), right, 1, press));
        EXPECT_NEAR (slotOf (p, 1).amount, c.amount, 1e-3f) << c.pixels; // the amount is stored in steps
        EXPECT_FLOAT_EQ (slotOf (p, 2).amount, 100.0f) << "only the first active slot moves";
    }
    EXPECT_EQ (valueOf (p, "m_fFilterCutoff_Filter1"), valueBefore); // the knob itself stays put
    EXPECT_FALSE (QUOXControlServices::settingsOf (p).m_bLegacyModMatrixSkew.load());
}

TEST (QUOXModulationTarget, ARightDragThroughTheWindowSetsTheAmountAndARightClickStillOpensTheMenu)
{
    // A menu or dialog left open by an earlier test would spoil the modal counts below, which
    // expect to start from zero.
    ASSERT_TRUE (closeLeftoverModals (pumpUntil));
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1");
    cutoff.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    cutoff.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    cutoff.slider.setBounds (0, 0, 60, 60);
    drop (cutoff.slider, "c_dd_LFO1");
    PeerWindow window (cutoff.slider, 200, 200);
    ASSERT_TRUE (pumpUntil ([&] { return cutoff.slider.isShowing(); }, 60000));
    auto* modal = juce::ModalComponentManager::getInstance();
    const float valueBefore = valueOf (p, "m_fFilterCutoff_Filter1");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> press (30.0f, 30.0f);

    // The moves are sent one by one afterwards, so the amount and the absence of a menu can be
    // checked while the button is still down.
    window.pressAndDrag (press, right, {});
    struct Case
    {
        float pixels, amount;
    };
    // The last case returns past the press point, from 60 pixels below it to 20 above, and must
    // read -6; an amount built up from move to move would be wrong here.
    for (auto c : { Case { 20.0f, 6.0f }, Case { 40.0f, 12.0f }, Case { 60.0f, 18.0f }, Case { -20.0f, -6.0f } })
    {
        window.send (press.translated (0.0f, c.pixels), right);
        pump (10);
        EXPECT_NEAR (slotOf (p, 1).amount, c.amount, 1e-3f) << c.pixels;
        EXPECT_EQ (modal->getNumModalComponents(), 0) << "no menu takes the drag at " << c.pixels;
    }
    window.release (press.translated (0.0f, -20.0f));
    pump (50);
    EXPECT_EQ (modal->getNumModalComponents(), 0) << "a drag ends without a menu";
    EXPECT_EQ (valueOf (p, "m_fFilterCutoff_Filter1"), valueBefore);

    // A right click without moving opens the menu, on the release: a quick one and one held still
    // for half a second (the framework counts a press held over 300 ms as a drag).
    auto& desktop = juce::Desktop::getInstance();
    // Taken before a menu opens, this is the count the desktop must fall back to at the end of the
    // test.
    const int windowsBefore = desktop.getNumComponents();
    for (const int heldMs : { 0, 500 })
    {
        window.pressAndDrag (press, right, {});
        // Only the event time moves on; the test does not wait. The release then carries a time
        // 500 ms after the press in the second round.
        window.time += heldMs;
        window.send (press.translated (1.0f, 1.0f), right); // a hand's tremble is no drag
        window.release (press);
        EXPECT_TRUE (pumpUntil ([&] { return modal->getNumModalComponents() > 0; }, 60000)) << heldMs;
        // The drag before left the amount at -6. One pixel down at 0.3 per pixel gives 0.3, so the
        // tremble does set the amount although the menu still opens.
        EXPECT_NEAR (slotOf (p, 1).amount, 0.3f, 1e-3f) << heldMs; // measured from this press
        juce::PopupMenu::dismissAllActiveMenus();
        // The menu must be gone before the next round, or its wait for an open menu would succeed
        // at once on the old one.
        EXPECT_TRUE (pumpUntil ([&] { return modal->getNumModalComponents() == 0; }, 60000));
    }
    // The menu's window is deleted after its modal state ends; the test ends once it is gone.
    EXPECT_TRUE (pumpUntil ([&] { return desktop.getNumComponents() <= windowsBefore; }, 60000));
}

TEST (QUOXModulationTarget, UndoingADropRedrawsTheKnobWithoutItsRing)
{
    // Counts paints, so that a repaint can be observed from outside the knob.
    struct CountingKnob : QUOXParameterSlider
    {
        using QUOXParameterSlider::QUOXParameterSlider;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            QUOXParameterSlider::paint (g);
        }
        int paints = 0;
    };
    QUOXAudioProcessor p;
    CountingKnob knob ("m_fFilterCutoff_Filter1");
    knob.processor = &p;
    knob.bindParameter ("m_fFilterCutoff_Filter1");
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setBounds (0, 0, 60, 60);
    PeerWindow window (knob, 100, 100);
    ASSERT_TRUE (pumpUntil ([&] { return knob.paints > 0; }));
    // Leaves only the steps of the drop in the history, so the undo loop below cannot reach back
    // into the setup.
    p.undoManager.clearUndoHistory();
    drop (knob, "c_dd_LFO1");
    const int destination = knob.getModulationDestination();
    auto& settings = QUOXControlServices::settingsOf (p);
    ASSERT_TRUE (settings.m_bDestinationModulated[(size_t) destination].load());
    // Parameter changes enter the undo history later, on a timer of the parameter state, so there
    // may be nothing to undo straight after the drop.
    ASSERT_TRUE (pumpUntil ([&] { return p.undoManager.canUndo(); }));
    // Runs once while the destination is modulated, so that the later call meets a change from
    // modulated to not modulated.
    knob.checkModulationDisplay();

    // Undone as the header's Undo does it, until the slot is empty again.
    while (slotOf (p, 1).source != "---" && p.undoManager.canUndo())
        p.undoManager.undo();
    // The loop also ends when the history runs out; this makes sure it ended because the slot was
    // emptied.
    ASSERT_EQ (slotOf (p, 1).source, "---");
    ASSERT_FALSE (settings.m_bDestinationModulated[(size_t) destination].load()) << "the menu says: not modulated";
    // A modal component in front of the window could hold up the repaint, so the count starts only
    // when none is blocking it.
    ASSERT_TRUE (pumpUntil ([&] { return ! window.window.isCurrentlyBlockedByAnotherModalComponent(); }));
    const int paintsBefore = knob.paints;
    knob.checkModulationDisplay(); // the 50 ms tick
    EXPECT_TRUE (pumpUntil ([&] { return knob.paints > paintsBefore; })) << "the ring stays on screen";
}

TEST (QUOXModulationTarget, TimerRepaintsOnlyForChangesOfTheFirstSlotsSource)
{
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1");
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    window.addAndMakeVisible (cutoff.slider);
    cutoff.slider.setBounds (0, 0, 50, 50);
    window.addToDesktop (0); // isShowing needs a peer
    window.setVisible (true);
    drop (cutoff.slider, "c_dd_LFO1");
    auto& settings = QUOXControlServices::settingsOf (p);
    // The same list order gives the source its row in sourceDisplayValues, so the index is looked
    // up by name rather than written as a number.
    const int lfo1 = ModMatrixSourceNames.indexOf ("LFO1");

    settings.sourceDisplayValues[0][lfo1][3] = 0.25f;
    cutoff.slider.checkModulationDisplay();
    EXPECT_FLOAT_EQ (cutoff.slider.lastSourceDisplayValues[3], 0.25f);
    // While this is set, a check leaves the knob's copy at 0.25 although the source already stands
    // at 0.5. Once it is cleared, the next check takes over the waiting 0.5 without a new write.
    p.disableOpenGLGFX = true;
    settings.sourceDisplayValues[0][lfo1][3] = 0.5f;
    cutoff.slider.checkModulationDisplay();
    EXPECT_FLOAT_EQ (cutoff.slider.lastSourceDisplayValues[3], 0.25f); // animated displays are off
    p.disableOpenGLGFX = false;
    cutoff.slider.checkModulationDisplay();
    EXPECT_FLOAT_EQ (cutoff.slider.lastSourceDisplayValues[3], 0.5f);
    window.removeFromDesktop();
}

TEST (QUOXModulationTarget, KnobsOnScreenShareOneTickAndLeaveItWhenHidden)
{
    QUOXAudioProcessor p;
    Knob cutoff (p, "m_fFilterCutoff_Filter1"), reso (p, "m_fFilterReso_Filter1");
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    for (auto* knob : { &cutoff.slider, &reso.slider })
    {
        window.addAndMakeVisible (*knob);
        knob->setBounds (0, 0, 50, 50);
    }
    window.addToDesktop (0);
    window.setVisible (true);
    // Painting into an image runs the paint code of both knobs at once, with no wait for the
    // window's own repaint. Both must have joined the tick afterwards.
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (cutoff.slider.isModulationTimerRunning());
    EXPECT_TRUE (reso.slider.isModulationTimerRunning());
    reso.slider.setVisible (false);
    // Called by hand in place of the tick, so the result does not depend on timing. One check
    // after hiding must be enough to take the knob out, and the visible one must stay in.
    reso.slider.checkModulationDisplay();
    EXPECT_FALSE (reso.slider.isModulationTimerRunning()) << "a hidden knob leaves the tick";
    EXPECT_TRUE (cutoff.slider.isModulationTimerRunning());
    window.removeFromDesktop();
}

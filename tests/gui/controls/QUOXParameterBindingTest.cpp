/*
 * Binds sliders, buttons and combo boxes to a processor's parameters and checks both directions:
 * what a control shows and what a user's action sends to the host. For the second, a recording
 * host listens to the processor and counts gesture starts, ends and value changes, which must pair
 * up to one gesture for each action. Processor first, then bindParameter is the order the controls
 * need; a control bound without a processor stays unlinked. Parameter changes can reach controls
 * and undo history with a delay, so tests pump messages before reading those.
 */
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterLinkHub.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace QUOXGuiTest;

namespace
{
// What binding left on a control. The pointer does not own it: it stays valid only as long as the
// list passed to bindAs keeps the control.
struct Bound
{
    juce::Component* control;
    bool linked;
    juce::String tooltip;
};

// Works for the three control kinds because they share the members used here. The results are read
// before the control is moved into the list, since the local pointer is empty after that; the
// control itself stays at the same address.
template <class Control>
Bound bindAs (const juce::String& id, QUOXAudioProcessor* p, std::vector<std::unique_ptr<juce::Component>>& keep)
{
    auto control = std::make_unique<Control> ("name");
    control->processor = p;
    control->bindParameter (id);
    Bound b { control.get(), control->attachment != nullptr, control->getTooltip() };
    keep.push_back (std::move (control));
    return b;
}

// Anything other than "slider" or "button" is taken as a combo box, so a misspelt kind gives no
// error.
Bound bindControl (const char* kind, const juce::String& id, QUOXAudioProcessor* p, std::vector<std::unique_ptr<juce::Component>>& keep)
{
    const juce::String k (kind);
    if (k == "slider")
        return bindAs<QUOXParameterSlider> (id, p, keep);
    if (k == "button")
        return bindAs<QUOXParameterButton> (id, p, keep);
    return bindAs<QUOXParameterComboBox> (id, p, keep);
}
} // namespace

TEST (QUOXParameterBinding, ComponentIdTooltipAndLinkPerKindAndId)
{
    QUOXAudioProcessor p;
    // A null tooltip means that the parameter's own name is expected, while an empty string means
    // that no tooltip may be set.
    struct Case
    {
        const char* kind;
        const char* id;
        bool withProcessor;
        bool linked;
        const char* tooltip;
    };
    const Case cases[] = {
        { "slider", "m_fMasterVolumedB", true, true, "Master volume in dB. Parameter is saved as well with preset." },
        { "slider", "m_fNoSuchParameter", true, false, "" },
        { "slider", "m_fMasterVolumedB", false, false, "" },
        { "button", "m_bLegatoMode", true, true, "Legato mode for voicing" },
        { "button", "m_bNoSuchSwitch", true, false, "" },
        { "button", "m_bLegatoMode", false, false, "" },
        { "combo", "m_uPolyMode", true, true, nullptr },
        { "combo", "m_uNoSuchChoice", true, false, "" },
        { "combo", "m_uPolyMode", false, false, "" },
    };
    for (auto& c : cases)
    {
        // Created anew for each case, so its control is destroyed before the next one is bound and
        // before the processor goes.
        std::vector<std::unique_ptr<juce::Component>> keep;
        const auto b = bindControl (c.kind, c.id, c.withProcessor ? &p : nullptr, keep);
        const auto what = juce::String (c.kind) + " " + c.id + (c.withProcessor ? "" : " without processor");
        EXPECT_EQ (b.control->getComponentID(), juce::String (c.id)) << what;
        EXPECT_EQ (b.control->getName(), "name") << what;
        EXPECT_EQ (b.linked, c.linked) << what;
        // The large length limit keeps getName from cutting the name short, which would make the
        // comparison fail.
        const auto expectedTooltip = c.tooltip != nullptr ? juce::String (c.tooltip) : p.parameterState.getParameter (c.id)->getName (1024);
        EXPECT_EQ (b.tooltip, expectedTooltip) << what;
    }
}

TEST (QUOXParameterBinding, SliderRegistersOnceAndLeavesTheListWhenDestroyed)
{
    QUOXAudioProcessor p;
    auto slider = std::make_unique<QUOXParameterSlider> ("m_fMasterTune");
    EXPECT_EQ (QUOXControlServices::countRegistrations (&p, slider.get()), 0); // unbound
    slider->bindParameter ("m_fMasterTune");
    EXPECT_EQ (QUOXControlServices::countRegistrations (&p, slider.get()), 0); // no processor yet
    slider->processor = &p;
    slider->bindParameter ("m_fMasterTune");
    // Binding again must not register the slider a second time, and neither must the unknown id
    // after it: three calls with a processor still count as one registration.
    slider->bindParameter ("m_fMasterTune");
    slider->bindParameter ("m_fNoSuchParameter");
    EXPECT_EQ (QUOXControlServices::countRegistrations (&p, slider.get()), 1);
    EXPECT_EQ (slider->attachment, nullptr); // rebound to an unknown id: the old link is gone
    slider->bindParameter ("m_fPortamento");
    ASSERT_NE (slider->attachment, nullptr);
    // Compares addresses, not values: the link must refer to the processor's own parameter object,
    // and to the one bound last.
    EXPECT_EQ (&slider->attachment->getLink().getParameter(), p.parameterState.getParameter ("m_fPortamento"));
    // Kept only as the address to look for once the slider is destroyed; the test does not access
    // the object through it.
    auto* raw = slider.get();
    slider.reset();
    EXPECT_EQ (QUOXControlServices::countRegistrations (&p, raw), 0);
}

TEST (QUOXParameterBinding, SliderTakesTheParameterRangeAndValue)
{
    QUOXAudioProcessor p;
    QUOXParameterSlider slider ("m_fFilterCutoff_Filter1");
    slider.processor = &p;
    slider.bindParameter ("m_fFilterCutoff_Filter1");
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 28000.0);
    EXPECT_NEAR (slider.getValue(), valueOf (p, "m_fFilterCutoff_Filter1"), 1e-3);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), textOf (p, "m_fFilterCutoff_Filter1"));
}

namespace
{
// A drag on the slider as the framework delivers it: press, moves, release.
void dragVertically (juce::Slider& slider, float pixels)
{
    // All events carry this press point, and the moves go in quarters: -60 pixels become -15, -30,
    // -45 and -60. Several moves are needed to show that they stay within one gesture.
    const juce::Point<float> start (20.0f, 20.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (mouseEventOn (slider, start, left, 1, start));
    for (int i = 1; i <= 4; ++i)
        slider.mouseDrag (mouseEventOn (slider, start.translated (0.0f, pixels * (float) i / 4.0f), left, 1, start));
    slider.mouseUp (mouseEventOn (slider, start.translated (0.0f, pixels), juce::ModifierKeys(), 1, start));
}
} // namespace

TEST (QUOXParameterBinding, OneDragIsOneGestureAndOneUndoStep)
{
    QUOXAudioProcessor p;
    RecordingHost host;
    p.addListener (&host);
    QUOXParameterSlider slider ("m_fMasterTune");
    slider.processor = &p;
    slider.bindParameter ("m_fMasterTune");
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (0, 0, 40, 200);
    // Gives updates from the binding time to arrive, so that clearing the history and the host's
    // events afterwards leaves only what the drag causes.
    pump (100);
    p.undoManager.clearUndoHistory();
    const float before = valueOf (p, "m_fMasterTune");
    host.events.clear();

    dragVertically (slider, -60.0f);
    const float after = valueOf (p, "m_fMasterTune");
    EXPECT_NE (after, before);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_TRUE (host.gesturesPaired());
    EXPECT_GT (host.count ('v'), 0);

    // A right-button press and drag is the menu's and the amount's: no gesture of the knob.
    const auto drags = host.events.size();
    // The total number of events is compared, so a right drag that sent any kind of event, even a
    // value without a gesture, would fail.
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    slider.mouseDown (mouseEventOn (slider, { 20.0f, 20.0f }, right, 1, { 20.0f, 20.0f }));
    slider.mouseDrag (mouseEventOn (slider, { 20.0f, 60.0f }, right, 1, { 20.0f, 20.0f }));
    slider.mouseUp (mouseEventOn (slider, { 20.0f, 60.0f }, {}, 1, { 20.0f, 20.0f }));
    EXPECT_EQ (host.events.size(), drags);
    EXPECT_EQ (valueOf (p, "m_fMasterTune"), after);

    // The state writes the value into its tree (and so into the undo history) on its own timer.
    ASSERT_TRUE (pumpUntil ([&] { return p.undoManager.canUndo(); }));
    // A drag split into several steps might still be adding the later ones. The pause lets them
    // arrive before the undo, so that an empty history afterwards really means one step.
    pump (200);
    ASSERT_TRUE (p.undoManager.undo());
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (valueOf (p, "m_fMasterTune") - before) < 1e-4f; }));
    EXPECT_FALSE (p.undoManager.canUndo()); // the whole drag was one step
    // The parameter returns first and the slider follows through its link, so it gets a wait of
    // its own.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (slider.getValue() - before) < 1e-4; }));
    // The host is declared after the processor and so is destroyed before it; it must be taken off
    // the listener list while it still exists.
    p.removeListener (&host);
}

TEST (QUOXParameterBinding, ClickAndDoubleClickAreOneGestureEach)
{
    QUOXAudioProcessor p;
    RecordingHost host;
    p.addListener (&host);
    QUOXParameterButton button ("m_bLegatoMode");
    button.processor = &p;
    button.bindParameter ("m_bLegatoMode");
    const bool before = valueOf (p, "m_bLegatoMode") >= 0.5f;
    host.events.clear();
    // The click is posted as a message and not carried out here, so the value changes only while
    // the next line pumps.
    button.triggerClick();
    pump (50);
    EXPECT_EQ (valueOf (p, "m_bLegatoMode") >= 0.5f, ! before);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_TRUE (host.gesturesPaired());

    // A change of the slider outside a drag (double click, typed value) is a gesture of its own.
    QUOXParameterSlider slider ("m_fPortamento");
    slider.processor = &p;
    slider.bindParameter ("m_fPortamento");
    host.events.clear();
    // A synchronous notification runs the listeners before setValue returns, so the gesture can be
    // counted straight away without pumping.
    slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_TRUE (host.gesturesPaired());
    p.removeListener (&host);
}

TEST (QUOXParameterBinding, ControlsFollowChangesFromAnotherThreadWithTheirLastValue)
{
    QUOXAudioProcessor p;
    QUOXParameterSlider slider ("m_fMasterTune");
    slider.processor = &p;
    slider.bindParameter ("m_fMasterTune");
    QUOXParameterButton button ("m_bLegatoMode");
    button.processor = &p;
    button.bindParameter ("m_bLegatoMode");
    QUOXParameterComboBox box ("m_uPolyMode");
    box.processor = &p;
    box.bindParameter ("m_uPolyMode");
    auto* tune = p.parameterState.getParameter ("m_fMasterTune");
    auto* legato = p.parameterState.getParameter ("m_bLegatoMode");
    auto* poly = p.parameterState.getParameter ("m_uPolyMode");

    // Writes far more values than the controls need to show: the tuning climbs to 0.5 at i = 100,
    // and the polyphony flips between its two ends. Only the last value of each parameter is
    // checked.
    std::thread automation ([&] {
        for (int i = 0; i <= 100; ++i)
        {
            tune->setValueNotifyingHost ((float) i / 100.0f * 0.5f);
            poly->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
        }
        legato->setValueNotifyingHost (1.0f);
        poly->setValueNotifyingHost (0.5f); // the last value: the middle choice
    });
    // Joined before any pumping, so all writes are finished when this thread handles messages
    // again, and the locals captured by reference outlive the thread.
    automation.join();
    // Item ids count from 1, so the middle choice, written as 0.5, has id 2. A box stuck on one of
    // the flipped values would show another id.
    ASSERT_TRUE (pumpUntil ([&] { return box.getSelectedId() == 2; }));
    EXPECT_NEAR (slider.getValue(), tune->convertFrom0to1 (0.5f), 1e-3);
    EXPECT_TRUE (button.getToggleState());
}

TEST (QUOXParameterBinding, APressAndDragThroughTheWindowIsOneGestureDespiteThePopupHandler)
{
    // The framework delivers every event to the knob and to its popup handler (a mouse listener of
    // the knob and its children); the handler must not deliver them a second time.
    QUOXAudioProcessor p;
    RecordingHost host;
    p.addListener (&host);
    juce::Component window;
    window.setBounds (0, 0, 200, 200);
    QUOXParameterSlider slider ("m_fMasterTune");
    slider.processor = &p;
    slider.bindParameter ("m_fMasterTune");
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBounds (50, 50, 80, 80);
    window.addAndMakeVisible (slider);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    pump (50);
    const float before = valueOf (p, "m_fMasterTune");
    host.events.clear();

    // Hands an event to the window's peer, so the framework itself finds the component under the
    // mouse and calls its listeners. Direct calls to the slider's handlers would bypass the double
    // delivery this test looks for.
    auto send = [peer] (juce::Point<float> at, juce::ModifierKeys mods, int64_t time) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    int64_t t = juce::Time::currentTimeMillis();
    // Moves the mouse over the knob with no button down, so the press that follows starts there.
    // The slider covers 50 to 130 in both directions, which makes (90, 90) its centre.
    send ({ 90.0f, 90.0f }, {}, t);
    send ({ 90.0f, 90.0f }, left, t += 10);
    for (int i = 1; i <= 5; ++i)
        send ({ 90.0f, 90.0f - 8.0f * (float) i }, left, t += 10);
    // Empty modifiers mean that the button has been let go, at the point of the last move: 90 - 8
    // * 5 = 50.
    send ({ 90.0f, 50.0f }, {}, t += 10);
    pump (30);

    EXPECT_NE (valueOf (p, "m_fMasterTune"), before);
    // If the popup handler passed the press on again, a second gesture start would be counted
    // here.
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_TRUE (host.gesturesPaired());
    window.removeFromDesktop();
    p.removeListener (&host);
}

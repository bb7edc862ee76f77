/*
 * Checks that text typed into the value dialogs reaches parameters, modulation slots and plain
 * sliders as the right numbers, or is refused. Where only the result matters, a test builds a
 * dialog with create, fills its public fields, calls applyAndClose itself and reads the processor
 * back with valueOf or textOf. Where opening, keys or focus matter, it goes through open or the
 * knob's menu; the box then comes and goes asynchronously, so pumpUntil has to run the message
 * loop before the box can be looked up. Each test has its own processor, so no parameter values
 * carry over between tests.
 */
#include "gui/controls/QUOXManualDualValueEditor.h"
#include "gui/controls/QUOXManualValueEditor.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "engine/parameters/QUOXConstants.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "../QUOXFieldLook.h"
#include "../QUOXPeerMouse.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// A drag-and-drop container standing in for the editor's main frame.
struct Frame : juce::Component, juce::DragAndDropContainer
{
    Frame() { setSize (600, 400); }
};

// Gives the dual dialog both things it rewrites: a bound parameter and a modulation slot aimed at
// it. With value 50 and amount 10 on a range of 100, the bipolar swing runs from 40 to 60.
struct ModulatedKnob
{
    // The wavetable position of oscillator A (0 to 100, linear), modulated by slot 3.
    explicit ModulatedKnob (QUOXAudioProcessor& p, const char* polarity = "Bipolar") : knob ("m_fOscWTPos_OscA")
    {
        knob.processor = &p;
        knob.bindParameter ("m_fOscWTPos_OscA");
        p.setParameterText ("m_uModMatSrce3", "LFO1", false);
        p.setParameterText ("m_uModMatDest3", "OscAWTPos", false);
        p.setParameterText ("m_fModMatVal3", "10", false);
        p.setParameterText ("m_uModMatPolarity3", polarity, false);
        p.setParameterText ("m_fOscWTPos_OscA", "50", false);
    }
    QUOXParameterSlider knob;
};
} // namespace

// Shows how two typed ends become a value and an amount. Bipolar puts the value in the middle and
// takes half the swing, so 20 and 60 give 40 with amount 20. Unipolar keeps the first end and
// takes the whole swing, so the same ends give 20 with amount 40. The range is 100 wide, which
// makes amounts in percent equal to knob units.
TEST (QUOXValueDialogs, DualDialogRewritesValueAmountAndPolarity)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool unipolar;
        float value, amount;
        const char* polarity;
    };
    // Clipping comes after the arithmetic. For 90 and -250 the middle is -80, which becomes 0, and
    // half the swing is -170, which becomes -100. Clipping -250 to 0 beforehand would give 45 and
    // -45 instead.
    const Case cases[] = {
        { "20", "60", false, 40.0f, 20.0f, "Bipolar" },
        { "20", "60", true, 20.0f, 40.0f, "Unipolar" },
        { "0", "300", true, 0.0f, 100.0f, "Unipolar" },     // a swing beyond the range is clipped
        { "90", "-250", false, 0.0f, -100.0f, "Bipolar" },  // and so is one downwards
        { "30 %", "50", false, 40.0f, 10.0f, "Bipolar" },   // a unit after the number is fine
    };
    for (auto& c : cases)
    {
        // A new processor for each case, because applying the dialog changes the value, the amount
        // and the polarity that the next case starts from.
        QUOXAudioProcessor p;
        ModulatedKnob m (p);
        // Without this destination there is no slot for the dialog to edit, so the test stops here
        // rather than failing later on puzzling amounts.
        ASSERT_EQ (ModMatrixDestinationNames[m.knob.getModulationDestination()], "OscAWTPos");
        // The dialog opens with 45 and 55, which no case types, so every case counts as an edit.
        // The last argument is the polarity the toggle starts with, here Bipolar.
        auto dialog = QUOXManualDualValueEditor::create (p, "m_fOscWTPos_OscA", m.knob, 45.0f, 55.0f, 1);
        dialog->textEditorFrom->setText (c.from);
        dialog->textEditorTo->setText (c.to);
        dialog->unipolarToggle->setToggleState (c.unipolar, juce::sendNotification);
        EXPECT_TRUE (dialog->applyAndClose()) << c.from << " " << c.to;
        EXPECT_NEAR (valueOf (p, "m_fOscWTPos_OscA"), c.value, 1e-3f) << c.from << " " << c.to;
        EXPECT_NEAR (valueOf (p, "m_fModMatVal3"), c.amount, 1e-3f) << c.from << " " << c.to;
        EXPECT_EQ (textOf (p, "m_uModMatPolarity3"), c.polarity);
    }
}

// Two ways to leave the parameters alone: OK without an edit, which succeeds and closes, and OK on
// unusable text, which returns false.
TEST (QUOXValueDialogs, UnchangedOkAndBadInputChangeNothing)
{
    QUOXAudioProcessor p;
    ModulatedKnob m (p);
    // The ends as the menu would show them, clamped: value 50 +/- 10 % of the range.
    {
        auto dialog = QUOXManualDualValueEditor::create (p, "m_fOscWTPos_OscA", m.knob, 40.0f, 60.0f, 1);
        EXPECT_EQ (dialog->textEditorFrom->getText(), "40");
        EXPECT_FALSE (dialog->unipolarToggle->getToggleState());
        // The value changes while the dialog still holds 40 and 60. Working those ends out again
        // would write 50, so a value that stays at 95 proves that an unedited OK skips the write.
        // The amount alone would prove nothing, as half of 60 minus 40 is 10 either way.
        p.setParameterText ("m_fOscWTPos_OscA", "95", false); // the clamped ends no longer fit
        EXPECT_TRUE (dialog->applyAndClose());
        EXPECT_FLOAT_EQ (valueOf (p, "m_fOscWTPos_OscA"), 95.0f);
        EXPECT_FLOAT_EQ (valueOf (p, "m_fModMatVal3"), 10.0f);
    }
    // What these texts share is that no finite number can be read from them: "1e999" is too large
    // for a float or a double, and "e5" and "." lack the digits a number needs. The value is still
    // 95 from the block above.
    for (auto bad : { "inf", "1e999", "nan", "-inf", "words", "", "e5", "." })
    {
        auto dialog = QUOXManualDualValueEditor::create (p, "m_fOscWTPos_OscA", m.knob, 40.0f, 60.0f, 1);
        // Only the second end is bad. The first stays a valid 40, so a dialog that wrote anything
        // before checking both fields would be caught by the value and amount below.
        dialog->textEditorTo->setText (bad);
        EXPECT_FALSE (dialog->applyAndClose()) << bad; // refused: the dialog stays open
        EXPECT_FLOAT_EQ (valueOf (p, "m_fOscWTPos_OscA"), 95.0f) << bad;
        EXPECT_FLOAT_EQ (valueOf (p, "m_fModMatVal3"), 10.0f) << bad;

        auto single = QUOXManualValueEditor::create (p, "m_fOscWTPos_OscA", m.knob, "95");
        single->textEditor->setText (bad);
        EXPECT_FALSE (single->applyAndClose()) << bad;
        EXPECT_FLOAT_EQ (valueOf (p, "m_fOscWTPos_OscA"), 95.0f) << bad;
    }
}

// The same dialog has two targets. With a parameter ID it sets that parameter; with an empty ID it
// sets the slider it was given, whose own range and step then apply.
TEST (QUOXValueDialogs, SingleDialogSetsParametersAndPlainSliders)
{
    QUOXAudioProcessor p;
    QUOXParameterSlider knob ("m_fOscWTPos_OscA");
    knob.processor = &p;
    knob.bindParameter ("m_fOscWTPos_OscA");
    QUOXSlider plain ("c_steps");
    plain.processor = &p;
    plain.setRange (0.0, 16.0, 1.0);
    struct Case
    {
        juce::Component* control;
        const char* id;
        const char* typed;
        // Null for the knob's case, whose result is checked as a number after the loop; the
        // comparison inside the loop is limited to the plain slider for that reason.
        const char* expectedText; // the parameter's text afterwards, or the plain slider's value
    };
    const Case cases[] = {
        { &knob, "m_fOscWTPos_OscA", "37", nullptr },
        { &plain, "", "5", "5" },
        { &plain, "", "99", "16" }, // the slider keeps to its range
        { &plain, "", "3.0 steps", "3" },
    };
    for (auto& c : cases)
    {
        auto dialog = QUOXManualValueEditor::create (p, c.id, *c.control, "0");
        dialog->textEditor->setText (c.typed);
        EXPECT_TRUE (dialog->applyAndClose()) << c.typed;
        if (c.control == &plain)
        {
            EXPECT_EQ (juce::String (plain.getValue()), c.expectedText) << c.typed;
        }
    }
    EXPECT_NEAR (valueOf (p, "m_fOscWTPos_OscA"), 37.0f, 1e-3f);
    // The ID decides what is written, not the control: the knob is bound to the wavetable
    // position, yet the poly mode changes. A choice parameter takes its entry by name, so text
    // without a leading number is valid here.
    auto choice = QUOXManualValueEditor::create (p, "m_uPolyMode", knob, textOf (p, "m_uPolyMode"));
    choice->textEditor->setText ("Poly4");
    EXPECT_TRUE (choice->applyAndClose());
    EXPECT_EQ (textOf (p, "m_uPolyMode"), "Poly4");
}

// Dialog sizes scale with the plugin window: doubling 1420 by 820 doubles 300 by 30 to 600 by 60.
// The children are placed by fractions of the dialog, so at 300 by 30 the text field lies at 8, 6
// and measures 176 by 18.
TEST (QUOXValueDialogs, SizesFollowTheWindowAndLayoutIsProportional)
{
    QUOXAudioProcessor p;
    QUOXSlider plain ("c_steps");
    struct Case
    {
        int windowWidth, windowHeight, singleW, singleH, dualW, dualH;
    };
    for (auto c : { Case { 1420, 820, 300, 30, 300, 60 }, Case { 2840, 1640, 600, 60, 600, 120 } })
    {
        // Set before the dialogs are created, as the sizes expected below follow from the window
        // size at that moment.
        p.pluginWidth = c.windowWidth;
        p.pluginHeight = c.windowHeight;
        auto single = QUOXManualValueEditor::create (p, {}, plain, "1");
        auto dual = QUOXManualDualValueEditor::create (p, {}, plain, 1.0f, 2.0f, 0);
        EXPECT_EQ (single->getWidth(), c.singleW);
        EXPECT_EQ (single->getHeight(), c.singleH);
        EXPECT_EQ (dual->getWidth(), c.dualW);
        EXPECT_EQ (dual->getHeight(), c.dualH);
        EXPECT_EQ (single->textEditor->getBounds(), juce::Rectangle<int> (juce::roundToInt (0.0267f * (float) c.singleW), juce::roundToInt (0.2f * (float) c.singleH),
                                                                         juce::roundToInt (0.5867f * (float) c.singleW), juce::roundToInt (0.6f * (float) c.singleH)));
        EXPECT_EQ (dual->unipolarToggle->getX(), juce::roundToInt (0.6f * (float) c.dualW));
        EXPECT_TRUE (dual->unipolarToggle->getToggleState()); // polarity 0 is Unipolar
        EXPECT_EQ (dual->endLabel->getText(), "End\n");
        EXPECT_EQ (dual->textEditorTo->getName(), "c_textEditorTo");
    }
}

// Runs the single dialog inside a real call-out box three times: closed by Return, closed by
// Escape, and applied after its control has been deleted.
TEST (QUOXValueDialogs, ReturnIsOkEscapeIsCancelAndTheBoxGoesWithTheFrame)
{
    QUOXAudioProcessor p;
    Frame frame;
    QUOXSlider plain ("c_steps");
    plain.processor = &p;
    plain.setRange (0.0, 16.0, 1.0);
    plain.setBounds (50, 50, 40, 40);
    frame.addAndMakeVisible (plain);
    // Looks only at the frame's direct children and returns null when there is no box, which lets
    // the same lambda wait for both opening and closing.
    auto boxOf = [&frame]() -> juce::CallOutBox* {
        for (auto* child : frame.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    };

    QUOXManualValueEditor::open (p, {}, plain, "0");
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() != nullptr; }));
    // The dialog is the box's first child. The pointer is good only while that box exists, so it
    // is fetched again after each open.
    auto* dialog = dynamic_cast<QUOXManualValueEditor*> (boxOf()->getChildComponent (0));
    ASSERT_NE (dialog, nullptr);
    dialog->textEditor->setText ("7");
    dialog->textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() == nullptr; }));
    EXPECT_DOUBLE_EQ (plain.getValue(), 7.0);

    QUOXManualValueEditor::open (p, {}, plain, "7");
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() != nullptr; }));
    dialog = dynamic_cast<QUOXManualValueEditor*> (boxOf()->getChildComponent (0));
    dialog->textEditor->setText ("3");
    dialog->textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() == nullptr; }));
    // Still the 7 from the first round: the 3 typed before Escape was dropped.
    EXPECT_DOUBLE_EQ (plain.getValue(), 7.0);

    // The control goes while its dialog is open: OK afterwards writes nothing and does not crash.
    auto doomed = std::make_unique<QUOXSlider> ("c_doomed");
    doomed->setBounds (10, 10, 20, 20);
    frame.addAndMakeVisible (*doomed);
    QUOXManualValueEditor::open (p, {}, *doomed, "1");
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() != nullptr; }));
    dialog = dynamic_cast<QUOXManualValueEditor*> (boxOf()->getChildComponent (0));
    // Deleting the slider also takes it out of the frame, while the dialog stays open in its box.
    // Applying must still return true and let the box close.
    doomed.reset();
    dialog->textEditor->setText ("2");
    EXPECT_TRUE (dialog->applyAndClose());
    ASSERT_TRUE (pumpUntil ([&] { return boxOf() == nullptr; }));
}

// A "_bus2" parameter has no slot under its own name here; the slot is aimed at the destination of
// the ID without the suffix, and the dialog has to find it from there.
TEST (QUOXValueDialogs, DualDialogOfABusTwoKnobEditsTheSlotOfItsBusOneTwin)
{
    QUOXAudioProcessor p;
    juce::String twin;
    // Takes the first modulatable "m_f" parameter that also exists with "_bus2", so the test isn't
    // tied to one name. The range is unknown as a result, and the ends below are worked out from
    // the knob's limits.
    for (auto& [id, destination] : p.modDestinationByParameterID)
        if (destination > 0 && id.startsWith ("m_f") && p.parameterState.getParameter (id + "_bus2") != nullptr)
        {
            twin = id;
            break;
        }
    ASSERT_TRUE (twin.isNotEmpty());
    QUOXParameterSlider knob (twin + "_bus2");
    knob.processor = &p;
    knob.bindParameter (twin + "_bus2");
    p.setParameterText ("m_uModMatSrce6", "LFO3", false);
    p.setParameterText ("m_uModMatDest6", ModMatrixDestinationNames[p.modDestinationByParameterID[twin]], false);
    p.setParameterText ("m_fModMatVal6", "10", false);
    const double min = knob.getMinimum(), max = knob.getMaximum();
    auto dialog = QUOXManualDualValueEditor::create (p, twin + "_bus2", knob, (float) min, (float) max, 1);
    // Ends at a quarter and three quarters of the range lie half a range apart. Half of that swing
    // is 25 % of the range, well away from the 10 set before.
    dialog->textEditorFrom->setText (juce::String (min + (max - min) * 0.25));
    dialog->textEditorTo->setText (juce::String (min + (max - min) * 0.75));
    EXPECT_TRUE (dialog->applyAndClose());
    EXPECT_NEAR (valueOf (p, "m_fModMatVal6"), 25.0f, 0.5f); // half the swing over the range
}

namespace
{
juce::CallOutBox* findBox (juce::Component& root)
{
    for (auto* child : root.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            return box;
    return nullptr;
}

// A knob on a page of a frame on the desktop, so that menus and boxes open as in the editor. The
// page takes the keyboard focus, as the editor's tab pages do when they are shown.
struct KnobOnScreen
{
    explicit KnobOnScreen (QUOXAudioProcessor& p) : knob ("m_fOscWTPos_OscA")
    {
        page.setWantsKeyboardFocus (true);
        page.setBounds (0, 0, 600, 400);
        frame.addAndMakeVisible (page);
        knob.processor = &p;
        knob.bindParameter ("m_fOscWTPos_OscA");
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (100, 100, 60, 60);
        page.addAndMakeVisible (knob);
    }
    // Declared from the outside in, so destruction runs knob, page, frame and each child leaves
    // before its parent.
    Frame frame;
    juce::Component page;
    QUOXParameterSlider knob;
};

// Selects how the menu item is chosen; everything before and after that step is the same for both
// routes.
enum class MenuRoute
{
    mouse,
    keyboard
};
} // namespace

class QUOXValueDialogKeys : public ::testing::TestWithParam<MenuRoute>
{
};

TEST_P (QUOXValueDialogKeys, TheDialogFromTheMenuTakesTypingAndReturnAsOk)
{
    // A modal component left by an earlier test would block the clicks and keys sent here.
    ASSERT_TRUE (closeLeftoverModals (pumpUntil));
    QUOXAudioProcessor p;
    p.setParameterText ("m_fOscWTPos_OscA", "50", false);
    KnobOnScreen screen (p);
    PeerWindow window (screen.frame, 600, 400);
    ASSERT_TRUE (pumpUntil ([&] { return screen.knob.isShowing(); }, 60000));
    window.window.toFront (true);
    // Focus can only be taken by a component that is showing, hence the wait above. The page must
    // own it first, so that the window has something to hand it back to later.
    screen.page.grabKeyboardFocus();
    auto* peer = window.peer();
    ASSERT_TRUE (pumpUntil ([&] { return screen.page.hasKeyboardFocus (false); }, 60000));

    // The centre of the knob, which starts at 100, 100 and is 60 wide and high on a page at the
    // origin.
    const juce::Point<float> onKnob (130.0f, 130.0f);
    window.pressAndDrag (onKnob, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), {});
    window.release (onKnob);
    ASSERT_TRUE (pumpUntil ([] { return findMenuItem ("Type in value") != nullptr; }, 60000))
        << juce::Desktop::getInstance().getNumComponents() << " desktop windows, "
        << juce::ModalComponentManager::getInstance()->getNumModalComponents() << " modal";
    // With a window manager the menu's window holds the focus while it is open, and the editor's
    // window gets it back after the dialog is up; the window then hands it to the page it had.
    peer->handleFocusLoss();
    if (GetParam() == MenuRoute::keyboard)
    {
        // The first item that can be chosen is "Type in value".
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        // The peer belongs to the editor's window, but JUCE redirects its keys to the open modal
        // menu.
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        ASSERT_TRUE (chooseMenuItem ("Type in value"));
    }
    ASSERT_TRUE (pumpUntil ([&] { return findBox (screen.frame) != nullptr; }, 60000));
    auto* dialog = dynamic_cast<QUOXManualValueEditor*> (findBox (screen.frame)->getChildComponent (0));
    ASSERT_NE (dialog, nullptr);
    auto& field = *dialog->textEditor;
    // Returning focus goes to the page first, so the field has to win it back. Until it does,
    // typed keys would go elsewhere.
    peer->handleFocusGain();
    EXPECT_TRUE (pumpUntil ([&] { return field.hasKeyboardFocus (false); }, 60000)) << "the field waits for the keys";
    // Because of the selection the first key replaces the old value instead of being inserted
    // beside it.
    EXPECT_EQ (field.getHighlightedText(), field.getText()) << "the whole value is selected";

    // Typed through the window as the system delivers keys: the value is replaced, Return is OK.
    for (auto c : juce::String ("37"))
        peer->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    EXPECT_EQ (field.getText(), "37");

    // What was typed looks like a value the dialog opens with: the same font and colour.
    auto reference = QUOXManualValueEditor::create (p, "m_fOscWTPos_OscA", screen.knob, "37");
    // Both fields hold the same characters, so a differing pixel can only come from how they are
    // drawn.
    EXPECT_EQ (QUOXGuiTest::pixelsDifferingFromPrefilled (field, *reference->textEditor), 0) << "typed text differs from the value as the dialog shows it";

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return findBox (screen.frame) == nullptr; }, 60000));
    EXPECT_NEAR (valueOf (p, "m_fOscWTPos_OscA"), 37.0f, 1e-3f);
}

// The name function makes the two runs end in Mouse and Keyboard instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P (Routes, QUOXValueDialogKeys, ::testing::Values (MenuRoute::mouse, MenuRoute::keyboard),
                          [] (const auto& route) { return route.param == MenuRoute::mouse ? std::string ("Mouse") : std::string ("Keyboard"); });

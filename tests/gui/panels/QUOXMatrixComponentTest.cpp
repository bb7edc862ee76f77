/*
 * Runs the modulation matrix panel inside an open editor, checks its curve drawing both as plain
 * geometry and as a live display, and drags the knobs of one row in a window of its own. MatrixRig
 * supplies the editor and its matrix page, and fillSlot puts a slot into use by writing its
 * parameters on the processor. The click and the undo record are handled on the message loop, so
 * the tests pump it before they read results. Rows and displays are indexed from 0 while parameter
 * ids count from 1.
 */
#include "QUOXPanelsTestSupport.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragMatrix.h"
#include "gui/panels/QUOXMatrixComponent.h"
#include "gui/panels/QUOXModMatCurveDisplay.h"

#include "../QUOXPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
struct MatrixRig
{
    QUOXShellRig rig;
    QUOXMatrixComponent* matrix = nullptr;
    // The page belongs to the editor, so matrix is valid only as long as rig. A failed cast leaves
    // it null, which the first test asserts against before it uses the pointer.
    MatrixRig()
    {
        rig.openEditor();
        matrix = dynamic_cast<QUOXMatrixComponent*> (rig.frame().getPage (QUOXQuillmothComponent::tabMatrix));
    }
};

// Here n is the 1-based slot number. The destination is whatever text the parameter gives at the
// middle of its range, so no destination name is fixed in the test.
void fillSlot (QUOXAudioProcessor& p, int n)
{
    const juce::String s (n);
    p.setParameterText ("m_uModMatSrce" + s, "LFO1", false);
    p.setParameterText ("m_uModMatDest" + s, p.parameterState.getParameter ("m_uModMatDest" + s)->getText (0.5f, 128), false);
    QUOXPanelsTest::setParameter (p, "m_fModMatVal" + s, 40.0f);
    QUOXPanelsTest::setParameter (p, "m_fModMatCurve" + s, 20.0f);
}
} // namespace

TEST (QUOXMatrixComponent, RowsAndBindingsExistBeforeTheTabIsShown)
{
    MatrixRig m;
    ASSERT_NE (m.matrix, nullptr);
    EXPECT_EQ (m.matrix->rows.size(), 16);
    std::multimap<juce::String, juce::Component*> bound;
    QUOXPanelsTest::collectBoundIDs (*m.matrix, bound);
    // 16 slots with five controls each give 80. The count per id below is still needed, because
    // one id bound twice and another left out would also add up to 80.
    EXPECT_EQ (bound.size(), 80u);
    for (int n = 1; n <= 16; ++n)
        for (auto* prefix : { "m_uModMatSrce", "m_uModMatPolarity", "m_uModMatDest", "m_fModMatVal", "m_fModMatCurve" })
            EXPECT_EQ (bound.count (prefix + juce::String (n)), 1u) << prefix << n;
    // Drag names carry the 0-based slot index, parameters the 1-based slot number.
    EXPECT_EQ (m.matrix->rows[0]->dragHandle->getName(), "MatrixDragButton0");
    EXPECT_EQ (m.matrix->rows[15]->amountSlider->getName(), "m_fModMatVal16");
    EXPECT_NE (m.matrix->getCurveDisplay (0), nullptr);
}

TEST (QUOXMatrixComponent, GeometryAtTheDesignSize)
{
    MatrixRig m;
    // Setting a new size lays the children out within the call, so their bounds can be read
    // straight away.
    m.matrix->setBounds (0, 0, 800, 575);
    // Pitch 575 / 17 = 33.8: rows 30 high, the first at 33, the last at (int) (16 x 33.82) = 541.
    EXPECT_EQ (m.matrix->rows[0]->getBounds(), juce::Rectangle<int> (0, 33, 800, 30));
    EXPECT_EQ (m.matrix->rows[15]->getY(), 541);
    EXPECT_EQ (m.matrix->c_iconDelSlots->getBounds(), juce::Rectangle<int> (680, 6, 46, 17));
    // The button ends at 787 + 12 = 799, one pixel short of the right edge.
    EXPECT_EQ (m.matrix->maximizeButton->getBounds(), juce::Rectangle<int> (787, 1, 12, 12));
    EXPECT_EQ (m.matrix->maximizeButton->getName(), "c_iconMaximizeEditor");
    EXPECT_EQ (m.matrix->labelDestination->getX(), 303);
}

TEST (QUOXMatrixComponent, DeleteAllIsOneGesturePerParameterAndOneUndoStep)
{
    MatrixRig m;
    auto& p = *m.rig.processor;
    fillSlot (p, 1);
    fillSlot (p, 7);
    // The two fills must have reached the parameter tree before the history is cleared. If they
    // arrived later they would be recorded as undo steps of their own, and the canUndo check at
    // the end would fail.
    QUOXGuiTest::pump (700);
    p.undoManager.clearUndoHistory();
    QUOXGuiTest::RecordingHost host;
    // Added after the fills, so the host records the gestures of the delete alone.
    p.addListener (&host);
    // triggerClick only posts the click, so nothing has been deleted when it returns.
    m.matrix->c_iconDelSlots->triggerClick();
    // The parameter tree takes the values over (and records the undo step) on its own timer.
    QUOXGuiTest::pump (700);
    // Removed before the undo, whose changes would otherwise be recorded too, and before the local
    // host goes out of scope.
    p.removeListener (&host);

    EXPECT_EQ (QUOXGuiTest::textOf (p, "m_uModMatSrce1"), ModMatrixSourceNames[0]);
    EXPECT_EQ (QUOXGuiTest::valueOf (p, "m_fModMatVal7"), 0.0f);
    EXPECT_FALSE (QUOXControlServices::settingsOf (p).m_bSlotInUse[0].load());
    // 16 slots x 5 parameters = 80: the 14 slots that were not filled get their gestures as well.
    EXPECT_EQ (host.count ('b'), 80);
    EXPECT_EQ (host.count ('e'), 80);
    EXPECT_TRUE (host.gesturesPaired());
    EXPECT_TRUE (p.uiUpdateFlags[0].load());

    // The history was empty before the click, so if one undo restores both slots and leaves
    // nothing to undo, the delete was a single step.
    ASSERT_TRUE (p.undoManager.undo());
    QUOXGuiTest::pump (50);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (QUOXGuiTest::textOf (p, "m_uModMatSrce1"), "LFO1");
    EXPECT_FLOAT_EQ (QUOXGuiTest::valueOf (p, "m_fModMatVal7"), 40.0f);
    EXPECT_FLOAT_EQ (QUOXGuiTest::valueOf (p, "m_fModMatCurve1"), 20.0f);
}

TEST (QUOXModMatCurveDisplay, CurveGeometryForATableOfValuesAndCurves)
{
    struct Case
    {
        float value, curve;
        float startY, endY;      // of the marker path, on a 100 x 44 display at zoom 1
        bool corner;
    };
    // H' = 40: value v gives start 2 + 40 (0.5 + v / 200), end 2 + 40 (0.5 - v / 200).
    const Case cases[] = {
        { 0.0f, 0.0f, 22.0f, 22.0f, false },     // flat at half height
        { 0.0f, 80.0f, 22.0f, 22.0f, false },    // flat whatever the curve
        { 100.0f, 0.0f, 42.0f, 2.0f, false },    // rising from bottom left to top right
        { -100.0f, 0.0f, 2.0f, 42.0f, false },   // falling
        { 100.0f, -100.0f, 42.0f, 42.0f, true }, // b = 0: horizontal, then the vertical corner
        { 100.0f, 100.0f, 2.0f, 2.0f, true },    // b = 1: vertical first, then horizontal at the top
    };
    for (const auto& c : cases)
    {
        const double b = QUOXModMatCurveDisplay::bendFactor (c.value, c.curve);
        juce::Path corner;
        // The vertical piece of a fully bent curve goes into the separate corner path. That is why
        // the marker path for value 100 and curve -100 ends at 42, where it started, and not at 2.
        const auto path = QUOXModMatCurveDisplay::curvePath (c.value, b, 100.0f, 44.0f, 1.0f, 1.0f, &corner);
        EXPECT_NEAR (path.getPointAlongPath (0.0f).y, c.startY, 0.01f) << c.value << " " << c.curve;
        EXPECT_NEAR (path.getPointAlongPath (path.getLength()).y, c.endY, 0.01f) << c.value << " " << c.curve;
        EXPECT_EQ (! corner.isEmpty(), c.corner) << c.value << " " << c.curve;
    }
    // 0.005f widened to double is not quite 0.005, and this comparison is tight enough to notice.
    // The results are about 0.7 here and 0.3 below: a negative value turns the bend round.
    EXPECT_DOUBLE_EQ (QUOXModMatCurveDisplay::bendFactor (50.0f, 40.0f), 0.5 + 40.0 * (double) 0.005f);
    EXPECT_DOUBLE_EQ (QUOXModMatCurveDisplay::bendFactor (-50.0f, 40.0f), 0.5 - 40.0 * (double) 0.005f);
}

TEST (QUOXModMatCurveDisplay, UnusedSlotShowsTheDarkPictureAndAUsedOneDrawsOnChangeOnly)
{
    MatrixRig m;
    auto& p = *m.rig.processor;
    m.matrix->setBounds (0, 0, 800, 575);
    // Index 2 is slot 3, the one filled further down.
    auto* display = m.matrix->getCurveDisplay (2);
    ASSERT_NE (display, nullptr);
    display->updateCurve (true);
    EXPECT_TRUE (display->inactiveShown);

    fillSlot (p, 3);
    // Refreshes the in-use flags at once, so that the forced update finds slot 3 in use.
    QUOXControlServices::settingsOf (p).updateModMatrixFlags();
    // Draws are counted from here, as earlier updates may have added some. The message loop is not
    // pumped until the last count is read, so no timer can add another.
    const int before = display->drawCount;
    display->updateCurve (true);
    EXPECT_FALSE (display->inactiveShown);
    EXPECT_EQ (display->drawCount, before + 1);
    // Nothing changed: an unforced poll draws nothing.
    display->updateCurve (false);
    EXPECT_EQ (display->drawCount, before + 1);
    // The line colour lies on the curve: at mid-width, the value 40 line is above half height.
    const auto& image = display->displayedImage;
    ASSERT_TRUE (image.isValid());
    EXPECT_NE (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2), display->inactiveImage.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
}

TEST (QUOXMatrixComponent, RowKnobsShowNoNumberAndADragWhereItStoodMovesThem)
{
    // Declared before the processor, so it is in place when the processor is built and outlives
    // it. In the same way the window comes after the row it shows and goes first.
    QUOXScopedDataFolder dataFolder;
    QUOXAudioProcessor p;
    QUOXDragMatrix row (&p, nullptr, 0);
    row.setBounds (0, 0, 800, 30);
    QUOXGuiTest::PeerWindow window (row, 800, 30);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return row.isShowing(); }, 60000));
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    for (auto* knob : { row.amountSlider.get(), row.curveSlider.get() })
    {
        const auto id = knob->getComponentID();
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox) << id;
        for (auto* child : knob->getChildren())
            EXPECT_FALSE (dynamic_cast<juce::Label*> (child) != nullptr && child->isVisible()) << id << " shows a number";
        const float before = QUOXGuiTest::valueOf (p, id);
        // The left edge of the knob, where a number beside it used to stand.
        const juce::Point<float> at ((float) knob->getX() + 3.0f, (float) knob->getBounds().getCentreY());
        window.pressAndDrag (at, left, { { 0.0f, -10.0f }, { 0.0f, -20.0f }, { 0.0f, -40.0f } });
        // Released where the last drag step ended, so letting go adds no movement.
        window.release (at.translated (0.0f, -40.0f));
        QUOXGuiTest::pump (10);
        EXPECT_GT (QUOXGuiTest::valueOf (p, id), before) << id;
    }
}

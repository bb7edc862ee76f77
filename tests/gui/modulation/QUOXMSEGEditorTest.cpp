/*
 * Drives the MSEG editor with mouse events, menu commands and typed values, and checks the
 * envelope record behind it. An edit changes the edited record under its editLock and raises
 * needsRecalc; the next audio block, or takeOverHandOversWhenIdle, carries it into the audio
 * record, from which playback and the saved patch follow. Most expectations therefore look at one
 * of these two records, and the rest at pixels of the rendered image. One test replaces the
 * envelope from a second thread during a drag, and the last goes through the window peer with real
 * focus and keys.
 */
#include "engine/modulation/CQUOXMSEGData.h"
#include "gui/modulation/QUOXMSEGEditor.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXPositionEditor.h"
#include "processor/QUOXAudioProcessor.h"
#include "tests/engine/modulation/MSEGTestPoints.h"

#include "../QUOXGuiTestSupport.h"
#include "../QUOXFieldLook.h"
#include "../QUOXPeerMouse.h"
#include "QUOXModulationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Keeps the test tables short by fixing the curve at 0.5, the value of a straight segment. The
// flags default to a plain point without markers.
MSEGControlPoint point (double x, double y, bool decay = false, bool sustain = false, bool loop = false)
{
    return quox::test::makePoint (x, y, 0.5f, decay, sustain, loop);
}

// Replaces the record's points under its lock, as the patch loader does.
void setPoints (CQUOXMSEGData& data, std::initializer_list<MSEGControlPoint> points)
{
    // The lock is held until the flag is raised, so a reader that takes it sees the new points
    // already normalised. Normalising has to follow the assign, since it brings the record's
    // marker state in line with the points.
    const juce::ScopedLock lock (data.editLock);
    data.controlPoints.assign (points);
    data.normalizeControlPoints();
    data.needsRecalc = 1;
}

// Searches depth first and returns the first element with the tag, the root included, or null if
// there is none. The result points into the tree, so the caller must keep the root alive while
// using it.
const juce::XmlElement* findElement (const juce::XmlElement& root, const juce::String& tag)
{
    if (root.hasTagName (tag))
        return &root;
    for (auto* child : root.getChildIterator())
        if (auto* found = findElement (*child, tag))
            return found;
    return nullptr;
}

// An MSEG editor on MSEG 1 of a processor, 800 x 234 on the desktop (so it renders), with the
// three-point envelope (0, 0), (0.5, 1) decay, (1, 0).
struct MSEGEditorFixture : ::testing::Test
{
    QUOXAudioProcessor p;
    // The two sides of the handover for the same MSEG: the editor writes to edited, and audio is
    // the copy that gets played. Both are references into p and are bound when the fixture is
    // built, so p has to stay declared above them.
    CQUOXMSEGData& edited = p.engine.m_settingsObject.m_MSEGData_changed[0];
    CQUOXMSEGData& audio = p.engine.m_settingsObject.m_MSEGData[0];
    std::unique_ptr<QUOXMSEGEditor> editor;

    void SetUp() override
    {
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        setPoints (edited, { point (0, 0), point (0.5, 1, true), point (1, 0) });
        editor = std::make_unique<QUOXMSEGEditor> (&p, &edited, &audio, 0);
        editor->setSize (800, 234);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->render (true);
    }
    // Deletes the editor while the processor and both records it points to still exist.
    void TearDown() override { editor.reset(); }

    // The down position is where the button was pressed, which a drag or release needs in order to
    // know how far the mouse has moved. It is left at the origin for a plain press.
    juce::MouseEvent event (juce::Point<float> pos, juce::ModifierKeys mods, int clicks = 1, juce::Point<float> down = {})
    {
        return QUOXModulationTest::mouseEvent (*editor, pos, mods, clicks, down);
    }
    // Maps envelope coordinates to pixels for the 800 x 234 editor, with y turned over because
    // pixels count downwards. The point (0.5, 1) lands at (400, 11.7) and (0.25, 0.5) at (208,
    // 117). The constants hold for this size alone, so a test that resizes the editor can't use
    // it.
    juce::Point<float> at (double x, double y) const
    {
        return { (float) (16.0 + x * 768.0), (float) (11.7 + (1.0 - y) * 210.6) };
    }
    // Plays a whole gesture. The release carries no button modifiers, as the button is up by then,
    // but still passes the press position.
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        editor->mouseDown (event (from, mods));
        editor->mouseDrag (event (to, mods, 1, from));
        editor->mouseUp (event (to, {}, 1, from));
    }
    // One block is enough for the processor to take over a pending edit. Preparing comes first, so
    // that the engine knows its rate and block size before it is asked to process.
    void playOneBlock()
    {
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (MSEGEditorFixture, GeometryAtTheReferenceSize)
{
    EXPECT_FLOAT_EQ (editor->getMarginX(), 16.0f);
    EXPECT_NEAR (editor->getMarginY(), 11.7f, 1e-4);
    EXPECT_FLOAT_EQ (editor->getDrawWidth(), 768.0f);
    EXPECT_NEAR (editor->getDrawHeight(), 210.6f, 1e-4);
    EXPECT_FLOAT_EQ (editor->getHitRadius(), 8.0f);
    // The hit test finds point 1 at its drawn place, the segment between points, nothing above a point.
    EXPECT_EQ (editor->findHit (400.0f, 12.0f, 8.0f).index, 1);
    EXPECT_FALSE (editor->findHit (400.0f, 12.0f, 8.0f).isSegment);
    // A segment is named by the point at its right end, hence 1 for the one between points 0 and
    // 1. The line is drawn near y = 121 at this x, so a press 79 pixels below it still counts as
    // the segment.
    const auto segment = editor->findHit (200.0f, 200.0f, 8.0f);
    EXPECT_EQ (segment.index, 1);
    EXPECT_TRUE (segment.isSegment);
    EXPECT_EQ (editor->findHit (400.0f, 60.0f, 8.0f).index, -1);
    // The picture's background is the skin's editor background.
    const auto& image = editor->getOverlayImage();
    ASSERT_EQ (image.getWidth(), 800);
    EXPECT_EQ (image.getPixelAt (5, 5), QUOXModulationDrawing::theme (&p, 61));
}

TEST (QUOXMSEGEditorGrid, LinesPerBeatDivision)
{
    struct Case
    {
        double totalMs;
        int timeBeats;
        double bpm;
        int lines;
        int boldEvery;
    };
    // Lines are steps plus one. At 120 bpm 2000 ms are 4 beats, so quarter beats give 16 steps and
    // 17 lines; 3000 ms are 6 beats, and ninths give 54 steps and 55 lines. Times that are zero,
    // infinite or not a number give an empty grid, as do divisions outside the table.
    const Case cases[] = {
        { 2000.0, 7, 120.0, 17, 4 },  // 1/4 at 120 bpm: 16 steps, whole beats bold
        { 2000.0, 10, 120.0, 5, 1 },  // one beat
        { 2000.0, 15, 120.0, 1, 1 },  // 8 beats: half a step, only the first line
        { 2000.0, 7, 0.0, 17, 4 },    // no tempo: 120 bpm
        { 3000.0, 5, 120.0, 55, 9 },  // 1/9
        { 0.0, 7, 120.0, 0, 1 },      // no time
        { 1e12, 7, 120.0, 0, 1 },     // more lines than pixels
        { 2000.0, 19, 120.0, 0, 1 },  // division outside the table
        { 2000.0, -1, 120.0, 0, 1 },
        { std::numeric_limits<double>::infinity(), 7, 120.0, 0, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 7, 120.0, 0, 1 },
    };
    for (const auto& c : cases)
    {
        const auto lines = QUOXModulationDrawing::beatGrid (c.totalMs, c.timeBeats, c.bpm, 16.0f, 768.0f);
        ASSERT_EQ ((int) lines.size(), c.lines) << c.totalMs << " ms, division " << c.timeBeats;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ (lines[i].bold, (int) i % c.boldEvery == 0);
        if (c.lines > 1)
        {
            EXPECT_FLOAT_EQ (lines.front().x, 16.0f);
            // Neighbouring lines must be more than a pixel apart. The closest ones in the table
            // are those of the 1/9 case, 768 / 54 = about 14 pixels.
            const float step = lines[1].x - lines[0].x;
            EXPECT_GT (step, 1.0f);
        }
    }
    // The last of the 17 lines falls on the right edge of the drawing area, 16 + 16 * 48 = 784.
    EXPECT_FLOAT_EQ (QUOXModulationDrawing::beatGrid (2000.0, 7, 120.0, 16.0f, 768.0f).back().x, 784.0f);
}

TEST_F (MSEGEditorFixture, PointDragIsPlayedAfterOneBlockAndSaved)
{
    // Cleared before the drag, so that a set flag after the block comes from taking over this
    // edit.
    audio.shapeChanged = 0;
    drag (at (0.5, 1.0), at (0.25, 0.5));
    {
        const juce::ScopedLock lock (edited.editLock);
        ASSERT_EQ (edited.controlPoints.size(), 3u);
        // The tolerances allow for mouse positions being rounded to pixels: one pixel is about
        // 0.0013 in x and 0.0047 in y.
        EXPECT_NEAR (edited.controlPoints[1].xVal, 0.25, 0.002);
        EXPECT_NEAR (edited.controlPoints[1].yVal, 0.5, 0.005);
    }
    EXPECT_NE (edited.needsRecalc.load(), 0);
    playOneBlock();
    ASSERT_EQ (audio.controlPoints.size(), 3u);
    EXPECT_NEAR (audio.controlPoints[1].xVal, 0.25, 0.002);
    EXPECT_NE (audio.shapeChanged.load(), 0); // the editor's timer renders the played shape

    const auto xml = p.createPatchXML();
    ASSERT_NE (xml, nullptr);
    const auto* saved = findElement (*xml, "msegData0");
    ASSERT_NE (saved, nullptr);
    // Reading the saved element into a fresh record shows that the value is in the patch itself
    // and not just in the live records.
    CQUOXMSEGData reread;
    reread.readFromValueTree (juce::ValueTree::fromXml (*saved), true, 120.0);
    ASSERT_EQ (reread.controlPoints.size(), 3u);
    EXPECT_NEAR (reread.controlPoints[1].yVal, 0.5, 0.005);
}

TEST_F (MSEGEditorFixture, EditReachesTheSavedPatchWithoutAudio)
{
    drag (at (0.5, 1.0), at (0.5, 0.75));
    // No block has been processed here, so the edit can reach the audio record through this call
    // alone.
    EXPECT_TRUE (p.takeOverHandOversWhenIdle());
    EXPECT_NEAR (audio.controlPoints[1].yVal, 0.75, 0.005);
}

TEST_F (MSEGEditorFixture, SegmentDragBendsAndDoubleClickStraightens)
{
    const float height = (float) editor->getHeight();
    const auto mid = juce::Point<float> (200.0f, 150.0f);
    // Moving by the full height changes the curve by 2, with up as positive. An eighth of the
    // height therefore takes it from 0.5 to 0.75, and the full height downwards would give -1.25,
    // which is held at 0.
    drag (mid, mid.translated (0.0f, -height / 8.0f));
    EXPECT_NEAR (edited.controlPoints[1].curvy, 0.75f, 0.01f);
    drag (mid, mid.translated (0.0f, height));
    EXPECT_FLOAT_EQ (edited.controlPoints[1].curvy, 0.0f); // clamped

    // The click count of 2 makes this press a reset instead of the start of a bend.
    editor->mouseDown (event (mid, juce::ModifierKeys::leftButtonModifier, 2));
    editor->mouseUp (event (mid, {}));
    EXPECT_FLOAT_EQ (edited.controlPoints[1].curvy, 0.5f);

    // A double click on a point of a unipolar envelope drops it to the bottom.
    editor->mouseDown (event (at (0.5, 1.0), juce::ModifierKeys::leftButtonModifier, 2));
    editor->mouseUp (event (at (0.5, 1.0), {}));
    EXPECT_DOUBLE_EQ (edited.controlPoints[1].yVal, 0.0);
}

TEST_F (MSEGEditorFixture, MenuOffersTheCommandsOfWhatWasHit)
{
    const auto texts = [] (const juce::PopupMenu& menu) {
        // Flattens a menu into one string with "-" for a separator, so that a single comparison
        // covers texts, order and grouping.
        juce::StringArray t;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            t.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
        return t.joinIntoString ("|");
    };
    EXPECT_EQ (texts (QUOXMSEGEditor::buildMenu ({})), "Copy & Paste|Copy MSEG|Paste MSEG"); // a leading separator is dropped
    // The pair is the hit, the point index followed by whether it is a segment. A segment offers
    // to add a point, while a point offers to delete, type values and set markers.
    EXPECT_EQ (texts (QUOXMSEGEditor::buildMenu ({ 1, true })), "Control point|Add control point|-|Copy & Paste|Copy MSEG|Paste MSEG");
    EXPECT_EQ (texts (QUOXMSEGEditor::buildMenu ({ 1, false })),
               "Control point|Delete control point|-|Type in x value|Type in y value|-|ADSR and loop section|"
               "Toggle decay point (attack phase)|Toggle loop start|Toggle sustain (loop end / release phase)|"
               "Toggle MPE lift (release velocity)|Clear loop points|-|Copy & Paste|Copy MSEG|Paste MSEG");

    // A right click shows the menu for the hit; the chosen command applies to the pressed point.
    int shownItems = 0;
    // Stands in for the popup and answers at once, so the command has already run when mouseDown
    // returns. The real menu would answer later, from the message loop.
    editor->showMenu = [&] (const juce::PopupMenu& menu, std::function<void (int)> done) {
        shownItems = menu.getNumItems();
        done (QUOXMSEGEditor::toggleSustain);
    };
    // The last point is drawn at (784, 222.3). Two pixels to the left of it is well within the hit
    // radius of 8, so the point wins over the segment.
    editor->mouseDown (event (at (1.0, 0.0).translated (-2.0f, 0.0f), juce::ModifierKeys::rightButtonModifier));
    EXPECT_GT (shownItems, 5);
    EXPECT_TRUE (edited.controlPoints[2].isSustain);
    EXPECT_EQ (edited.sustainIndex, 2);
}

TEST_F (MSEGEditorFixture, CommandsKeepMarkersAndTimesConsistent)
{
    setPoints (edited, { point (0, 0), point (0.3, 1), point (0.6, 0.5, true), point (1, 0) });
    // Sustain before the decay point removes the decay marker; the attack time goes.
    editor->runCommand (QUOXMSEGEditor::toggleSustain, 1, 4, 0, 0);
    EXPECT_TRUE (edited.controlPoints[1].isSustain);
    EXPECT_FALSE (edited.controlPoints[2].isDecay);
    EXPECT_EQ (edited.attackTime, 0.0);
    // With a loop start at 0 and the sustain still on point 1 both ends of the loop exist, which
    // is what enables it.
    editor->runCommand (QUOXMSEGEditor::toggleLoopStart, 0, 4, 0, 0);
    EXPECT_TRUE (edited.loopEnabled);
    EXPECT_EQ (edited.loopStartIndex, 0);
    // Clearing takes away the sustain as well as the loop start, and without a sustain there is no
    // release part, so the release time falls to 0.
    editor->runCommand (QUOXMSEGEditor::clearLoopPoints, 0, 4, 0, 0);
    EXPECT_FALSE (edited.loopEnabled);
    EXPECT_EQ (edited.loopStartIndex, -1);
    EXPECT_EQ (edited.sustainIndex, -1);
    EXPECT_EQ (edited.releaseTime, 0.0);

    // The argument after the index matches the number of points in the record at each of these
    // calls. Here it is 4, and after this deletion the calls pass 3.
    editor->runCommand (QUOXMSEGEditor::deletePoint, 1, 4, 0, 0);
    EXPECT_EQ (edited.controlPoints.size(), 3u);
    editor->runCommand (QUOXMSEGEditor::deletePoint, 1, 3, 0, 0); // at least three points stay
    EXPECT_EQ (edited.controlPoints.size(), 3u);
    editor->runCommand (QUOXMSEGEditor::toggleMPELift, 7, 3, 0, 0); // a point that is gone
    for (auto& pt : edited.controlPoints)
        EXPECT_FALSE (pt.isMPELift);

    // A new point goes where the right click was, not onto the curve.
    const auto press = at (0.75, 0.8);
    // The segment index 2 is also the place of the new point: x = 0.75 lies between 0.6 and 1, so
    // the point is inserted before the old last one.
    editor->runCommand (QUOXMSEGEditor::addPoint, 2, 3, press.x, press.y);
    ASSERT_EQ (edited.controlPoints.size(), 4u);
    EXPECT_NEAR (edited.controlPoints[2].xVal, 0.75, 0.002);
    EXPECT_NEAR (edited.controlPoints[2].yVal, 0.8, 0.005);
    // Pixel 799 is x = 1.02 in envelope terms, beyond the last point at 784. No segment encloses
    // it, so nothing is added.
    editor->runCommand (QUOXMSEGEditor::addPoint, 3, 4, 799.0f, 100.0f); // right of every point
    EXPECT_EQ (edited.controlPoints.size(), 4u);
}

TEST_F (MSEGEditorFixture, PasteKeepsTheDestinationsOwnParameters)
{
    auto& third = p.engine.m_settingsObject.m_MSEGData_changed[2];
    {
        const juce::ScopedLock lock (edited.editLock);
        // Source and destination get different sync and division values, otherwise a paste that
        // overwrote them would go unnoticed.
        edited.m_bSynch = true;
        edited.m_uTimeBeats = 3;
    }
    {
        const juce::ScopedLock lock (third.editLock);
        third.msegIndex = 2;
        third.m_bSynch = false;
        third.m_uTimeBeats = 9;
    }
    editor->runCommand (QUOXMSEGEditor::copyMSEG, -1, 3, 0, 0);
    // A second editor on another MSEG does the pasting, so the copied shape has to outlive the
    // call and be reachable from outside the editor that copied it.
    QUOXMSEGEditor other (&p, &third, &p.engine.m_settingsObject.m_MSEGData[2], 2);
    // Cleared after the second editor is built, so the flag checked below can only come from the
    // paste.
    third.needsRecalc = 0;
    other.runCommand (QUOXMSEGEditor::pasteMSEG, -1, 3, 0, 0);
    EXPECT_EQ (third.controlPoints.size(), 3u);
    EXPECT_DOUBLE_EQ (third.controlPoints[1].yVal, 1.0);
    EXPECT_EQ (third.msegIndex, 2);
    EXPECT_FALSE (third.m_bSynch);
    EXPECT_EQ (third.m_uTimeBeats, 9);
    EXPECT_NE (third.needsRecalc.load(), 0);
}

TEST_F (MSEGEditorFixture, TypedValuesAreClampedAndNonNumbersRefused)
{
    setPoints (edited, { point (0, 0), point (0.2, 1), point (0.4, 0.5), point (0.6, 0.5), point (1, 0) });
    struct Case
    {
        const char* text;
        bool isX;
        int index;
        bool accepted;
        double expected;
    };
    // A typed x is held between the neighbours of the point: point 2 sits between 0.2 and 0.6, so
    // 0.9 becomes 0.6 and 0.1 becomes 0.2. A typed y is held between 0 and 1. Text without a
    // number counts as 0 and is accepted, while 1e999 overflows to infinity and is refused like
    // "inf".
    const Case cases[] = {
        { "2", false, 2, true, 1.0 },   { "-1", false, 2, true, 0.0 },   { "0.9", true, 2, true, 0.6 },
        { "0.1", true, 2, true, 0.2 },  { "abc", false, 2, true, 0.0 },  { " 0.25 ", false, 3, true, 0.25 },
        { "nan", false, 2, false, 0.0 }, { "inf", true, 2, false, 0.0 }, { "-inf", false, 2, false, 0.0 },
        { "1e999", false, 2, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same five points, because an accepted value changes the
        // record.
        setPoints (edited, { point (0, 0), point (0.2, 1), point (0.4, 0.5), point (0.6, 0.5), point (1, 0) });
        QUOXPositionEditor dialog (&p, editor.get(), c.isX, c.index, 0.5f);
        dialog.setValueText (c.text);
        EXPECT_EQ (dialog.apply(), c.accepted) << c.text;
        const auto& pt = edited.controlPoints[(size_t) c.index];
        if (c.accepted)
            EXPECT_NEAR (c.isX ? pt.xVal : pt.yVal, c.expected, 1e-6) << c.text;
        else
            EXPECT_TRUE (std::isfinite (pt.xVal) && std::isfinite (pt.yVal) && pt.yVal == 0.5) << c.text;
    }
    // A point that is gone by the time of OK is not written.
    QUOXPositionEditor late (&p, editor.get(), false, 9, 0.5f);
    // Index 9 does not exist among five points. The dialog still reports success, so it can close,
    // and the record keeps its size.
    late.setValueText ("0.3");
    EXPECT_TRUE (late.apply());
    EXPECT_EQ (edited.controlPoints.size(), 5u);
}

TEST (QUOXPositionEditorLayout, ChildrenAtTheDesignSize)
{
    QUOXAudioProcessor p;
    QUOXPositionEditor dialog (&p, nullptr, true, 0, 0.0f);
    // The layout needs no editor behind the dialog, which is why null is passed above.
    dialog.setSize (300, 30);
    EXPECT_EQ (dialog.getTextField().getBounds(), juce::Rectangle<int> (8, 6, 176, 18));
    EXPECT_EQ (dialog.getOKButton().getBounds(), juce::Rectangle<int> (192, 8, 50, 15));
    EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> (248, 8, 50, 15));
    EXPECT_EQ (dialog.getTextField().getName(), "c_textEditor");
    EXPECT_EQ (dialog.getOKButton().getButtonText(), "OK");
}

TEST_F (MSEGEditorFixture, PatchLoadDuringADragLeavesAConsistentRecord)
{
    setPoints (edited, { point (0, 0), point (0.2, 1), point (0.4, 0.5), point (0.6, 0.5), point (0.8, 0.3), point (1, 0) });
    // Grabs point 4 of six. Whenever the other thread puts the three-point envelope in place, the
    // held index lies past the end, and the drag has to cope with that.
    editor->mouseDown (event (at (0.8, 0.3), juce::ModifierKeys::leftButtonModifier));
    std::atomic<bool> stop { false };
    // Another thread replaces the envelope again and again, as preset loads do.
    std::thread loader ([&] {
        // The two envelopes differ in length, so the vector shrinks and grows under the drag. The
        // stop flag ends the loop early once the dragging is done.
        for (int i = 0; i < 2000 && ! stop.load(); ++i)
        {
            if (i % 2 == 0)
                setPoints (edited, { point (0, 0), point (0.5, 1), point (1, 0) });
            else
                setPoints (edited, { point (0, 0), point (0.2, 1), point (0.4, 0.5), point (0.6, 0.5), point (0.8, 0.3), point (1, 0) });
        }
    });
    for (int i = 0; i < 500; ++i)
    {
        // The target moves between x = 0.7 and 0.749, so successive drag events ask for new
        // positions.
        editor->mouseDrag (event (at (0.7 + 0.001 * (i % 50), 0.4), juce::ModifierKeys::leftButtonModifier, 1, at (0.8, 0.3)));
        if (i % 50 == 0)
            editor->render (true);
    }
    // The thread uses locals and the fixture by reference, so it must be joined before the test
    // returns. No ASSERT stands between its start and the join, since an early return would
    // destroy a running std::thread and end the program.
    stop = true;
    loader.join();
    editor->mouseUp (event (at (0.7, 0.4), {}));
    const juce::ScopedLock lock (edited.editLock);
    // Dragging neither adds nor removes points, so the record has the length of one of the two
    // envelopes, whichever was written last.
    ASSERT_TRUE (edited.controlPoints.size() == 3u || edited.controlPoints.size() == 6u);
    for (size_t i = 1; i < edited.controlPoints.size(); ++i)
        EXPECT_LE (edited.controlPoints[i - 1].xVal, edited.controlPoints[i].xVal);
}

TEST_F (MSEGEditorFixture, PlaybackMarkFollowsTheVoicePosition)
{
    setPoints (edited, { point (0, 0), point (0.4, 1, true), point (1, 0) });
    // The playback display is split over both records: the active flag and the segment are read
    // from the edited one, position and length from the audio one.
    edited.displayActive[0] = 1;
    edited.displaySegment[0] = 1;
    audio.displayPosition[0] = 500;
    audio.displayLength[0] = 1000;
    editor->render (true);
    // x = 0.4 + 0.6 * 0.5 = 0.7: the mark's line is drawn there, not at 0.5.
    const auto& image = editor->getOverlayImage();
    // This is pixel 554. The curve is drawn near y = 117 there, so a changed pixel at y = 60
    // belongs to the mark and not to the envelope. The second probe at x = 0.55 is likewise above
    // its curve, near y = 64.
    const int x = juce::roundToInt (16.0f + 0.7f * 768.0f);
    const auto background = QUOXModulationDrawing::theme (&p, 61);
    EXPECT_NE (image.getPixelAt (x, 60), background);
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (16.0f + 0.55f * 768.0f), 30), background);
    // A segment index past the envelope draws nothing (and reads nothing past it).
    edited.displaySegment[0] = 2;
    editor->render (true);
    EXPECT_EQ (editor->getOverlayImage().getPixelAt (x, 60), background);
}

TEST_F (MSEGEditorFixture, ScreenshotsPerSkin)
{
    setPoints (edited, { point (0, 0), point (0.15, 1, true), point (0.35, 0.55), point (0.55, 0.7, false, false, true),
                         point (0.75, 0.6, false, true), point (1, 0) });
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.controlPoints[2].curvy = 0.2f;
        edited.controlPoints[5].curvy = 0.85f;
        edited.m_bSynch = true;
        edited.m_uTimeBeats = 7;
        // The three parts add up to 2000 ms, the total that gives 17 lines with division 7 at 120
        // bpm in the grid test.
        edited.m_fAttackTimeExternalSet = 250.0;
        edited.m_fDecayTimeExternalSet = 1500.0;
        edited.m_fReleaseTimeExternalSet = 250.0;
        edited.normalizeControlPoints();
    }
    edited.displayActive[0] = 1;
    edited.displaySegment[0] = 2;
    // Segment 2 runs from 0.35 to 0.55, so 300 of 1000 puts the mark at 0.35 + 0.2 * 0.3 = 0.41.
    audio.displayPosition[0] = 300;
    audio.displayLength[0] = 1000;
    for (int skin = 0; skin < p.lookAndFeels.size(); ++skin)
    {
        p.skinIndex = skin;
        editor->render (true);
        const auto& image = editor->getOverlayImage();
        EXPECT_EQ (image.getPixelAt (3, 3), QUOXModulationDrawing::theme (&p, 61)) << skin;
        QUOXModulationTest::writeScreenshot (image, "mseg-editor-skin" + juce::String (skin));
    }
}

TEST_F (MSEGEditorFixture, TypeInYValueFromTheMenuTakesTheKeysAndReturnIsOk)
{
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // A component in the window has the focus, as a shown tab page has it in the editor.
    juce::Component focusHolder;
    // It is a local that becomes a child of the editor. It goes away before TearDown deletes the
    // editor, and a juce component takes itself out of its parent when destroyed.
    focusHolder.setWantsKeyboardFocus (true);
    focusHolder.setInterceptsMouseClicks (false, false);
    focusHolder.setBounds (0, 0, 1, 1);
    editor->addAndMakeVisible (focusHolder);
    editor->toFront (true);
    focusHolder.grabKeyboardFocus();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return focusHolder.hasKeyboardFocus (false); }, 60000));
    const auto onPoint = at (0.5, 1.0);
    // The lambda keeps its own clock and moves it on by 20 ms per event, so the peer receives
    // move, press and release in rising time order.
    auto send = [peer, t = juce::Time::currentTimeMillis()] (juce::Point<float> pos, juce::ModifierKeys mods) mutable {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, t += 20);
    };
    send (onPoint, {});
    send (onPoint, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    send (onPoint, {});
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([] { return QUOXGuiTest::findMenuItem ("Type in y value") != nullptr; }, 60000));
    // The menu's window holds the focus while it is open (with a window manager); the editor's
    // window gets it back once the dialog is up and gives it to the component it had.
    peer->handleFocusLoss();
    ASSERT_TRUE (QUOXGuiTest::chooseMenuItem ("Type in y value"));

    QUOXPositionEditor* dialog = nullptr;
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] {
        // The dialog opens inside a call-out box that is a child of the editor, and is the first
        // child of that box. It appears some time after the menu choice, hence the polling.
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                dialog = dynamic_cast<QUOXPositionEditor*> (box->getChildComponent (0));
        return dialog != nullptr;
    }, 60000));
    auto& field = dialog->getTextField();
    peer->handleFocusGain();
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return field.hasKeyboardFocus (false); }, 60000)) << "the field waits for the keys";
    // The present value is selected when the dialog opens, so the first key replaces it. Otherwise
    // typing 0.25 would give a mixture of both numbers.
    EXPECT_EQ (field.getHighlightedText(), "1");
    for (auto c : juce::String ("0.25"))
        peer->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    EXPECT_EQ (field.getText(), "0.25");

    // What was typed looks like a value the dialog opens with: the same font and colour.
    QUOXPositionEditor reference (&p, editor.get(), false, 1, 0.25f);
    // The reference dialog gets the look and size of the open one, so that a differing pixel can
    // come only from the text.
    reference.setLookAndFeel (&dialog->getLookAndFeel());
    reference.setSize (dialog->getWidth(), dialog->getHeight());
    reference.setValueText ("0.25");
    EXPECT_EQ (QUOXGuiTest::pixelsDifferingFromPrefilled (field, reference.getTextField()), 0) << "typed text differs from the value as the dialog shows it";
    // Cleared before the return key closes the dialog, so the reference doesn't hold on to a look
    // and feel it does not own.
    reference.setLookAndFeel (nullptr);

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] {
        // The condition is polled until the dialog has written the value, and takes the record's
        // lock for each look at the points.
        const juce::ScopedLock lock (edited.editLock);
        return std::abs (edited.controlPoints[1].yVal - 0.25) < 1e-6;
    }, 60000));
}

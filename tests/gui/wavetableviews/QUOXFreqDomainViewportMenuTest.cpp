/*
 * Tests the context menu of the frequency-domain view: its entries, the edits they start and the
 * dialog for typed values. The tests call binMenuInfo, buildBinMenu and handleBinMenuResult
 * directly, so no menu has to open on screen. Edits finish on a worker, so a test waits with
 * waitForWorker, then plays blocks and inspects the spectrum of the table being played. The
 * fixture catches the value dialog through a callback and keeps it, so that a test can type into
 * it and click its buttons.
 */
#include "FreqDomainViewTestSupport.h"
#include "ViewMenuTestSupport.h"

#include "gui/wavetableviews/QUOXManualFreqdomainValueEditor.h"

#include <gtest/gtest.h>

using namespace wtviews;
using Spectrum = QUOXFreqDomainViewport::Spectrum;

namespace
{
// Harmonics 1 to 16 of falling amplitude: every bin left and right of the middle has something.
std::shared_ptr<CQUOXWaveTable> richTable (CQUOXSettings* settings, int positions)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    for (int p = 0; p < positions; ++p)
    {
        table->addPosition();
        std::vector<float> cycle ((size_t) kN, 0.0f);
        // Harmonic k has the amplitude 0.5 / k, from 0.5 down to about 0.03 at 16. Higher
        // harmonics are absent, so a test can use a bin such as 20 as an empty one.
        for (int k = 1; k <= 16; ++k)
            for (int i = 0; i < kN; ++i)
                cycle[(size_t) i] += 0.5f / (float) k * (float) std::sin (2.0 * M_PI * k * i / kN);
        table->setNaiveTable (p, cycle, true, 0);
    }
    table->selectedWTPos = 0;
    return table;
}

// Adds a table with harmonics and a captured dialog to the view fixture. The dialog is a member of
// this derived type, so it is destroyed before the view that opened it.
struct FreqMenuFixture : FreqViewFixture
{
    std::unique_ptr<juce::Component> dialog;
    int dialogsShown = 0;

    explicit FreqMenuFixture (int positions = 3) : FreqViewFixture (positions)
    {
        // Replaces the table that the base fixture set up. The blocks are played before the view
        // is refreshed, so that the processor has run with the new table first.
        bank.setWaveTable (richTable (&processor.engine.m_settingsObject, positions));
        playBlocks (2);
        view.updateContent (true);
        // Takes over ownership instead of opening a window, and counts the calls so that a test
        // can also prove that no dialog came up. The callback holds `this`, so the fixture must
        // stay where it is.
        view.onShowValueDialog = [this] (std::unique_ptr<juce::Component> d, juce::Rectangle<int>) {
            dialog = std::move (d);
            ++dialogsShown;
        };
    }

    // A y close to the upper edge, which selects the magnitude area rather than the phase area.
    float magnitudeY() const { return 1.0f; }

    // Null both when no dialog was shown and when it has another type, so one check covers both.
    QUOXManualFreqdomainValueEditor* valueDialog() const { return dynamic_cast<QUOXManualFreqdomainValueEditor*> (dialog.get()); }

    // Reads what is played rather than what was edited: it runs blocks first on each call. Wait
    // for the worker beforehand, or the edit may not have arrived.
    double playedBin (int position, int bin)
    {
        return QUOXFreqDomainViewport::binDisplayValue (playedAfterBlocks()->positions[(size_t) position].spectrum[(size_t) bin]);
    }
};
} // namespace

TEST (QUOXFreqDomainViewportMenu, TheMenuDescribesTheBinAndTicksTheModes)
{
    FreqMenuFixture f;
    f.processor.wtEditorBinMode = 1;
    f.processor.wtEditorBinEditMode = 3;
    const auto info = f.view.binMenuInfo (2, 1);
    const auto& bin = f.bank.getCurrentWaveTable()->positions[0].spectrum[2];
    EXPECT_TRUE (info.hasPosition);
    EXPECT_DOUBLE_EQ (info.displayValue, QUOXFreqDomainViewport::binDisplayValue (bin));
    const auto menu = f.view.buildBinMenu (info);
    const auto items = menuItems (menu);
    // The numbers are the ids that handleBinMenuResult takes back, so they must match between
    // building and handling the menu.
    const std::map<int, juce::String> expected {
        { 1, "Bin number: 2" },
        { 2, "Cur. magnitude value: " + juce::String (info.displayValue) },
        { 3, "Cur. phase value: " + juce::String (info.phaseValue) },
        { 4, "Type in values" },
        { 11, "Clip" }, { 12, "Normalize" },
        { 14, "Single bin" }, { 15, "Every 2nd" }, { 16, "Every third" }, { 17, "Pile" }, { 18, "Drag & Shift" }, { 19, "Drag & Stretch" },
        { 20, "Clear on left (high pass filter)" }, { 21, "Clear on right (low pass filter)" },
    };
    // The equal size rules out extra entries that the loop below would not look for.
    EXPECT_EQ (items.size(), expected.size());
    for (const auto& [id, text] : expected)
    {
        ASSERT_EQ (items.count (id), 1u) << id;
        EXPECT_EQ (items.at (id).text, text) << id;
        // Entries 1 to 3 only show values and cannot be chosen.
        EXPECT_EQ (items.at (id).enabled, id > 3) << id;
        // The modes are offsets from the first entry of their group: clip mode 1 is 11 + 1 = 12
        // and edit mode 3 is 14 + 3 = 17.
        EXPECT_EQ (items.at (id).ticked, id == 12 || id == 17) << id;
    }
    const juce::StringArray headings { "Bin (harmonics) data", "Clip mode", "Clip mode types", "Edit mode", "Edit mode types", "Filter", "Filter types" };
    EXPECT_EQ (menuHeadings (menu), headings);

    // The mode entries set the modes.
    f.view.handleBinMenuResult (11, info);
    f.view.handleBinMenuResult (19, info);
    EXPECT_EQ (f.processor.wtEditorBinMode, 0);
    EXPECT_EQ (f.processor.wtEditorBinEditMode, 5);
}

TEST (QUOXFreqDomainViewportMenu, ClearingBinsLeftOrRight)
{
    Spectrum s ((size_t) 2048);
    // Every bin gets a magnitude and a phase that neither kind of clearing produces, so any change
    // shows.
    for (int k = 0; k <= 1023; ++k)
        s[(size_t) k] = std::polar (0.3f, 0.5f);
    s[6] = {}; // already removed: takes the phase pi instead
    struct Case
    {
        int bin;
        bool left, magnitudeArea;
        int firstChanged, lastChanged;
    };
    // The clicked bin itself is kept: bin 10 clears 0 to 9 on the left and 11 to 1023 on the
    // right. The last case has its first bin above its last, so no bin counts as changed.
    for (const auto& c : { Case { 1, true, true, 0, 0 },   // clears bin 0 only
                           Case { 10, true, true, 0, 9 },
                           Case { 10, false, true, 11, 1023 },
                           Case { 10, true, false, 0, 9 },
                           Case { 1023, false, true, 2000, 0 } }) // nothing right of the top bin
    {
        auto cleared = s;
        QUOXFreqDomainViewport::clearBins (cleared, c.bin, c.left, c.magnitudeArea);
        for (int k = 0; k <= 1023; ++k)
        {
            const bool changed = k >= c.firstChanged && k <= c.lastChanged;
            // Bin 6 starts at magnitude 0 and has to stay there in every case, so only its
            // magnitude is compared, as for the untouched bins.
            if (! changed || k == 6)
            {
                EXPECT_EQ (std::abs (cleared[(size_t) k]), std::abs (s[(size_t) k])) << c.bin << " " << k;
                continue;
            }
            if (c.magnitudeArea)
                EXPECT_EQ (cleared[(size_t) k], std::complex<float>()) << c.bin << " " << k;
            else
            {
                EXPECT_NEAR (std::abs (cleared[(size_t) k]), 0.3f, 1.0e-6f);
                // Clearing in the phase area keeps the magnitude and sets the phase to pi. The
                // sign is dropped because rounding can make the same angle read as pi or -pi.
                EXPECT_NEAR (std::abs (std::arg (cleared[(size_t) k])), (float) M_PI, 1.0e-5f);
            }
        }
    }
}

TEST (QUOXFreqDomainViewportMenu, ClearOnRightFiltersEverySelectedPositionAndTheNextBlockPlaysIt)
{
    FreqMenuFixture f (4);
    auto t = f.bank.getCurrentWaveTable();
    // The selection includes both ends, so positions 1 and 2 are filtered. Positions 0 and 3 lie
    // on either side of it as controls.
    t->multiSelect = true;
    t->multiSelectBegin = 1;
    t->multiSelectEnd = 2;
    const auto info = f.view.binMenuInfo (4, (int) f.magnitudeY());
    f.view.handleBinMenuResult (21, info);
    ASSERT_TRUE (f.waitForWorker());
    for (int p : { 1, 2 })
    {
        // Bins 5 and up are cleared. Bin 3 below the clicked bin 4 has to remain, and bin 12 shows
        // that the filter reaches beyond the next bin.
        EXPECT_GT (f.playedBin (p, 3), 0.5) << p;
        EXPECT_LT (f.playedBin (p, 5), 0.01) << p;
        EXPECT_LT (f.playedBin (p, 12), 0.01) << p;
    }
    // Outside the selection nothing changed.
    EXPECT_GT (f.playedBin (0, 12), 0.2);
    EXPECT_GT (f.playedBin (3, 12), 0.2);
    // The count of edits has to be back at 0 once the work is done.
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXFreqDomainViewportMenu, TypedValuesSetOneBinOfTheSelectedPosition)
{
    FreqMenuFixture f;
    f.bank.getCurrentWaveTable()->selectedWTPos = 1;
    // Bin 20 is empty in this table, so whatever it holds later came from the dialog.
    const auto info = f.view.binMenuInfo (20, (int) f.magnitudeY());
    f.view.handleBinMenuResult (4, info);
    auto* dialog = f.valueDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getWidth(), 300);
    EXPECT_EQ (dialog->getHeight(), 60);
    // The dialog opens with the current values of the bin, in the same text form as in the menu.
    EXPECT_EQ (dialog->c_textEditorMagnitude->getText(), juce::String (info.displayValue));
    EXPECT_EQ (dialog->c_textEditorPhase->getText(), juce::String (info.phaseValue));
    bool closed = false;
    dialog->onClose = [&closed] { closed = true; };
    // Spaces around a number are accepted.
    dialog->c_textEditorMagnitude->setText (" 1 ");
    dialog->c_textEditorPhase->setText ("0.5");
    dialog->c_OK->triggerClick();
    // triggerClick only posts the click, so the message loop has to run before its effect can be
    // checked.
    QUOXGuiTest::pump (10);
    EXPECT_TRUE (closed);
    ASSERT_TRUE (f.waitForWorker());
    const auto played = f.playedAfterBlocks();
    const auto bin = played->positions[1].spectrum[20];
    // Both values are on the display scale from 0 to 1, not raw amplitude and radians, so a typed
    // 1 must read back close to full height.
    EXPECT_GT (QUOXFreqDomainViewport::binDisplayValue (bin), 0.9);
    EXPECT_NEAR (QUOXFreqDomainViewport::binPhaseValue (bin), 0.5, 0.01); // phase 0
    // Only the selected position changed.
    EXPECT_LT (QUOXFreqDomainViewport::binDisplayValue (played->positions[0].spectrum[20]), 0.01);
    EXPECT_LT (QUOXFreqDomainViewport::binDisplayValue (played->positions[2].spectrum[20]), 0.01);
}

TEST (QUOXFreqDomainViewportMenu, TextsThatAreNotFiniteNumbersAreRefusedWithTheDialogOpen)
{
    struct Case
    {
        const char *magnitude, *phase;
    };
    // Covers text, an empty field, non-finite words, overflow, trailing characters and hexadecimal
    // notation. Some of these, such as 0x1p-1 and inf, are accepted by the C number parsers, so a
    // plain conversion would let them through.
    for (const auto& c : { Case { "abc", "0.5" }, Case { "1", "" }, Case { "nan", "0" }, Case { "inf", "0" }, Case { "1e999", "0" },
                           Case { "0.5x", "0" }, Case { "0x1p-1", "0" }, Case { "1", "-inf" } })
    {
        FreqMenuFixture f;
        f.view.handleBinMenuResult (4, f.view.binMenuInfo (3, 1));
        auto* dialog = f.valueDialog();
        ASSERT_NE (dialog, nullptr);
        bool closed = false;
        dialog->onClose = [&closed] { closed = true; };
        dialog->c_textEditorMagnitude->setText (c.magnitude);
        dialog->c_textEditorPhase->setText (c.phase);
        dialog->c_OK->triggerClick();
        QUOXGuiTest::pump (10);
        EXPECT_FALSE (closed) << c.magnitude << " / " << c.phase;
        EXPECT_FALSE (f.view.hasEditInFlight()) << c.magnitude;
        // No changed table may exist either: the refusal comes before an edit is started.
        EXPECT_EQ (f.bank.getChangedWaveTable(), nullptr) << c.magnitude;
        // The cases with a magnitude of 1 are wrong in the phase, all others in the magnitude. The
        // field at fault gets the red outline.
        auto* refused = juce::String (c.magnitude) == "1" ? dialog->c_textEditorPhase.get() : dialog->c_textEditorMagnitude.get();
        EXPECT_EQ (refused->findColour (juce::TextEditor::outlineColourId), juce::Colours::red) << c.magnitude;
        // Cancel closes it without an edit.
        dialog->c_Cancel->triggerClick();
        QUOXGuiTest::pump (10);
        EXPECT_TRUE (closed);
    }
    // Values outside 0..1 are clamped, not refused.
    double v = 0.0;
    // readValue only parses, so -35 comes back as typed; the limit is applied later.
    EXPECT_TRUE (QUOXManualFreqdomainValueEditor::readValue ("-3.5e1", v));
    EXPECT_EQ (v, -35.0);
}

TEST (QUOXFreqDomainViewportMenu, AnEmptyTableOrAStaleSelectionIsHandled)
{
    FreqMenuFixture f;
    // A stale selection reads position 0.
    f.bank.getCurrentWaveTable()->selectedWTPos = 9;
    const auto stale = f.view.binMenuInfo (1, 1);
    EXPECT_TRUE (stale.hasPosition);
    EXPECT_DOUBLE_EQ (stale.displayValue, QUOXFreqDomainViewport::binDisplayValue (f.bank.getCurrentWaveTable()->positions[0].spectrum[1]));
    f.view.applyTypedValues (1, 0.0, 0.0); // removes bin 1 of position 0
    ASSERT_TRUE (f.waitForWorker());
    EXPECT_LT (f.playedBin (0, 1), 0.01);

    // A table without any position: the menu must still build and show 0, but none of its actions
    // has a bin to work on.
    f.bank.setWaveTable (std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject));
    f.playBlocks (2);
    const auto info = f.view.binMenuInfo (5, 1);
    EXPECT_FALSE (info.hasPosition);
    EXPECT_EQ (menuItems (f.view.buildBinMenu (info)).at (2).text, "Cur. magnitude value: 0");
    // The entries for typed values and both filters must return without a dialog or an edit. The
    // checks below confirm this with the dialog count, the number of positions and the edit
    // counter.
    for (int id : { 4, 20, 21 })
        f.view.handleBinMenuResult (id, info);
    f.view.applyTypedValues (5, 1.0, 0.5);
    EXPECT_TRUE (f.waitForWorker());
    EXPECT_EQ (f.dialogsShown, 0);
    EXPECT_EQ (f.newest()->numPositions.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXFreqDomainViewportMenu, TheValueDialogIsLaidOutAndPaintedAsDesigned)
{
    FreqMenuFixture f;
    f.view.handleBinMenuResult (4, f.view.binMenuInfo (3, 1));
    auto* dialog = f.valueDialog();
    ASSERT_NE (dialog, nullptr);
    // 300 x 60: fractions of the width and height, rounded.
    EXPECT_EQ (dialog->c_textEditorMagnitude->getBounds(), juce::Rectangle<int> (90, 6, 90, 18));
    EXPECT_EQ (dialog->c_textEditorPhase->getBounds(), juce::Rectangle<int> (90, 32, 90, 18));
    EXPECT_EQ (dialog->c_OK->getBounds(), juce::Rectangle<int> (192, 32, 50, 15));
    EXPECT_EQ (dialog->c_Cancel->getBounds(), juce::Rectangle<int> (248, 32, 50, 15));
    EXPECT_EQ (dialog->magnitudeLabel->getText(), "Magnitude");
    EXPECT_EQ (dialog->phaseLabel->getText(), "Phase");
    const auto shot = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
    // A point near the lower left corner, away from the text fields and buttons, so it shows the
    // background colour.
    EXPECT_EQ (shot.getPixelAt (2, 58), juce::Colour (0xff323e44));
    // The picture is saved beside the test program for looking at. It is not compared, and the
    // test passes even if the file cannot be opened.
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("wtviews-shots/value-dialog.png");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    if (out.openedOk())
    {
        // The stream starts at the end of an existing file, so a picture from an earlier run has
        // to be cut off first, or the new one would be appended to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot.rescaled (600, 120), out);
    }
}

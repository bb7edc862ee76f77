/*
 * Pins down the toolbar of the wavetable editor page: control bounds, texts, list contents, knob
 * rest values, stored mode choices and the name field's font. Each test builds a processor with a
 * table in bank 0 and a real page around it, then works on the header taken from that page.
 * Choices travel from a list to a processor field and, after a delay, to the settings file; the
 * page carries them back from the field to the list.
 */
#include "../wavetableviews/WaveTableViewTestSupport.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXSettingsFile.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// The page as the main frame builds it, at its construction size, with a table in bank A.
struct HeaderFixture
{
    // Declared first, so it is constructed before the processor and destroyed after it; the
    // processor's whole life falls inside the folder's scope.
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    std::unique_ptr<QUOXWaveTableEditorComponent> page;
    // Points at the page's header, so it must not be used once the page is reset.
    QUOXWaveTableEditorViewHeader* header = nullptr;

    explicit HeaderFixture (int positions = 8)
    {
        // The table goes in before the page is built, so the page opens on it and can fill in its
        // labels from the start.
        processor.getOscillatorBank (0).setWaveTable (makeTable (&processor.engine.m_settingsObject, positions));
        processor.prepareToPlay (48000.0, 512);
        page = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
        header = page->getHeader();
        // 96 is the height the page's layout gives the band at its 575 pixel design height: 575 *
        // 0.16696 rounds to 96.
        header->setSize (800, 96);
    }
    ~HeaderFixture()
    {
        // The page holds a pointer to the processor, so it goes first, while the processor is
        // still prepared.
        page.reset();
        processor.releaseResources();
    }

    // Looks by component name among the direct children only and returns the first match, or null
    // when there is none. Component names can differ from the member names, as c_iconMaximize
    // shows.
    juce::Component* child (const juce::String& name) const
    {
        for (auto* c : header->getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }
};
} // namespace

TEST (QUOXWaveTableEditorViewHeader, ControlsLieWhereTheTablesPutThemAt800x96)
{
    HeaderFixture f;
    auto& h = *f.header;
    EXPECT_EQ (h.getNumChildComponents(), 79);
    struct Case
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
    };
    // Bounds are x, y, width, height. The shape icons form a grid of 35 by 17 cells: x runs 570,
    // 605, 640, 675, 710, and the second row starts at 30 + 17 = 47.
    const Case cases[] = {
        { h.c_Level.get(), { 136, 22, 37, 36 } },
        { h.c_iconZeros.get(), { 570, 30, 35, 17 } },
        { h.c_iconSine.get(), { 605, 30, 35, 17 } },
        { h.c_iconHalfSine.get(), { 640, 30, 35, 17 } },
        { h.c_iconSinc.get(), { 675, 30, 35, 17 } },
        { h.c_iconSampleHold.get(), { 710, 30, 35, 17 } },
        { h.c_iconSquare.get(), { 570, 47, 35, 17 } },
        { h.c_iconMaximize.get(), { 787, 1, 12, 12 } },
        { h.c_iconRecordWT.get(), { 107, 3, 35, 17 } },
        { h.c_iconSave.get(), { 74, 3, 35, 17 } },
        { h.m_iWTEditorZoom.get(), { 736, 74, 63, 16 } },
        { h.c_wtName.get(), { 186, 4, 151, 15 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.control->getBounds(), c.bounds) << c.control->getName();
    // The connectors lie past the right edge; the bank switches D and B sit a pixel apart.
    EXPECT_EQ (h.c_iconArcConnect->getX(), 809);
    EXPECT_EQ (h.c_iconRampConnect->getX(), 809);
    EXPECT_EQ (h.c_oscD->getY(), 48);
    EXPECT_EQ (h.c_oscB->getY(), 49);
    // The page's layout leaves the zoom's text box read-only, 45 % of its width, full height.
    f.page->resized();
    // 45 % of the 63 pixel wide slider is 28.35, which becomes 28.
    EXPECT_EQ (h.m_iWTEditorZoom->getTextBoxWidth(), 28);
    EXPECT_EQ (h.m_iWTEditorZoom->getTextBoxHeight(), 16);
    EXPECT_FALSE (h.m_iWTEditorZoom->isTextBoxEditable());
}

TEST (QUOXWaveTableEditorViewHeader, TextsTooltipsAndListsAreTheSystemsOwn)
{
    HeaderFixture f;
    auto& h = *f.header;
    struct Tip
    {
        const char* name;
        const char* tooltip;
    };
    // Compared character by character: the doubled spaces, the trailing space and the spelling are
    // all part of the expected text.
    const Tip tips[] = {
        { "c_iconThinOut", "Delete even positions in  multiselection" },
        { "c_iconSine", "Initialize  selection of position with sine wave" },
        { "c_iconZeros", "Initialize selection of position with zeros" },
        { "c_iconArcConnect", "Draw arc from first value of selection to last value of selection in postion" },
        { "c_Connect", "Connect start value of selection with end value of selection with arc or ramp " },
        { "c_iconMaximizeEditor", "Maximize area" },
        { "c_soloSelection", "Only play the selected wavetable positions in oscillator" },
        { "c_iconRecordWT", "Record single cycle changes into wavetable" },
        { "c_bitDepth", "Change bit depth of selection" },
        // Binding the zoom replaces its tooltip with its parameter's name.
        { "m_iWTEditorZoom", "WT Editor Zoom level of frequency domain display" },
    };
    for (const auto& t : tips)
    {
        // The cast gives null both for a missing child and for one that cannot carry a tooltip, so
        // the assertion below covers both.
        auto* c = dynamic_cast<juce::SettableTooltipClient*> (f.child (t.name));
        ASSERT_NE (c, nullptr) << t.name;
        EXPECT_EQ (c->getTooltip(), juce::String (t.tooltip)) << t.name;
    }
    struct Items
    {
        QUOXComboBox* list;
        int count;
        const char* last;
    };
    for (const auto& l : { Items { h.c_applyOptions.get(), 8, "Normalize (Each)" }, Items { h.c_generationOptions.get(), 15, "Comb Filter" },
                           Items { h.c_gridMode.get(), 7, "128x128" }, Items { h.c_drawMode.get(), 3, "Draw" },
                           Items { h.c_binMode.get(), 2, "Normalize" }, Items { h.c_binEditMode.get(), 6, "DragStretch" } })
    {
        EXPECT_EQ (l.list->getNumItems(), l.count) << l.list->getName();
        EXPECT_EQ (l.list->getItemText (l.count - 1), juce::String (l.last));
        // Item IDs count from 1, as JUCE reserves 0 for no selection; the last item's ID therefore
        // equals the item count.
        EXPECT_EQ (l.list->getItemId (l.count - 1), l.count);
    }
    // Only the OSC D caption ends in a line feed.
    int captionsWithFeed = 0;
    for (auto* label : h.captions)
        captionsWithFeed += label->getText().endsWith ("\n") ? 1 : 0;
    EXPECT_EQ (captionsWithFeed, 1);
    EXPECT_EQ (h.captions.size(), 19);
    // The page has filled in the position label of the edited table.
    EXPECT_EQ (h.c_positionLabel->getText(), "1-1/8");
    // The name ends in a space, so a lookup by the plain member name would not find this field.
    EXPECT_EQ (h.c_wtName->getName(), "c_wtName ");
    EXPECT_EQ (h.c_wtName->getComponentID(), "textEditor");
    EXPECT_EQ (f.page->getNameField(), h.c_wtName.get());
    EXPECT_EQ (h.c_iconMaximize->getName(), "c_iconMaximizeEditor");
}

TEST (QUOXWaveTableEditorViewHeader, KnobsStartAtZeroAndReturnToTheirRestValues)
{
    HeaderFixture f;
    auto& h = *f.header;
    // Opening the page returned every editing knob to its rest value.
    EXPECT_EQ (h.c_bitDepth->getValue(), 32.0);
    EXPECT_EQ (h.c_Level->getValue(), 0.0);
    struct Rest
    {
        QUOXSlider* knob;
        float rest;
    };
    const Rest rests[] = { { h.c_genMax.get(), 100.0f }, { h.c_applyMax.get(), 100.0f }, { h.c_bitDepth.get(), 32.0f },
                           { h.c_Level.get(), 0.0f },    { h.c_Phase.get(), 0.0f },     { h.c_Connect.get(), 0.0f },
                           { h.c_Smooth.get(), 0.0f } };
    for (const auto& r : rests)
    {
        EXPECT_EQ (r.knob->restValue, r.rest) << r.knob->getName();
        // The rest value is a float and the double-click value a double; exact comparison works
        // because 0, 32 and 100 are exact in both.
        EXPECT_EQ (r.knob->getDoubleClickReturnValue(), (double) r.rest) << r.knob->getName();
    }
    // A skew below 1 gives the low values more of the knob's travel. The tolerance is finer than
    // float rounding, which would already move 0.42 by about 1.3e-8, so the factor has to be kept
    // as a double.
    EXPECT_NEAR (h.c_genMax->getSkewFactor(), 0.42, 1e-9);
    EXPECT_NEAR (h.c_bitDepth->getSkewFactor(), 0.22, 1e-9);
    EXPECT_EQ (h.c_Level->getInterval(), 0.01);
    EXPECT_EQ (h.c_Phase->getInterval(), 0.001);
}

TEST (QUOXWaveTableEditorViewHeader, ModeListsStoreTheirChoiceInTheSettings)
{
    HeaderFixture f;
    auto& h = *f.header;
    // Showing the stored choices writes nothing; a new choice is written 50 ms later.
    const auto settings = QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder());
    // With the file gone, any write caused by construction would recreate it. The 100 ms of
    // pumping outlasts the 50 ms write delay, so such a write could not slip past the check.
    settings.deleteFile();
    QUOXGuiTest::pump (100); // the construction's asynchronous selections arrive
    EXPECT_FALSE (settings.exists());
    struct Case
    {
        QUOXComboBox* list;
        int index;
        // A pointer to member lets one loop read a different processor field for each list.
        int QUOXAudioProcessor::*field;
        int stored;
    };
    const Case cases[] = { { h.c_gridMode.get(), 5, &QUOXAudioProcessor::wtEditorGridMode, 5 },
                           { h.c_drawMode.get(), 2, &QUOXAudioProcessor::wtEditorDrawMode, 2 },
                           { h.c_binMode.get(), 1, &QUOXAudioProcessor::wtEditorBinMode, 1 },
                           { h.c_binEditMode.get(), 5, &QUOXAudioProcessor::wtEditorBinEditMode, 5 } };
    for (const auto& c : cases)
    {
        // The synchronous notification runs the list's handler before the call returns, so the
        // field can be checked on the next line without pumping.
        c.list->setSelectedItemIndex (c.index, juce::sendNotificationSync);
        EXPECT_EQ (f.processor.*(c.field), c.stored) << c.list->getName();
    }
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return settings.exists(); }));
    // The apply and generate choices change nothing by themselves.
    const auto before = f.processor.getOscillatorBank (0).getCurrentWaveTable();
    h.c_applyOptions->setSelectedItemIndex (3, juce::sendNotificationSync);
    h.c_generationOptions->setSelectedItemIndex (7, juce::sendNotificationSync);
    QUOXGuiTest::pump (30);
    EXPECT_EQ (f.processor.getOscillatorBank (0).getChangedWaveTable(), nullptr);
    EXPECT_EQ (f.processor.getOscillatorBank (0).getCurrentWaveTable(), before);
    // The page shows what the processor holds.
    f.processor.wtEditorGridMode = 3;
    f.page->updateAllEditorViews (false);
    EXPECT_EQ (h.c_gridMode->getSelectedItemIndex(), 3);
}

TEST (QUOXWaveTableEditorViewHeader, NameFieldFontFollowsItsSizeAndTheSkin)
{
    HeaderFixture f;
    auto& skin = f.processor.getCurrentLookAndFeel();
    skin.fontScale = 0.85f;
    f.header->resized();
    // The field is 15 pixels high here, and 15 * 1.2 * 0.85 = 15.3. At 20 pixels the same rule
    // gives the 20.4 expected below.
    EXPECT_NEAR (f.header->c_wtName->getFont().getHeight(), 15.3f, 0.01f);
    EXPECT_NEAR (skin.textEditorFontHeight, 15.3f, 0.01f);
    f.header->c_wtName->setBounds (0, 0, 200, 20);
    // Passing true sends the text change message, which JUCE delivers asynchronously; the font is
    // right only after the pump.
    f.header->c_wtName->setText ("x", true); // typing reapplies it
    QUOXGuiTest::pump (20);
    EXPECT_NEAR (f.header->c_wtName->getFont().getHeight(), 20.4f, 0.01f);
}

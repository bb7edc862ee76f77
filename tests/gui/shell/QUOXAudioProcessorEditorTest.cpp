/*
 * Checks the plugin editor from outside: its size rules, skins, error status, timers, controller
 * input and behaviour while hidden or in a standalone window. Most tests build a QUOXShellRig, set
 * fields on its processor, open the editor and compare what editor, frame and processor then hold.
 * Order matters, because stored sizes have to be in place before the editor is opened. The timer
 * services are mostly called directly, so that one call stands for one tick and no test has to
 * wait for the clock. Tests of the settings file compare the file on disk with the processor's
 * fields.
 */
#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXFrameClock.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXSettingsFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::File settingsFile()
{
    return QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder());
}

// Looks through the root's children first and takes the first one that has the attribute, then
// tries the root itself. A missing or unparsable file and an absent attribute both give -1,
// whereas an attribute that is present but not a number gives 0.
int storedAttribute (const juce::String& name)
{
    const auto xml = juce::parseXML (settingsFile());
    if (xml == nullptr)
        return -1;
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute (name))
            return child->getIntAttribute (name);
    return xml->getIntAttribute (name, -1);
}

double ratioOf (const juce::Component& c)
{
    return (double) c.getWidth() / (double) c.getHeight();
}
} // namespace

// The width is derived from the height: 600 * 1420 / 820 = 1039.02, so a stored 1000 x 600 opens
// at 1039 x 600. A width of 0 set in memory rejects the whole size, even with a usable height of
// 600 beside it.
TEST (QUOXAudioProcessorEditor, OpensAtTheStoredSizeWithTheHeightDeciding)
{
    struct Case
    {
        int storedWidth, storedHeight, width, height;
    } cases[] = {
        { 0, 0, 1420, 820 },
        { 0, 600, 1420, 820 },
        { 1000, 600, 1039, 600 },
        { 1420, 820, 1420, 820 },
        { 710, 410, 710, 410 },
    };
    for (const auto& c : cases)
    {
        QUOXShellRig rig;
        rig.processor->pluginWidth = c.storedWidth;
        rig.processor->pluginHeight = c.storedHeight;
        auto& editor = rig.openEditor();
        EXPECT_EQ (editor.getWidth(), c.width) << c.storedWidth << "x" << c.storedHeight;
        EXPECT_EQ (editor.getHeight(), c.height) << c.storedWidth << "x" << c.storedHeight;
        EXPECT_EQ (rig.frame().getBounds(), editor.getLocalBounds());
    }
}

// From the file, a width of 0 with a height of 410 is still accepted and opens at 710 x 410, while
// 519 x 299 is refused because 299 lies below the smallest height of 300. In memory, 424 x 820 is
// refused because 424 lies below the smallest width of 425.
TEST (QUOXAudioProcessorEditor, AStoredSizeTheWindowCannotHaveOpensAtTheDesignSize)
{
    struct Case
    {
        const char *storedWidth, *storedHeight;
        int width, height;
    } cases[] = {
        { "0", "0", 1420, 820 },
        { "-1420", "-820", 1420, 820 },
        { "1420", "-1", 1420, 820 },
        { "wide", "tall", 1420, 820 },
        { "", "", 1420, 820 },
        { "1", "1", 1420, 820 },
        { "519", "299", 1420, 820 },
        { "1000", "600", 1039, 600 }, // a real size still opens as stored, the height deciding
        { "0", "410", 710, 410 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.storedWidth) + " x " + c.storedHeight);
        // Declared ahead of the processor and the editor, so that the folder outlives both in each
        // round.
        QUOXScopedDataFolder dataFolder;
        const auto file = QUOXSettingsFile::getSettingsFile (dataFolder.get());
        // The attributes are written as raw text, because values such as "wide" or an empty string
        // could not be produced through the processor's integer fields.
        ASSERT_TRUE (file.replaceWithText ("<QUOXQuillmothSettingsV1.000><Settings PluginWidth=\"" + juce::String (c.storedWidth)
                                           + "\" PluginHeight=\"" + juce::String (c.storedHeight) + "\"/></QUOXQuillmothSettingsV1.000>"));
        // Built after the file is written, since the stored size has to be there when the
        // processor reads its settings.
        auto processor = std::make_unique<QUOXAudioProcessor>();
        std::unique_ptr<QUOXAudioProcessorEditor> editor (static_cast<QUOXAudioProcessorEditor*> (processor->createEditor()));
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // JUCE requires an editor to be deleted before its processor.
        editor.reset();
    }

    // The same for a size set in memory (by a host restore or a test) rather than read.
    const int inMemory[][2] = { { 0, 0 }, { -5, -3 }, { 1420, -820 }, { -1420, 820 }, { 1, 1 }, { 424, 820 } };
    for (const auto& size : inMemory)
    {
        QUOXShellRig rig;
        rig.processor->pluginWidth = size[0];
        rig.processor->pluginHeight = size[1];
        auto& editor = rig.openEditor();
        EXPECT_EQ (editor.getWidth(), 1420) << size[0] << " x " << size[1];
        EXPECT_EQ (editor.getHeight(), 820) << size[0] << " x " << size[1];
        // The refused size is also replaced in the processor, so a later settings write stores
        // 1420 x 820 and not the unusable numbers.
        EXPECT_EQ (rig.processor->pluginWidth, 1420);
        EXPECT_EQ (rig.processor->pluginHeight, 820);
    }
}

TEST (QUOXAudioProcessorEditor, LimitsFollowTheScreenAndKeepTheRatio)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    // Without a display the pointer is null. The fallback of 3550 x 2000 then equals the upper
    // limits, so the expectations below reduce to those.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const int screenW = display != nullptr ? display->userArea.getWidth() : 3550;
    const int screenH = display != nullptr ? display->userArea.getHeight() : 2000;
    // The screen lowers the upper limit but cannot push it below the minimum. A work area of 1920
    // x 1080 gives 1920 and 1080, and one 400 wide would still give 425.
    EXPECT_EQ (editor.maxWidth, juce::jmax (425, juce::jmin (3550, screenW)));
    EXPECT_EQ (editor.maxHeight, juce::jmax (300, juce::jmin (2000, screenH)));

    // Host-driven sizes, also beyond the limits, end inside them at the fixed ratio.
    for (const auto size : { juce::Point<int> (100, 100), juce::Point<int> (5000, 4000), juce::Point<int> (900, 520),
                             juce::Point<int> (1300, 500) })
    {
        editor.setBoundsConstrained ({ 0, 0, size.x, size.y });
        EXPECT_GE (editor.getWidth(), editor.minWidth);
        EXPECT_GE (editor.getHeight(), editor.minHeight);
        EXPECT_LE (editor.getWidth(), editor.maxWidth);
        EXPECT_LE (editor.getHeight(), editor.maxHeight);
        // Whole pixels cannot hit the ratio exactly. At a height of 300 one pixel of width shifts
        // it by about 0.0033, so 0.01 leaves room for rounding but not for a lost ratio.
        EXPECT_NEAR (ratioOf (editor), 1420.0 / 820.0, 0.01) << size.x << "x" << size.y;
        EXPECT_EQ (rig.frame().getBounds(), editor.getLocalBounds());
    }
}

TEST (QUOXAudioProcessorEditor, HostResizeKeepsTheStoredSize)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    // A plain setSize without resizeStart stands for the host changing the window. It must reach
    // the frame but leave the user's stored size alone.
    editor.setSize (1039, 600);
    EXPECT_EQ (rig.processor->pluginWidth, 1420);
    EXPECT_EQ (rig.processor->pluginHeight, 820);
    EXPECT_EQ (rig.frame().getWidth(), 1039);
}

TEST (QUOXAudioProcessorEditor, CornerDragStoresEveryStepAndWritesOnceAtTheEnd)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    // Removed first, so that the file's existence further down proves a write made during the
    // drag.
    settingsFile().deleteFile();
    // Called by hand in place of a mouse drag: JUCE's resizer corner calls resizeStart and
    // resizeEnd on the constrainer around the bounds changes. Between the two the header is hidden
    // and each new size goes to the processor's fields.
    editor.boundsConstrainer.resizeStart();
    EXPECT_TRUE (rig.frame().isResizing);
    EXPECT_FALSE (rig.frame().headerComponent->isVisible());
    for (const int height : { 700, 650, 610 })
    {
        // The width matches the ratio up to truncation, for example 700 * 1.7317 = 1212.2 and so
        // 1212, which leaves the constrainer little to correct.
        editor.setBoundsConstrained ({ 0, 0, (int) (height * 1.7317073170731707), height });
        EXPECT_EQ (rig.processor->pluginHeight, editor.getHeight());
        EXPECT_EQ (rig.frame().getLocalBounds(), editor.getLocalBounds());
    }
    EXPECT_FALSE (settingsFile().exists()) << "no settings write while the corner moves";
    editor.boundsConstrainer.resizeEnd();
    EXPECT_FALSE (rig.frame().isResizing);
    EXPECT_TRUE (rig.frame().headerComponent->isVisible());
    EXPECT_EQ (rig.processor->pluginWidth, editor.getWidth());
    EXPECT_EQ (rig.processor->pluginHeight, 610);
    // Read back from disk, so this shows that resizeEnd wrote the last step of the drag and not an
    // earlier one.
    EXPECT_EQ (storedAttribute ("PluginHeight"), 610);
}

TEST (QUOXAudioProcessorEditor, BuildingAnEditorWritesAndReadsNoSettings)
{
    QUOXShellRig rig;
    rig.processor->skinIndex = 1;
    // Another instance's file, written after this processor read its own.
    rig.processor->skinIndex = 2;
    // Leaves skin 2 in the file while memory goes back to 1. An editor that read the settings
    // would show up as skin 2, and one that wrote them would change the file.
    ASSERT_TRUE (rig.processor->writeSettingsToFile());
    rig.processor->skinIndex = 1;
    const auto before = settingsFile().loadFileAsString();
    const auto modified = settingsFile().getLastModificationTime();
    rig.openEditor();
    QUOXShellRig::pump (50);
    EXPECT_EQ (rig.processor->skinIndex, 1);
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    // The time is compared as well as the text, because a rewrite with identical content would
    // leave the text equal.
    EXPECT_EQ (settingsFile().getLastModificationTime(), modified);
}

TEST (QUOXAudioProcessorEditor, SkinIndexIsClampedAndStored)
{
    // Indexes are limited to 0 to 3, so 7 is stored as 3 and -100 as 0.
    struct Case
    {
        int requested, stored;
    } cases[] = { { -1, 0 }, { 0, 0 }, { 2, 2 }, { 3, 3 }, { 7, 3 }, { -100, 0 } };
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    for (const auto& c : cases)
    {
        editor.setSkin (c.requested);
        EXPECT_EQ (rig.processor->skinIndex, c.stored) << c.requested;
    }
    // With 0 as the second argument there is no valid upper index, and the result is 0, not -1.
    EXPECT_EQ (QUOXAudioProcessorEditor::clampSkinIndex (5, 0), 0);
    // skinAt does not clamp as setSkin does: 4 is one past the last skin and gives null, which
    // callers have to expect.
    EXPECT_EQ (editor.skinAt (4), nullptr);
    EXPECT_EQ (editor.skinAt (-1), nullptr);
}

TEST (QUOXAudioProcessorEditor, SkinReachesEveryPartAndScalesWithTheWindow)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    for (int skin = 0; skin < rig.processor->lookAndFeels.size(); ++skin)
    {
        editor.setSkin (skin);
        QUOXLookAndFeel* skinObject = rig.processor->lookAndFeels[skin];
        juce::LookAndFeel* expected = skinObject;
        // Editor, frame, header and tooltip window are compared by address, so a part that kept
        // the previous skin's object fails even if the two look alike.
        EXPECT_EQ (&editor.getLookAndFeel(), expected);
        EXPECT_EQ (&rig.frame().getLookAndFeel(), expected);
        EXPECT_EQ (&rig.frame().headerComponent->getLookAndFeel(), expected);
        EXPECT_EQ (&editor.tooltipWindow.getLookAndFeel(), expected);
        // The tab colours are the skin's.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (rig.frame().tabbedComponent->getTabBackgroundColour (i), skinObject->findThemeColour (68 + i)) << skin << " " << i;
        // The current tab's caption reads on its tab: the skin's white, but black on the light skin's pale tabs.
        const auto caption = rig.frame().tabbedComponent->getTabbedButtonBar().findColour (juce::TabbedButtonBar::frontTextColourId);
        EXPECT_EQ (caption, skin == 1 ? juce::Colours::black : skinObject->findThemeColour (75)) << skin;
    }
    // A host resize stores no size, yet the drawing scale follows the window.
    editor.setSize (710, 410);
    const auto& current = rig.processor->getCurrentLookAndFeel();
    // The scale is the window against the design size: 710 / 1420 and 410 / 820 both give 0.5. The
    // stored height stays at 820 meanwhile, so the scale cannot be taken from the stored fields.
    EXPECT_FLOAT_EQ (current.zoomX, 0.5f);
    EXPECT_FLOAT_EQ (current.zoomY, 0.5f);
    EXPECT_EQ (rig.processor->pluginHeight, 820);
}

// Four numbers have a text of their own. The others here, the negative one included, fall back to
// "reload plugin" with the number printed unchanged.
TEST (QUOXAudioProcessorEditor, ErrorStatusTexts)
{
    struct Case
    {
        int number;
        const char* text;
    } cases[] = {
        { 25, "Error state #25 - maximum buffer size exceeded" },
        { 12, "Error state #12 - settings file not writable" },
        { 5, "Error state #5 - preset file not writable" },
        { 6, "Error state #6 - preset file not readable" },
        { 20, "Error state #20 - reload plugin" },
        { 3, "Error state #3 - reload plugin" },
        { -4, "Error state #-4 - reload plugin" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXAudioProcessorEditor::errorStatusText (c.number), c.text);
}

TEST (QUOXAudioProcessorEditor, StatusShowsTheErrorOnDarkRedAndClearsWhenTheCauseIsGone)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& label = *rig.frame().headerComponent->statusLabel;
    editor.serviceStatusTimer();
    EXPECT_TRUE (label.getText().isEmpty());

    // Setting the state does not touch the label; the next status tick carries it over.
    rig.processor->setErrorState (12);
    editor.serviceStatusTimer();
    EXPECT_EQ (label.getText(), "Error state #12 - settings file not writable");
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0xff8b0000));

    // A later good settings write removes the cause.
    ASSERT_TRUE (rig.processor->writeSettingsToFile());
    editor.serviceStatusTimer();
    EXPECT_TRUE (label.getText().isEmpty());
    // The red has to go together with the text, or an empty red bar would remain. A background
    // with alpha 0 draws nothing.
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getAlpha(), 0);

    // A good settings write does not hide an error of another cause.
    rig.processor->setErrorState (25);
    ASSERT_TRUE (rig.processor->writeSettingsToFile());
    editor.serviceStatusTimer();
    EXPECT_EQ (label.getText(), "Error state #25 - maximum buffer size exceeded");
}

namespace
{
// Relative luminance and contrast ratio as screen-reading guidelines define them.
double luminanceOf (juce::Colour c)
{
    // Turns an sRGB channel into linear light. Values up to 10 take the straight part, since 10 /
    // 255 = 0.0392 lies just under the threshold. For 139 the power branch gives about 0.258.
    auto channel = [] (juce::uint8 v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The order of the arguments does not matter, as the lighter one always goes on top. Equal colours
// give 1 and black against white gives 21. White on the status label's dark red is 1.05 / 0.105,
// or about 10.
double contrastOf (juce::Colour a, juce::Colour b)
{
    const double la = luminanceOf (a), lb = luminanceOf (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace

TEST (QUOXAudioProcessorEditor, ShownErrorIsDrawnLightOnDarkRedInEverySkin)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& header = *rig.frame().headerComponent;
    auto& label = *header.statusLabel;
    rig.processor->setErrorState (25);
    editor.serviceStatusTimer();
    ASSERT_EQ (label.getText(), "Error state #25 - maximum buffer size exceeded");

    // The pictures are for people to look at. The checks use the image in memory and do not read
    // these files back.
    const auto pictures = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("gallery");
    pictures.createDirectory();
    const juce::Colour darkRed (0xff8b0000);
    for (int skin = 0; skin < rig.processor->lookAndFeels.size(); ++skin)
    {
        editor.setSkin (skin);
        auto& lnf = *rig.processor->lookAndFeels[skin];
        // What the user sees: the header drawn with the label on it, read back as pixels.
        const auto area = label.getBounds();
        // The header is captured instead of the label alone, so that whatever the header paints
        // there counts too. At scale 1 a pixel equals one unit, and the image's origin is the
        // label's top left corner.
        const auto image = header.createComponentSnapshot (area, true, 1.0f);
        {
            const auto file = pictures.getChildFile ("status_error_" + juce::String (skin) + ".png");
            // JUCE's FileOutputStream appends to an existing file, so without this a picture from
            // an earlier run would stay in front of the new one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        const int h = image.getHeight(), w = image.getWidth();
        ASSERT_GT (h, 2);
        // Background: the label's corners and ends, left and right of the centred text.
        for (auto point : { juce::Point<int> (1, h / 2), juce::Point<int> (w - 2, h / 2), juce::Point<int> (1, 0), juce::Point<int> (w - 2, h - 1) })
            EXPECT_EQ (image.getPixelAt (point.x, point.y), darkRed) << "skin " << skin << " at " << point.toString();

        // Text: the brightest pixel where the centred text lies, in the skin's header-text colour
        // at full strength, reads against the dark red.
        const auto font = lnf.getLabelFont (label);
        const int textWidth = juce::roundToInt (font.getStringWidthFloat (label.getText()));
        // Guards the scan below: with a width near zero it would visit almost no pixels and say
        // nothing about the text.
        ASSERT_GT (textWidth, 20);
        // Starting from the background means that undrawn text leaves a contrast of 1, which fails
        // the check. If the text is wider than the label, x runs outside the image, where
        // getPixelAt returns transparent black. That is darker than the red and so is not picked.
        juce::Colour brightest = darkRed;
        for (int y = 0; y < h; ++y)
            for (int x = (w - textWidth) / 2; x < (w + textWidth) / 2; ++x)
                if (luminanceOf (image.getPixelAt (x, y)) > luminanceOf (brightest))
                    brightest = image.getPixelAt (x, y);
        EXPECT_GE (contrastOf (brightest, darkRed), 4.5) << "skin " << skin << " text " << brightest.toDisplayString (true);
        const auto textColour = lnf.findThemeColour (1);
        // Antialiased strokes may not reach the full text colour, so each channel may differ by 24
        // out of 255.
        EXPECT_NEAR (brightest.getRed(), textColour.getRed(), 24) << "skin " << skin;
        EXPECT_NEAR (brightest.getGreen(), textColour.getGreen(), 24) << "skin " << skin;
        EXPECT_NEAR (brightest.getBlue(), textColour.getBlue(), 24) << "skin " << skin;
    }
}

TEST (QUOXAudioProcessorEditor, StatusTimerTakesFlagsOnlyUnderTheMasterFlag)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& p = *rig.processor;
    editor.serviceStatusTimer(); // the construction's own full refresh

    // Flag 0 is the master. With it down a tick must leave the other flags, both preset requests
    // and the parameter slot as they were; with it up it takes them all.
    struct Case
    {
        bool master;
        bool expectTaken;
    } cases[] = { { false, false }, { true, true } };
    for (const auto& c : cases)
    {
        p.uiUpdateFlags[0] = c.master;
        p.uiUpdateFlags[1] = true;
        p.uiUpdateFlags[2] = true;
        p.uiUpdateFlags[3] = true;
        p.uiUpdateParameter[0] = 14;
        p.uiUpdateParameter[1] = 0;
        p.presetRescanRequested = true;
        p.presetBrowserNeedsRefresh = true;
        editor.serviceStatusTimer();
        // Down after both cases: it was not raised in the first, and the tick takes it in the
        // second.
        EXPECT_FALSE (p.uiUpdateFlags[0].load());
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ (p.uiUpdateFlags[i].load(), ! c.expectTaken) << "flag " << i << " master " << c.master;
        EXPECT_EQ (p.presetRescanRequested.load(), ! c.expectTaken);
        EXPECT_EQ (p.presetBrowserNeedsRefresh.load(), ! c.expectTaken);
        // -1 marks a slot as taken. While the master is down the 14 must survive, or the repaint
        // it asks for would be lost.
        EXPECT_EQ (p.uiUpdateParameter[0].load(), c.expectTaken ? -1 : 14);
        p.uiUpdateFlags[1] = p.uiUpdateFlags[2] = p.uiUpdateFlags[3] = false;
        p.presetRescanRequested = p.presetBrowserNeedsRefresh = false;
    }

    // Nothing is taken while the frame is not constructed.
    p.presetChanged = true;
    p.loadPresetFailed = false;
    // A tick that comes before the frame is complete must leave the preset change pending. If it
    // cleared the flag, the finished frame would not learn of the new preset; so the flag is
    // expected up here and down after the next tick.
    rig.frame().isConstructed = false;
    editor.serviceStatusTimer();
    EXPECT_TRUE (p.presetChanged.load());
    rig.frame().isConstructed = true;
    editor.serviceStatusTimer();
    EXPECT_FALSE (p.presetChanged.load());
    // The full update that updateAfterPresetLoad asks for is served in the same tick.
    for (auto& flag : p.uiUpdateFlags)
        EXPECT_FALSE (flag.load());
}

TEST (QUOXAudioProcessorEditor, DestinationZeroNamesNoSlider)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    const auto& map = rig.processor->parameterIDByModDestination;
    // Makes sure the entry exists before it is dereferenced further down.
    ASSERT_NE (map.find (14), map.end());
    EXPECT_TRUE (editor.parameterIDsToRepaint (-1, -1).isEmpty());
    // Zero has to count as no destination just like -1, because a slot can hold 0 without a slider
    // to repaint.
    EXPECT_TRUE (editor.parameterIDsToRepaint (0, 0).isEmpty());
    EXPECT_EQ (editor.parameterIDsToRepaint (14, 0), juce::StringArray (map.find (14)->second));
    // Either slot may carry the destination, and the 0 beside it adds no second entry.
    EXPECT_EQ (editor.parameterIDsToRepaint (0, 14).size(), 1);
}

TEST (QUOXAudioProcessorEditor, ControllerMovesAnEditorSliderOnTheMessageThread)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    // Declared after the rig and taken out of the frame at the end, so the frame does not keep
    // pointers to sliders that have gone.
    QUOXSlider a ("c_testSliderA"), b ("c_testSliderB");
    a.setRange (-10.0, 30.0);
    b.setRange (0.0, 1.0);
    // addChildComponent leaves the sliders hidden, so the test also shows that a controller
    // reaches a slider that is not visible.
    rig.frame().addChildComponent (a);
    rig.frame().addChildComponent (b);
    // kControlTarget in the parameter index says that the entry is aimed at a component by its ID
    // and not at a plugin parameter.
    auto mapTo = [&] (int controller, const juce::String& id) {
        MidiCCMapping entry;
        entry.parameterIndex = MidiCCMapping::kControlTarget;
        entry.componentID = id;
        rig.processor->midiCCMap.setEntry (controller, entry);
    };
    // The ID differs from the slider's in letter case alone, so the lookup must ignore case for
    // slider a to move at all.
    mapTo (20, "C_TESTSLIDERA");
    mapTo (21, "c_testSliderB");

    // The value is limited to 0 to 1 and then spread over the slider's range of -10 to 30. So 0.5
    // gives -10 + 0.5 * 40 = 10, 1.5 counts as 1 and gives 30, and -0.2 counts as 0 and gives -10.
    struct Case
    {
        float value;
        double expected;
    } cases[] = { { 1.5f, 30.0 }, { -0.2f, -10.0 }, { 0.5f, 10.0 }, { 0.0f, -10.0 } };
    for (const auto& c : cases)
    {
        rig.processor->midiCCMap.postPendingControl (20, c.value);
        editor.serviceSliderTimer();
        EXPECT_NEAR (a.getValue(), c.expected, 1.0e-4) << c.value;
    }

    // Two controllers within one period: only the later record is applied, to its own target.
    a.setValue (0.0);
    // Applied, this record would move a to 30. Finding a still at 0 afterwards shows that the
    // second post replaced it and that its value did not land on the wrong slider.
    rig.processor->midiCCMap.postPendingControl (20, 1.0f);
    rig.processor->midiCCMap.postPendingControl (21, 0.25f);
    editor.serviceSliderTimer();
    EXPECT_NEAR (b.getValue(), 0.25, 1.0e-6);
    EXPECT_NEAR (a.getValue(), 0.0, 1.0e-6);
    rig.frame().removeChildComponent (&a);
    rig.frame().removeChildComponent (&b);
}

TEST (QUOXAudioProcessorEditor, TimersRunOnlyWhileShowing)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    // Opening the editor is not enough to start the timers. They start once it is both on the
    // desktop and visible, and hiding it stops the status timer again.
    EXPECT_FALSE (editor.isTimerRunning (QUOXAudioProcessorEditor::kStatusTimer));
    EXPECT_FALSE (editor.isTimerRunning (QUOXAudioProcessorEditor::kSliderTimer));
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    EXPECT_TRUE (editor.isTimerRunning (QUOXAudioProcessorEditor::kStatusTimer));
    EXPECT_TRUE (editor.isTimerRunning (QUOXAudioProcessorEditor::kSliderTimer));
    editor.setVisible (false);
    EXPECT_FALSE (editor.isTimerRunning (QUOXAudioProcessorEditor::kStatusTimer));
    editor.removeFromDesktop();
}

TEST (QUOXAudioProcessorEditor, AHiddenEditorRunsNothingButTheSlowedParameterPoll)
{
    // A host keeps a closed editor (and this processor a cached one): it must not wake the
    // machine for displays nobody sees, on any page.
    QUOXShellRig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    auto& editor = rig.openEditor();
    // Refers to the same clock object that the rest of the module shares, so the count covers the
    // editor's own displays.
    juce::SharedResourcePointer<QUOXFrameClock> clock;
    auto& tabs = *rig.frame().tabbedComponent;
    for (int tab = 0; tab < tabs.getNumTabs(); ++tab)
    {
        tabs.setCurrentTabIndex (tab, true);
        // Gives each page time to start something after the switch. The one entry still running is
        // the parameter poll.
        QUOXGuiTest::pump (100);
        EXPECT_EQ (clock->getNumRunning(), 1) << "hidden, tab " << tab;
    }
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return clock->getNumRunning() > 5; })) << "on screen the displays refresh";
    editor.setVisible (false);
    // Waits for exactly 1, so hiding has to stop the displays and yet keep the poll alive.
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return clock->getNumRunning() == 1; })) << "hidden again";
    editor.removeFromDesktop();
}

TEST (QUOXAudioProcessorEditor, OnlyAShownEditorArmsTheNextCachedEditor)
{
    for (const bool painted : { false, true })
    {
        QUOXShellRig rig;
        auto& editor = rig.openEditor();
        // The flag must be down beforehand, or its state after the editor's deletion would prove
        // nothing.
        ASSERT_FALSE (rig.processor->cachedEditorScheduled.load());
        // A snapshot runs the paint code without a window, which is enough to set hasPaintedOnce.
        if (painted)
            editor.createComponentSnapshot (editor.getLocalBounds());
        EXPECT_EQ (rig.frame().hasPaintedOnce, painted);
        // Deleting the editor is the step that schedules the next cached one, and it does so just
        // when this one has been painted.
        rig.editor.reset();
        EXPECT_EQ (rig.processor->cachedEditorScheduled.load(), painted) << "painted " << painted;
    }
}

TEST (QUOXAudioProcessorEditor, TheStandaloneWindowStaysInsideTheScreenAtEveryZoom)
{
    // JUCE takes the wrapper type from this setting while a processor is constructed, so it has to
    // be set before the rig. It is put back right after, so that processors built later do not
    // count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    QUOXShellRig rig;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (rig.processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    auto& editor = rig.openEditor();
    // The standalone program's window: its own title bar above the editor.
    juce::DocumentWindow window ("Quillmoth2", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (26);
    // The window does not own the editor, which belongs to the rig. The true makes the window take
    // its size from the editor.
    window.setContentNonOwned (&editor, true);
    // A top of -14 places part of the 26 pixel title bar above the desktop's origin, so the window
    // has to be moved as well as kept small enough.
    window.setTopLeftPosition (20, -14);
    window.addToDesktop();
    window.setVisible (true);
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->userArea;

    struct Case
    {
        int menuId;
        const char* name;
    } cases[] = { { 10, "200 %" }, { 6, "100 %" }, { 8, "150 %" } };
    for (const auto& c : cases)
    {
        // At 200 % the editor would be 2840 x 1640, or 1666 high with the title bar. On a smaller
        // screen it has to end up below the chosen zoom, and at the same ratio.
        rig.frame().applySizeMenuChoice (c.menuId);
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return area.contains (window.getScreenBounds()); }, 60000))
            << c.name << ": window " << window.getScreenBounds().toString() << " on " << area.toString();
        EXPECT_LE (editor.getHeight() + window.getTitleBarHeight(), area.getHeight()) << c.name;
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1420.0 / 820.0, 0.01) << c.name << ": the shape stays";
    }
    // Detaches the editor while both still exist, as the window is destroyed before the rig that
    // owns the editor.
    window.clearContentComponent();
    window.removeFromDesktop();
}

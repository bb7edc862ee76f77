/*
 * Drives the path between the settings file, the processor and its skins in both directions. A
 * test writes the file first and then constructs the processor, which reads it and hands font
 * scales to all skins and the sort order to the selected one. Changes made on a worker thread are
 * posted instead, and take effect when the test, acting as the message thread, empties the queue.
 */
#include "processor/QUOXSettingsFile.h"
#include "tests/QUOXMessageLoopStep.h"

#include "QUOXLookAndFeelTestSupport.h"

#include <thread>

using namespace QUOXLookAndFeelTest;

namespace
{
    // Returns void because ASSERT_TRUE needs that. A failed write ends this helper but not the
    // calling test, which then goes on and reports its own mismatches.
    void writeSettings (const juce::File& folder, const juce::String& attributes)
    {
        const auto file = QUOXSettingsFile::getSettingsFile (folder);
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUOXQuillmothSettingsV1.000>\n"
                                           "<Settings " + attributes + "/>\n</QUOXQuillmothSettingsV1.000>\n"));
    }

    // The scales before any font size is applied, in skin order; the tests multiply them by the
    // expected factor.
    const float kBaseScales[kNumSkins] = { 0.95f, 0.85f, 0.9f, 0.85f };

    void dispatchPendingMessages()
    {
        // With true the call returns at once when nothing is waiting, so the loop ends as soon as
        // the queue is empty.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
}

TEST (QUOXSkinSettings, TheSettingsFileSetsFontScalesAndTheCurrentSkinsSort)
{
    QUOXScopedDataFolder folder;
    // The sort attributes reach the skin that the earlier "Skin" attribute selected.
    writeSettings (folder.get(), "Skin=\"1\" UIFontSize=\"1\" PresetBrowserSortColumn=\"3\" PresetBrowserSortForward=\"\"");
    // Has to come after the file is written, since the constructor is what reads it.
    QUOXAudioProcessor processor;

    EXPECT_EQ (processor.skinIndex, 1);
    for (int s = 0; s < kNumSkins; ++s)
    {
        EXPECT_FLOAT_EQ (processor.lookAndFeels[s]->baseFontScale, kBaseScales[s]);
        // Font size 1 multiplies by 1.2 in every skin, selected or not: 0.95 becomes 1.14 and 0.85
        // becomes 1.02.
        EXPECT_FLOAT_EQ (processor.lookAndFeels[s]->fontScale, kBaseScales[s] * 1.2f) << s;
        EXPECT_EQ (processor.lookAndFeels[s]->presetBrowserSortColumn, s == 1 ? 3 : -1) << s;
        // An empty attribute reads as false and reaches skin 1; the others stay at true. Writing
        // true gives "X", as checked below.
        EXPECT_EQ (processor.lookAndFeels[s]->presetBrowserSortForward, s != 1) << s;
    }

    // The writer stores the fields of the skin that is current then.
    processor.skinIndex = 2;
    processor.lookAndFeels[2]->presetBrowserSortColumn = 5;
    processor.lookAndFeels[2]->presetBrowserSortForward = true;
    ASSERT_TRUE (processor.writeSettingsToFile());
    const auto xml = juce::parseXML (QUOXSettingsFile::getSettingsFile (folder.get()));
    ASSERT_NE (xml, nullptr);
    const auto* settings = xml->getChildByName ("Settings");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getIntAttribute ("Skin"), 2);
    EXPECT_EQ (settings->getIntAttribute ("PresetBrowserSortColumn"), 5);
    EXPECT_EQ (settings->getStringAttribute ("PresetBrowserSortForward"), "X");

    // Reading the file back keeps what every other skin holds.
    processor.lookAndFeels[0]->presetBrowserSortColumn = 7;
    // The file now names skin 2, so its sort column 5 goes there and the unsaved 7 in skin 0
    // survives.
    ASSERT_TRUE (processor.readSettingsFromFile());
    EXPECT_EQ (processor.lookAndFeels[0]->presetBrowserSortColumn, 7);
    EXPECT_EQ (processor.lookAndFeels[2]->presetBrowserSortColumn, 5);
}

TEST (QUOXSkinSettings, FontSizesAndOutOfRangeSkins)
{
    // Indexes outside the list are clamped, 9 to 3 and -4 to 0, and a missing one gives 3. Size 2
    // means 0.8; the sizes 0, 17 and "abc" leave the base scale as it is.
    struct Case { const char* attributes; int skin; float factor; };
    const Case cases[] = {
        { "Skin=\"0\" UIFontSize=\"2\"", 0, 0.8f },
        { "Skin=\"9\" UIFontSize=\"0\"", 3, 1.0f },
        { "Skin=\"-4\" UIFontSize=\"17\"", 0, 1.0f },
        { "UIFontSize=\"abc\"", 3, 1.0f },
    };
    for (const auto& c : cases)
    {
        QUOXScopedDataFolder folder;
        writeSettings (folder.get(), c.attributes);
        QUOXAudioProcessor processor;
        EXPECT_EQ (processor.skinIndex, c.skin) << c.attributes;
        EXPECT_EQ (&processor.getCurrentLookAndFeel(), processor.lookAndFeels[c.skin]);
        for (int s = 0; s < kNumSkins; ++s)
            EXPECT_FLOAT_EQ (processor.lookAndFeels[s]->fontScale, kBaseScales[s] * c.factor) << c.attributes;
    }
}

TEST (QUOXSkinSettings, ChangesFromAnotherThreadReachTheSkinsOnTheMessageThread)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    const float before = processor.lookAndFeels[0]->fontScale;

    std::thread worker ([&processor] {
        processor.applyFontSizeToSkins (1);
        processor.applyPresetBrowserSortToSkin (3, 4, false);
    });
    // After the join the worker's calls have returned, yet this thread has dispatched nothing, so
    // the checks that follow see the state before the change.
    worker.join();
    // Nothing changed under the editor's feet...
    EXPECT_FLOAT_EQ (processor.lookAndFeels[0]->fontScale, before);
    EXPECT_EQ (processor.lookAndFeels[3]->presetBrowserSortColumn, -1);

    // ...until the message thread runs the posted change.
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.lookAndFeels[0]->fontScale, 0.95f * 1.2f);
    EXPECT_EQ (processor.lookAndFeels[3]->presetBrowserSortColumn, 4);
    EXPECT_FALSE (processor.lookAndFeels[3]->presetBrowserSortForward);
}

TEST (QUOXSkinSettings, APostedChangeOutlivingItsProcessorDoesNothing)
{
    {
        ProcessorFixture fixture;
        // The lambda refers to the fixture, so the thread is joined inside this scope; the
        // processor then dies with the call still queued.
        std::thread worker ([&fixture] { fixture.processor->applyFontSizeToSkins (2); });
        worker.join();
    }
    // The processor and its skins are gone; the posted call must not touch them.
    dispatchPendingMessages();
    // There is no value left to compare. The test passes by getting through the dispatch without a
    // crash.
    SUCCEED();
}

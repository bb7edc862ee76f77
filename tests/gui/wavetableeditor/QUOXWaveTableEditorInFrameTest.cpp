/*
 * Runs the wavetable editor page inside the whole shell frame, to cover what passes between the
 * page, the oscillator panels, the header bar, the tabs and a patch load. A rig opens the editor,
 * small helpers fetch the page, a panel's display or a bank switch, and the tests then click
 * controls or send mouse events. Button clicks and patch loads take effect later, so the tests
 * pump messages until the state has arrived. Two tests also write one PNG per skin into a folder
 * beside the test executable; those pictures are for viewing and nothing compares them.
 */
#include "../shell/QUOXShellTestSupport.h"
#include "../wavetableviews/WaveTableViewTestSupport.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/panels/QUOXGeneratorsComponent.h"
#include "gui/panels/QUOXOscillatorComponent.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"

#include <gtest/gtest.h>

namespace
{
QUOXWaveTableEditorComponent& pageOf (QUOXQuillmothComponent& frame)
{
    auto* page = dynamic_cast<QUOXWaveTableEditorComponent*> (frame.getPage (QUOXQuillmothComponent::tabWTEditor));
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and would not compile
    // in a function that returns a reference.
    EXPECT_NE (page, nullptr);
    return *page;
}
} // namespace

TEST (QUOXWaveTableEditorInFrame, MaximizeButtonTogglesTheFramesConcertinas)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    auto& page = pageOf (frame);
    auto& maximize = *page.getHeader()->c_iconMaximize;
    maximize.triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the layout can have
    // changed.
    rig.pump (20);
    // The first click takes the inner panel to mode 2 and the outer one to 0; the second click
    // brings both to 1.
    EXPECT_EQ (frame.innerConcertinaPanel->layoutMode, 2);
    EXPECT_EQ (frame.concertinaPanel->layoutMode, 0);
    maximize.triggerClick();
    rig.pump (20);
    EXPECT_EQ (frame.innerConcertinaPanel->layoutMode, 1);
    EXPECT_EQ (frame.concertinaPanel->layoutMode, 1);
}

TEST (QUOXWaveTableEditorInFrame, HeaderBarButtonsEndARecording)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    auto& page = pageOf (frame);
    page.startSingleCycleRecording();
    ASSERT_TRUE (page.isRecording());
    // No button is passed, so ending the recording cannot depend on which header button was
    // pressed.
    frame.headerComponent->buttonClicked (nullptr);
    EXPECT_FALSE (page.isRecording());
    // The page and the bank each keep a recording state, and both have to be cleared.
    EXPECT_FALSE (rig.processor->getOscillatorBank (0).recordingSingleCycle.load());
}

namespace
{
// Maps bank 0 to 3 to the panels of oscillators A to D. The index is not checked, so callers must
// stay in that range.
QUOXOscilloscope& panelDisplay (QUOXQuillmothComponent& frame, int bank)
{
    auto* generators = dynamic_cast<QUOXGeneratorsComponent*> (frame.generatorsComponent.get());
    EXPECT_NE (generators, nullptr);
    QUOXOscillatorComponent* panels[] = { generators->oscillatorAComponent.get(), generators->oscillatorBComponent.get(),
                                          generators->oscillatorCComponent.get(), generators->oscillatorDComponent.get() };
    return *panels[bank]->c_audioOscilloscope;
}

juce::Button& bankSwitch (QUOXWaveTableEditorComponent& page, int bank)
{
    auto& h = *page.getHeader();
    juce::Button* switches[] = { h.c_oscA.get(), h.c_oscB.get(), h.c_oscC.get(), h.c_oscD.get() };
    return *switches[bank];
}

// The colour of the display's border, read in the middle of its top edge.
juce::Colour borderOf (QUOXOscilloscope& display)
{
    // The pixel is read from the display's own image, not from the screen, so the image has to be
    // drawn anew first.
    display.updateContent (true);
    EXPECT_TRUE (display.frameImage.isValid());
    return display.frameImage.getPixelAt (display.frameImage.getWidth() / 2, 0);
}
} // namespace

TEST (QUOXWaveTableEditorInFrame, ClickOnAPanelDisplaySelectsItsBankInTheToolbar)
{
    QUOXShellRig rig;
    rig.openEditorOnDesktop (1420, 820);
    auto& frame = rig.frame();
    auto& page = pageOf (frame);
    struct Case
    {
        int bank;
        juce::ModifierKeys mods;
    };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Each case picks a bank other than the one before it, so the selection has to move every
    // time. Bank 0 comes last, when bank 3 is selected.
    const Case cases[] = { { 1, juce::ModifierKeys::leftButtonModifier }, { 2, right }, { 3, juce::ModifierKeys::leftButtonModifier },
                           { 0, right } };
    for (const auto& c : cases)
    {
        auto& display = panelDisplay (frame, c.bank);
        // Read before the click, because a right click flips this very value.
        const bool perspective = rig.processor->togglePerspectiveDisplay[(size_t) c.bank];
        wtviews::click (display, { 20.0f, 20.0f }, c.mods);
        EXPECT_TRUE (bankSwitch (page, c.bank).getToggleState()) << c.bank;
        EXPECT_EQ (page.editedBank.load(), c.bank);
        // The four switches must act as one group: besides the clicked bank being on, the other
        // three have to be off.
        for (int other = 0; other < 4; ++other)
        {
            if (other != c.bank)
            {
                EXPECT_FALSE (bankSwitch (page, other).getToggleState()) << c.bank << " " << other;
            }
        }
        // A right click also turns that bank's perspective over; a left one leaves it.
        EXPECT_EQ (rig.processor->togglePerspectiveDisplay[(size_t) c.bank], c.mods.isPopupMenu() ? ! perspective : perspective);
    }
}

TEST (QUOXWaveTableEditorInFrame, TheEditedBanksPanelDisplayHasTheFullBorderColour)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditorOnDesktop (1420, 820);
    auto& frame = rig.frame();
    auto& page = pageOf (frame);
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("panel-shots");
    outFolder.createDirectory();
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.setSkin (skin);
        // Looked up after the skin change, since each skin brings its own colours.
        const auto full = rig.processor->getCurrentLookAndFeel().findThemeColour (67);
        // Ending on bank 0 makes the next skin begin with a real change to bank 2.
        for (const int edited : { 2, 0 })
        {
            bankSwitch (page, edited).triggerClick();
            // The click is only posted, so the borders may be read only after the page has taken
            // over the new bank.
            ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return page.editedBank.load() == edited; }, 60000));
            for (int bank = 0; bank < 4; ++bank)
            {
                auto& display = panelDisplay (frame, bank);
                // Drawn as not hovered, so the place of the real mouse pointer has no say in the
                // border colour.
                display.mouseOver = false;
                const auto border = borderOf (display);
                // Others: each channel halved, truncated (one step of tolerance for the edge blend).
                const float factor = bank == edited ? 1.0f : 0.5f;
                // For example, a red of 201 on a bank that is not edited gives 100.5, truncated to
                // 100, and 99 to 101 pass. On the edited bank 200 to 202 pass.
                EXPECT_NEAR (border.getRed(), (int) (full.getRed() * factor), 1) << skin << " " << edited << " " << bank;
                EXPECT_NEAR (border.getGreen(), (int) (full.getGreen() * factor), 1) << skin << " " << edited << " " << bank;
                EXPECT_NEAR (border.getBlue(), (int) (full.getBlue() * factor), 1) << skin << " " << edited << " " << bank;
            }
            if (edited == 2)
            {
                // The oscillator column with OSC C edited, to look at.
                auto& column = *frame.generatorsComponent;
                column.repaint();
                const auto shot = column.createComponentSnapshot (column.getLocalBounds(), true, 1.0f);
                juce::FileOutputStream out (outFolder.getChildFile ("skin" + juce::String (skin) + ".png"));
                // The stream opens an existing picture at its end, so it goes back to the start
                // and cuts off the old content; otherwise a second run would append.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (shot, out);
            }
        }
    }
}

TEST (QUOXWaveTableEditorInFrame, DoubleClickOnAPanelDisplayOpensTheEditorTab)
{
    QUOXShellRig rig;
    rig.openEditorOnDesktop (1420, 820);
    auto& frame = rig.frame();
    // Starts from another tab, because the switch to the editor could not be seen if its tab were
    // already in front.
    frame.tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter, true);
    ASSERT_EQ (frame.tabbedComponent->getCurrentTabIndex(), (int) QUOXQuillmothComponent::tabFilter);
    auto& display = panelDisplay (frame, 2);
    const juce::Point<float> at { 30.0f, 20.0f };
    // A real double click reaches a component as a plain click followed by the double-click event,
    // so both are sent in that order.
    wtviews::click (display, at);
    display.mouseDoubleClick (wtviews::mouseEvent (display, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (frame.tabbedComponent->getCurrentTabIndex(), (int) QUOXQuillmothComponent::tabWTEditor);
    EXPECT_EQ (pageOf (frame).editedBank.load(), 2);
}

TEST (QUOXWaveTableEditorInFrame, APatchLoadResetsTheToolbar)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& page = pageOf (rig.frame());
    auto& h = *page.getHeader();
    editor.serviceStatusTimer(); // the construction's own refresh
    EXPECT_EQ (h.c_genMax->getValue(), 100.0) << "the editor opens as after a patch load";
    // The user turns both maximum knobs down and switches solo and snap on.
    h.c_genMax->setValue (0.0, juce::sendNotificationSync);
    // The synchronous notification runs the slider's listeners before the call returns, whereas
    // the two button clicks below are only posted.
    h.c_applyMax->setValue (12.0, juce::sendNotificationSync);
    h.c_snap->triggerClick();
    h.c_soloSelection->triggerClick();
    // Snap is kept by the page and solo by the bank. Both must really be on before the load, or
    // finding them off afterwards would prove nothing.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil (
        [&] { return page.snapToZeroCrossings.load() && rig.processor->getOscillatorBank (0).soloSelection.load(); }, 60000));

    // Cleared first, so that the wait below ends on this load and not on a flag left from an
    // earlier one.
    rig.processor->presetChanged = false;
    rig.processor->setCurrentProgram (0); // Init
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return rig.processor->presetChanged.load(); }, 60000));
    // The editor refreshes its controls from this timer method; calling it by hand avoids waiting
    // for the timer to fire.
    editor.serviceStatusTimer();

    EXPECT_EQ (h.c_genMax->getValue(), 100.0);
    EXPECT_EQ (h.c_applyMax->getValue(), 100.0);
    EXPECT_FALSE (h.c_snap->getToggleState());
    EXPECT_FALSE (h.c_soloSelection->getToggleState());
    // The buttons could be redrawn without the state behind them changing, so the flags on the
    // page and the bank are checked too.
    EXPECT_FALSE (page.snapToZeroCrossings.load());
    EXPECT_FALSE (rig.processor->getOscillatorBank (0).soloSelection.load());
    EXPECT_EQ (rig.processor->getOscillatorBank (0).getCurrentWaveTable()->selectedWTPos.load(), 0);

    // The toolbar after the load in each skin, to look at.
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("toolbar-after-load");
    outFolder.createDirectory();
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.setSkin (skin);
        const auto shot = h.createComponentSnapshot (h.getLocalBounds(), true, 1.0f);
        juce::FileOutputStream out (outFolder.getChildFile ("skin" + juce::String (skin) + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}

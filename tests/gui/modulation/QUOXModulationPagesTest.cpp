/*
 * Checks the pages and panes around the modulation editors: which control is bound to which
 * parameter, where children are placed, and how knobs, switches and template boxes act on the
 * pattern records. Controls are changed with synchronous notifications, so the record can be
 * inspected on the next line. Changes made to a record from outside reach a pane through the
 * handover to the audio record followed by a timer callback. The page tests cover which editors
 * run their timers as tabs and pages are shown, and the tab strip tests cover wheel turns and drag
 * tiles.
 */
#include "engine/modulation/CQUOXMSEGData.h"
#include "gui/modulation/QUOXARPEditorPane.h"
#include "gui/modulation/QUOXArpComponent.h"
#include "gui/modulation/QUOXLFOEditorPane.h"
#include "gui/modulation/QUOXLFOMsegComponent.h"
#include "gui/modulation/QUOXMSEGEditorPane.h"
#include "gui/modulation/QUOXStepSeqEditorPane.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"
#include "QUOXModulationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A loaded pattern: seven steps under its own name.
void loadSevenStepPattern (CQUOXMSEGData& data)
{
    // The fields are written directly, so the count must match the number of heights and the
    // pattern has to be rebuilt at the end, all under one lock.
    const juce::ScopedLock lock (data.editLock);
    data.patternName = "Loaded seven";
    data.stepBars.assign ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f });
    data.numSteps = 7;
    data.invert = true;
    data.updateStepSeqPattern (10.0f, 50.0f);
}
} // namespace

TEST (QUOXStepSeqEditorPane, ALoadedPatternKeepsItsNameAndStepCount)
{
    QUOXAudioProcessor p;
    // The pattern is loaded before the pane is built. Its constructor has to take name, count and
    // invert from the record and must not write defaults into it.
    auto& edited = p.engine.m_settingsObject.m_StepSeqData_changed[0];
    auto& audio = p.engine.m_settingsObject.m_StepSeqData[0];
    loadSevenStepPattern (edited);
    QUOXStepSeqEditorPane pane (nullptr, &p, &edited, &audio, "STEPSEQ1");
    EXPECT_EQ (edited.patternName, "Loaded seven");
    EXPECT_EQ (edited.numSteps, 7);
    EXPECT_EQ ((int) pane.getNumStepsKnob().getValue(), 7);
    EXPECT_TRUE (pane.getInvertSwitch().getToggleState());
    EXPECT_EQ (pane.getGlideKnob().getComponentID(), "m_fGlide_STEPSEQ1");

    // Nudging STEPS up adds a step and keeps the seven heights.
    pane.getNumStepsKnob().setValue (8.0, juce::sendNotificationSync);
    // The notification is synchronous, so the record has already changed. The added eighth step
    // starts at full height, 1.0.
    EXPECT_EQ (edited.numSteps, 8);
    EXPECT_FLOAT_EQ (edited.stepBars[6], 0.7f);
    EXPECT_FLOAT_EQ (edited.stepBars[7], 1.0f);

    // A pattern loaded while the pane stands is shown once it is played.
    {
        const juce::ScopedLock lock (edited.editLock);
        edited.setStepSeqNumSteps (12, edited.glide, edited.gate);
    }
    // The pane does not watch the edited record directly. The pattern must first reach the audio
    // record, and the timer callback then brings the knob up to 12.
    p.takeOverHandOversWhenIdle();
    pane.getStepSeqEditor().timerCallback();
    EXPECT_EQ ((int) pane.getNumStepsKnob().getValue(), 12);
}

TEST (QUOXStepSeqEditorPane, TemplatesAndLayout)
{
    QUOXAudioProcessor p;
    auto& edited = p.engine.m_settingsObject.m_StepSeqData_changed[1];
    QUOXStepSeqEditorPane pane (nullptr, &p, &edited, &p.engine.m_settingsObject.m_StepSeqData[1], "STEPSEQ2");
    EXPECT_EQ (pane.getStepSeqEditor().getBounds(), juce::Rectangle<int> (0, 53, 800, 234));
    // Twice the default 800 x 287 doubles each edge: the editor's top goes from 53 to 106 and its
    // height from 234 to 468.
    pane.setSize (1600, 574);
    EXPECT_EQ (pane.getStepSeqEditor().getBounds(), juce::Rectangle<int> (0, 106, 1600, 468));

    pane.getPatternBox().setSelectedId (2, juce::sendNotificationSync); // "Sidechain"
    EXPECT_EQ (edited.numSteps, 1);
    EXPECT_TRUE (edited.invert);
    EXPECT_EQ (edited.patternName, "Sidechain");
    // A template has to move the controls as well as the record. A knob left at its old count
    // would write that count back when next touched.
    EXPECT_EQ ((int) pane.getNumStepsKnob().getValue(), 1);
    EXPECT_NEAR (pane.getGlideKnob().getValue(), 20.0, 0.01);
    EXPECT_NEAR (pane.getGateKnob().getValue(), 45.0, 0.01);
    pane.getPatternBox().setSelectedId (3, juce::sendNotificationSync); // "Stairs"
    ASSERT_EQ (edited.numSteps, 8);
    // Eight rising steps start at 1/8 = 0.125.
    EXPECT_FLOAT_EQ (edited.stepBars[0], 0.125f);
    // Sidechain had switched invert on, so a template must set the flag either way and not just
    // turn it on.
    EXPECT_FALSE (edited.invert);
    pane.getInvertSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (edited.invert);
}

TEST (QUOXModulationPages, OnlyTheShownEditorsRunTheirTimers)
{
    QUOXAudioProcessor p;
    QUOXLFOMsegComponent lfoMseg (nullptr, &p);
    lfoMseg.setSize (900, 700);
    // Reaches the editor inside a tab. The cast is not checked, so each MSEG tab has to hold a
    // QUOXMSEGEditorPane, and the LFO tabs their own kind of pane.
    const auto msegTimer = [&] (int i) {
        return dynamic_cast<QUOXMSEGEditorPane*> (lfoMseg.getMSEGTabs().getTabContentComponent (i))->getMSEGEditor().isTimerRunning();
    };
    const auto lfoTimer = [&] (int i) {
        return dynamic_cast<QUOXLFOEditorPane*> (lfoMseg.getLFOTabs().getTabContentComponent (i))->getLFOEditor().isTimerRunning();
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (msegTimer (i) || lfoTimer (i)) << i; // hidden: nothing ticks
    lfoMseg.tabShown();
    EXPECT_TRUE (msegTimer (0));
    EXPECT_TRUE (lfoTimer (0));
    // Changing tabs on a shown page hands the timer over: the editor left behind stops and the new
    // one starts.
    lfoMseg.getMSEGTabs().setCurrentTabIndex (3);
    EXPECT_FALSE (msegTimer (0));
    EXPECT_TRUE (msegTimer (3));
    lfoMseg.stopDisplayTimers();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (msegTimer (i) || lfoTimer (i)) << i;
    // The page must remember that it is hidden, because the tab change itself looks the same as on
    // a shown page.
    lfoMseg.getLFOTabs().setCurrentTabIndex (2); // a tab change on a hidden page starts nothing
    EXPECT_FALSE (lfoTimer (2));

    QUOXArpComponent arp (nullptr, &p);
    arp.setSize (900, 700);
    EXPECT_FALSE (arp.getARPEditor().isTimerRunning());
    arp.tabShown();
    EXPECT_TRUE (arp.getARPEditor().isTimerRunning());
    // A step sequencer pane shares the page with the arpeggiator, so tabShown has to start both
    // editors and stopDisplayTimers has to stop both.
    auto* pane = dynamic_cast<QUOXStepSeqEditorPane*> (arp.getStepSeqTabs().getTabContentComponent (0));
    ASSERT_NE (pane, nullptr);
    EXPECT_TRUE (pane->getStepSeqEditor().isTimerRunning());
    arp.stopDisplayTimers();
    EXPECT_FALSE (arp.getARPEditor().isTimerRunning());
    EXPECT_FALSE (pane->getStepSeqEditor().isTimerRunning());
    EXPECT_EQ (arp.getStepSeqTabs().getTabNames(), juce::StringArray ({ "STEPSEQ1", "STEPSEQ2", "STEPSEQ3" }));
    EXPECT_EQ (lfoMseg.getMSEGTabs().getTabNames()[4], "MSEG5");
}

TEST (QUOXModulationPages, ScreenshotsPerSkin)
{
    QUOXAudioProcessor p;
    p.pluginWidth = p.pluginDefaultWidth;
    p.pluginHeight = p.pluginDefaultHeight;
    loadSevenStepPattern (p.engine.m_settingsObject.m_StepSeqData_changed[0]);
    // Carries the seven steps into the audio record before the pages are built, so that both
    // records agree on the pattern.
    p.takeOverHandOversWhenIdle();
    QUOXLFOMsegComponent lfoMseg (nullptr, &p);
    QUOXArpComponent arp (nullptr, &p);
    for (auto* page : std::initializer_list<juce::Component*> { &lfoMseg, &arp })
    {
        page->setSize (884, 640);
        // The pages go on the desktop so that they count as showing.
        page->addToDesktop (0);
        page->setVisible (true);
    }
    for (int skin = 0; skin < p.lookAndFeels.size(); ++skin)
    {
        p.skinIndex = skin;
        for (auto* page : std::initializer_list<juce::Component*> { &lfoMseg, &arp })
        {
            // The skin index is already changed here, so whatever a page works out from it when
            // told of the change matches the look and feel set next.
            page->sendLookAndFeelChange();
            page->setLookAndFeel (p.lookAndFeels[skin]);
        }
        lfoMseg.tabShown();
        arp.tabShown();
        // Runs the message loop for a while, so that timers and pending repaints finish before the
        // snapshot.
        QUOXGuiTest::pump (150);
        QUOXModulationTest::writeScreenshot (lfoMseg.createComponentSnapshot (lfoMseg.getLocalBounds()), "lfo-mseg-page-skin" + juce::String (skin));
        QUOXModulationTest::writeScreenshot (arp.createComponentSnapshot (arp.getLocalBounds()), "arp-page-skin" + juce::String (skin));
        // Detaches the pages from the skin's look and feel, which belongs to the processor, before
        // the next skin or the end of the test.
        for (auto* page : std::initializer_list<juce::Component*> { &lfoMseg, &arp })
            page->setLookAndFeel (nullptr);
    }
    lfoMseg.stopDisplayTimers();
    arp.stopDisplayTimers();
}

TEST (QUOXMSEGEditorPane, TemplatesSyncAndBindings)
{
    QUOXAudioProcessor p;
    auto& edited = p.engine.m_settingsObject.m_MSEGData_changed[2];
    auto& audio = p.engine.m_settingsObject.m_MSEGData[2];
    QUOXMSEGEditorPane pane (nullptr, &p, &edited, &audio, "MSEG3", 2);
    EXPECT_EQ (pane.getMSEGEditor().getBounds(), juce::Rectangle<int> (0, 53, 800, 234));
    EXPECT_EQ (pane.getAttackTimeKnob().getComponentID(), "m_fAttackTime_MSEG3");

    pane.getTemplateBox().setSelectedId (6, juce::sendNotificationSync); // "Stairs"
    ASSERT_EQ (edited.controlPoints.size(), 9u);
    // Loop start on the first point and sustain on the last make the whole staircase the loop.
    EXPECT_TRUE (edited.controlPoints.front().isLoopStart);
    EXPECT_TRUE (edited.controlPoints.back().isSustain);
    EXPECT_EQ (edited.patternName, "Stairs");
    // Until this call the template exists in the edited record alone. Afterwards the audio record
    // has the same nine points.
    EXPECT_TRUE (p.takeOverHandOversWhenIdle());
    ASSERT_EQ (audio.controlPoints.size(), 9u);
    EXPECT_DOUBLE_EQ (audio.controlPoints[3].yVal, 0.5);

    pane.getTemplateBox().setSelectedId (3, juce::sendNotificationSync); // "AHDSR"
    EXPECT_EQ (edited.controlPoints.size(), 6u);
    // An unknown name leaves the record as it was, with the six points of the AHDSR shape.
    pane.loadTemplate ("no such shape");
    EXPECT_EQ (edited.controlPoints.size(), 6u);

    pane.getSyncSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (pane.getAttackTimeKnob().isVisible());
    EXPECT_TRUE (pane.getAttackStepsKnob().isVisible());
    // The time knob and the steps knob share one place, so exactly one of them may be visible at a
    // time, depending on the sync switch.
    EXPECT_EQ (pane.getAttackStepsKnob().getBounds(), pane.getAttackTimeKnob().getBounds());
    pane.getSyncSwitch().setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (pane.getAttackTimeKnob().isVisible());
}

TEST (QUOXARPEditorPane, StepsFollowThePatternAndBringHiddenStepsBack)
{
    QUOXAudioProcessor p;
    auto& edited = p.engine.m_settingsObject.m_ARPData_changed;
    {
        const juce::ScopedLock lock (edited.editLock);
        // Empties the record first, because a new one may already hold steps and addStep appends.
        // The 16 calls then give a count of 16.
        edited.steps.clear();
        edited.numSteps = 0;
        for (int i = 0; i < 16; ++i)
            edited.addStep (i % 3, 0, 100, 2);
    }
    QUOXARPEditorPane pane (nullptr, &p, &edited, &p.engine.m_settingsObject.m_ARPData);
    EXPECT_EQ ((int) pane.getNumStepsKnob().getValue(), 16); // the loaded count, not 4
    EXPECT_EQ (pane.getARPEditor().getBounds(), juce::Rectangle<int> (0, 53, 800, 234));
    EXPECT_EQ (pane.getNumStepsKnob().getBounds(), juce::Rectangle<int> (420, 8, 40, 40));
    EXPECT_EQ (pane.getSpeedKnob().getComponentID(), "m_fARPSpeed");

    // Lowering the count hides steps without erasing them. Step 14, added with 14 % 3 = 2 as its
    // first value, must be back when the count returns to 16.
    pane.getNumStepsKnob().setValue (4.0, juce::sendNotificationSync);
    EXPECT_EQ (edited.numSteps, 4);
    pane.getNumStepsKnob().setValue (16.0, juce::sendNotificationSync);
    EXPECT_EQ (edited.numSteps, 16);
    EXPECT_EQ (edited.steps[14].octave, 2); // came back unchanged
    // Beyond the 16 stored steps there is nothing to bring back, so new ones are filled with the
    // default that is compared below.
    pane.getNumStepsKnob().setValue (20.0, juce::sendNotificationSync);
    ASSERT_EQ (edited.numSteps, 20);
    EXPECT_EQ (edited.steps[19], (ArpStep { 0, 0, 127, 3 }));

    pane.getPatternBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (edited.patternName, "Octaves");
    EXPECT_EQ ((int) pane.getNumStepsKnob().getValue(), edited.numSteps);
}

TEST (QUOXLFOEditorPane, LayoutAndBindings)
{
    QUOXAudioProcessor p;
    QUOXLFOEditorPane pane (nullptr, &p, "LFO3");
    EXPECT_EQ (pane.getLFOEditor().getBounds(), juce::Rectangle<int> (0, 53, 800, 234));
    EXPECT_EQ (pane.findChild ("m_uLFOWave")->getBounds(), juce::Rectangle<int> (10, 23, 86, 14));
    EXPECT_EQ (pane.findChild ("m_fLFOFreq")->getBounds(), juce::Rectangle<int> (280, 8, 40, 40));
    EXPECT_EQ (pane.findChild ("m_uLFOTimeBeats")->getBounds(), juce::Rectangle<int> (748, 23, 40, 14));
    // Controls are looked up by the parameter's stem, while the component ID carries the name of
    // the LFO as a suffix. A wrong suffix would tie the control to another LFO.
    for (const char* stem : { "m_uLFOWave", "m_uLFOTimeBeats", "m_bLFOSynch", "m_bLFORetrigOnOff", "m_bLFOPerVoice", "m_uLFOPolarity",
                              "m_fLFORamp", "m_fLFOPhase", "m_fLFOFreq", "m_uLFOMSEG" })
        EXPECT_EQ (pane.findChild (stem)->getComponentID(), juce::String (stem) + "_LFO3");
}

TEST (QUOXModulationTabStrip, WheelThrottleComparesTheElapsedTime)
{
    struct Case
    {
        juce::int64 last, event;
        bool accepted;
    };
    // 20 ms apart across a second boundary is one flick; a whole second (or 2.52 s) later is a
    // new turn; a clock set back by less than 50 ms is still within the throttle.
    const Case cases[] = { { 100000, 100020, false }, { 100990, 101010, false }, { 100000, 101000, true }, { 100000, 102520, true },
                           { 100000, 100050, true },  { 100500, 100460, false }, { 100500, 100000, true } };
    for (const auto& c : cases)
    {
        auto last = c.last;
        // An event counts once it is at least 50 ms from the last accepted one, in either
        // direction. From 100000, 100020 is refused and 100050 is taken; from 100500, 100460 is
        // refused but 100000 is taken, so a clock set far back does not block the wheel.
        EXPECT_EQ (QUOXModulationTabStrip::acceptWheel (c.event, last), c.accepted) << c.last << " " << c.event;
        // A refused event leaves the stored time alone. If it moved the time on, steady scrolling
        // would keep renewing the pause and no turn would get through.
        EXPECT_EQ (last, c.accepted ? c.event : c.last);
    }
}

TEST (QUOXModulationTabStrip, WheelOverATabButtonTurnsThatStripOnly)
{
    QUOXAudioProcessor p;
    QUOXLFOMsegComponent page (nullptr, &p);
    page.setSize (900, 700);
    page.addToDesktop (0);
    page.setVisible (true);
    auto& mseg = page.getMSEGTabs();
    auto* button = mseg.getTabbedButtonBar().getTabButton (4);
    // Starts on the last of the five tabs, so that one turn also shows the wrap from the end to
    // the beginning.
    mseg.setCurrentTabIndex (4);
    juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };
    const auto centre = button->getLocalBounds().getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Half a second after the page's wheel clock started, however long the page took to build:
    // the clock is set while building, so the event is at least that far from it.
    const auto when = juce::Time (juce::Time::currentTimeMillis() + 500);
    const juce::MouseEvent e (source, centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button, when, centre, when, 1, false);
    button->mouseWheelMove (e, up);
    EXPECT_EQ (mseg.getCurrentTabIndex(), 0); // MSEG5 turns to MSEG1
    // The LFO strip is on the same page and must not react to a wheel event over an MSEG button.
    EXPECT_EQ (page.getLFOTabs().getCurrentTabIndex(), 0);
}

TEST (QUOXModulationTabStrip, TabButtonsCarryTheirSourcesDragTile)
{
    // The lookup ignores case, as "lfo3" shows, and gives an empty name to a tab that has no tile.
    // The whole number counts, so LFO12 must not be taken for LFO1.
    const std::pair<const char*, const char*> cases[] = { { "MSEG1", "c_dd_MSEG1Env" }, { "lfo3", "c_dd_LFO3" }, { "STEPSEQ2", "c_dd_StepSeq2" },
                                                          { "MSEG6", "" },              { "ARP", "" },         { "LFO12", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXModulationTabStrip::dragNameForTab (c.first), c.second) << c.first;
    QUOXAudioProcessor p;
    QUOXArpComponent page (nullptr, &p);
    // Tab index 1 is STEPSEQ2, so the tile found on the button has to carry the name for the
    // second sequencer.
    auto* button = page.getStepSeqTabs().getTabbedButtonBar().getTabButton (1);
    ASSERT_NE (button, nullptr);
    auto* tile = button->getExtraComponent();
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->getName(), "c_dd_StepSeq2");
}

TEST (QUOXModulationPages, HostLayoutAndTheMaximiseButton)
{
    QUOXAudioProcessor p;
    QUOXLFOMsegComponent lfoMseg (nullptr, &p);
    QUOXArpComponent arp (nullptr, &p);
    for (juce::Component* page : { (juce::Component*) &lfoMseg, (juce::Component*) &arp })
    {
        EXPECT_EQ (page->getWidth(), 800);
        EXPECT_EQ (page->getHeight(), 575);
        juce::Component* button = nullptr;
        // The button is found by its name, whereas its component ID is a different string that is
        // checked separately below.
        for (auto* c : page->getChildren())
            if (c->getName() == "c_iconMaximizeEditor")
                button = c;
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (787, 1, 12, 12));
        EXPECT_EQ (button->getComponentID(), "c_iconMaximize");
    }
    EXPECT_EQ (lfoMseg.getMSEGTabs().getBounds(), juce::Rectangle<int> (0, 0, 800, 287));
    // Two strips of 287 with one pixel between them fill the page: 287 + 1 + 287 = 575.
    EXPECT_EQ (lfoMseg.getLFOTabs().getBounds(), juce::Rectangle<int> (0, 288, 800, 287));
    EXPECT_EQ (lfoMseg.getMSEGTabs().getTabBarDepth(), 22);
    EXPECT_EQ (lfoMseg.getMSEGTabs().getTabBackgroundColour (2), QUOXModulationDrawing::theme (&p, 125));
}

/*
 * Checks the side panel inside a real editor: its modulation source tiles and knobs, the captions
 * taken from the preset, and the title bar. Each test opens the editor through its own
 * QUOXShellRig before it asks for the frame, and reaches the panel or its header from there.
 */
#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXDragSource.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXSidePanelComponent.h"
#include "gui/shell/QUOXSidePanelHeader.h"

#include <gtest/gtest.h>

TEST (QUOXSidePanel, HoldsEveryModulationSourceTileAndTheBoundCustomKnobs)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& panel = *rig.frame().sidePanelComponent;
    ASSERT_EQ (panel.children.size(), 31);
    EXPECT_EQ (panel.getBounds().getWidth() > 0, true);
    int tiles = 0;
    for (auto* child : panel.children)
        if (auto* tile = dynamic_cast<QUOXDragSource*> (child))
        {
            ++tiles;
            EXPECT_TRUE (tile->getName().startsWith ("c_dd_"));
            EXPECT_EQ (tile->processor, rig.processor.get());
        }
    // 27 tiles out of 31 children leave four, the number of knobs looked up below.
    EXPECT_EQ (tiles, 27);
    for (int i = 1; i <= 4; ++i)
    {
        // A missing component and one of another type both come out of the cast as null. The name
        // found here also serves as the parameter's id below.
        auto* knob = dynamic_cast<QUOXParameterSlider*> (QUOXQuillmothComponent::findChildComponentByID (&panel, "m_fCustomModulator" + juce::String (i)));
        ASSERT_NE (knob, nullptr) << i;
        auto* parameter = rig.processor->parameterState.getParameter (knob->getName());
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (knob->getTooltip(), parameter->getName (1024)) << "bound knobs show their parameter's name";
        EXPECT_TRUE (rig.processor->parameterSliders.contains (knob));
    }
    // Fractions of the design size 144 x 780.
    panel.setSize (144, 780);
    EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (&panel, "c_dd_Velocity")->getBounds(), juce::Rectangle<int> (16, 9, 120, 20));
    EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (&panel, "c_dd_LFO4")->getX(), 17);
}

TEST (QUOXSidePanel, CustomModulatorCaptionsFollowTheCurrentPreset)
{
    QUOXShellRig rig;
    rig.openEditor();
    {
        // The preset is written under its lock, and the inner block releases the lock before
        // updateAll runs.
        const juce::ScopedLock lock (rig.processor->presetLock);
        rig.processor->presetData.currentPreset.customModulatorText = { "Brightness", "Custom2", "Width", "" };
    }
    rig.frame().updateAll();
    auto& panel = *rig.frame().sidePanelComponent;
    EXPECT_EQ (panel.getCustomModulatorTile (0)->label->getText(), "Brightness");
    EXPECT_EQ (panel.getCustomModulatorTile (2)->label->getText(), "Width");
    // Tiles count from 0, unlike the knob names, which count from 1, so 4 is the first index out
    // of range.
    EXPECT_EQ (panel.getCustomModulatorTile (4), nullptr);
}

TEST (QUOXSidePanel, TitleBarDismissesThePanelAndTakesTheSkinsColour)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& frame = rig.frame();
    ASSERT_NE (frame.sidePanelHeader, nullptr);
    frame.sidePanel->showOrHide (true);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    frame.sidePanelHeader->dismissButton.triggerClick();
    // triggerClick only posts the click; the message loop has to run before the panel can react.
    rig.pump (50);
    EXPECT_FALSE (frame.sidePanel->isPanelShowing());
    for (int skin = 0; skin < rig.processor->lookAndFeels.size(); ++skin)
    {
        editor.setSkin (skin);
        // The fixed size keeps the sampled pixel, near the top right corner, inside the image for
        // every skin.
        frame.sidePanelHeader->setSize (144, 25);
        const auto image = frame.sidePanelHeader->createComponentSnapshot ({ 0, 0, 144, 25 });
        EXPECT_EQ (image.getPixelAt (140, 2), rig.processor->lookAndFeels[skin]->findThemeColour (59)) << skin;
    }
}

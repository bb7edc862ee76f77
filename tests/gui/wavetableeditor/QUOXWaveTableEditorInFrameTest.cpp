#include "../shell/QUOXShellTestSupport.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"

#include <gtest/gtest.h>

namespace
{
QUOXWaveTableEditorComponent& pageOf (QUOXQuillmothComponent& frame)
{
    auto* page = dynamic_cast<QUOXWaveTableEditorComponent*> (frame.getPage (QUOXQuillmothComponent::tabWTEditor));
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
    rig.pump (20);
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
    frame.headerComponent->buttonClicked (nullptr);
    EXPECT_FALSE (page.isRecording());
    EXPECT_FALSE (rig.processor->getOscillatorBank (0).recordingSingleCycle.load());
}

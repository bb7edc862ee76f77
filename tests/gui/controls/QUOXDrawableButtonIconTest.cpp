/*
 * Draws a stroked SVG icon on a button under each of the processor's skins and checks that it can
 * be seen. The colours reported by the button must differ in brightness, and a snapshot must show
 * the stroke really drawn in its reported colour.
 */
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

namespace
{
const char icon[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><path d=\"M2 10 L18 10\" stroke=\"#ffffff\" stroke-width=\"2\"/></svg>";
}

TEST (QUOXDrawableButton, IconStrokesStandOutOnEverySkinsButtons)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    QUOXDrawableButton button ("c_icon", icon, (int) sizeof (icon) - 1, "tip");
    // At 40 by 20 the pixel (20, 10) read below is the button's centre, where the icon's
    // horizontal stroke is expected to pass.
    button.setSize (40, 20);
    for (int skin = 0; skin < (int) processor.lookAndFeels.size(); ++skin)
    {
        button.setLookAndFeel (processor.lookAndFeels[(size_t) skin]);
        const auto background = button.getBackgroundColour();
        const auto stroke = button.getIconColour();
        // Perceived brightness apart by a clear margin, whichever way round.
        EXPECT_GT (std::abs (stroke.getPerceivedBrightness() - background.getPerceivedBrightness()), 0.3f) << "skin " << skin;
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        EXPECT_EQ (image.getPixelAt (20, 10).getPerceivedBrightness() > 0.6f, stroke == juce::Colours::white) << "skin " << skin;
    }
    button.setLookAndFeel (nullptr);
}

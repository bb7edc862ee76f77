#include "../wavetableviews/WaveTableViewTestSupport.h"

#include "gui/controls/QUOXDrawableButton.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    return n;
}
} // namespace

// The "WT EDITOR" page with a 64-position table in each skin: every icon shows its white drawing,
// the toolbar's caption band and gradient are the skin's; one PNG per skin in the build tree.
TEST (QUOXWaveTableEditorPageSnapshot, EachSkinShowsTheToolbarAndViews)
{
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("wteditor-shots");
    outFolder.createDirectory();
    for (int skin = 0; skin < 4; ++skin)
    {
        QUOXScopedDataFolder folder;
        QUOXAudioProcessor processor;
        processor.skinIndex = skin;
        auto& bank = processor.getOscillatorBank (0);
        bank.setWaveTable (makeTable (&processor.engine.m_settingsObject, 64));
        bank.getCurrentWaveTable()->waveTableName = "Glass Choir.wav";
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        auto page = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
        page->setLookAndFeel (&processor.getCurrentLookAndFeel());
        page->setSize (1200, 700);
        page->addToDesktop (0);
        page->setVisible (true);
        page->updateAllEditorViews (true);
        QUOXGuiTest::pump (300);
        page->c_editorOscilloscope->updateContent (true);
        page->positionViewport->updateContent (true);
        page->freqDomainViewport->updateContent (true);
        const auto shot = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);

        // A wheel turn up over the cycle view widens the sample range to the zero crossings.
        auto& cycleView = *page->c_editorOscilloscope;
        cycleView.selectionStart = 502;
        cycleView.selectionEnd = 901;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.25f;
        cycleView.mouseWheelMove (mouseEvent (cycleView, { 10.0f, 10.0f }, { 10.0f, 10.0f }, juce::ModifierKeys()), wheel);
        EXPECT_EQ (cycleView.selectionStart, 0) << skin;
        EXPECT_GT (cycleView.selectionEnd, 1000) << skin;
        const auto widened = cycleView.createComponentSnapshot (cycleView.getLocalBounds(), true, 1.0f);
        page->removeFromDesktop();

        auto& header = *page->getHeader();
        EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 1200, juce::roundToInt (700 * 0.16696)));
        // Every visible icon button draws white strokes somewhere inside its bounds.
        for (auto* child : header.getChildren())
            if (auto* icon = dynamic_cast<QUOXDrawableButton*> (child))
                if (header.getLocalBounds().contains (icon->getBounds()))
                {
                    EXPECT_GT (brightPixels (shot, icon->getBounds()), 3) << icon->getName() << " skin " << skin;
                }
        EXPECT_EQ (header.c_wtName->getText(), "Glass Choir.wav");
        EXPECT_EQ (header.c_positionLabel->getText(), "1-1/64");

        // The toolbar at its design size, drawn at twice the scale to look at the icons.
        page->setSize (800, 575);
        const auto toolbar = header.createComponentSnapshot (header.getLocalBounds(), true, 2.0f);
        for (const auto& [name, image] : { std::pair<juce::String, juce::Image> ("page-skin", shot), { "toolbar-skin", toolbar }, { "wheel-skin", widened } })
        {
            juce::FileOutputStream out (outFolder.getChildFile (name + juce::String (skin) + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        page->setLookAndFeel (nullptr);
        page.reset();
        processor.releaseResources();
    }
}

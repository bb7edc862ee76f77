#include "WaveTableViewTestSupport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

// Every view with a 64-position table in each skin: pixel probes at computed points, and one PNG
// per skin in the build tree to look at.
TEST (QUOXWaveTableViewsSnapshot, EachSkinDrawsEveryViewInItsColours)
{
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("wtviews-shots");
    outFolder.createDirectory();
    for (int skin = 0; skin < 4; ++skin)
    {
        ViewFixture f (64);
        f.processor.skinIndex = skin;
        auto& lf = f.processor.getCurrentLookAndFeel();
        for (auto* c : std::initializer_list<juce::Component*> { &f.cycleView, &f.panelView, &f.strip })
            c->sendLookAndFeelChange();
        *f.processor.parameterState.getRawParameterValue ("m_fOscWTPos_OscA") = 40.0f;
        f.bank.getCurrentWaveTable()->multiSelect = true;
        f.bank.getCurrentWaveTable()->multiSelectBegin = 3;
        f.bank.getCurrentWaveTable()->multiSelectEnd = 6;
        f.bank.getCurrentWaveTable()->selectedWTPos = 4;
        f.cycleView.selectionStart = 512;
        f.cycleView.selectionEnd = 1535;
        f.processor.wtEditorGridMode = 2;

        juce::Viewport freqViewport;
        QUOXFreqDomainViewport freq;
        f.editorView.addAndMakeVisible (freqViewport);
        freqViewport.setBounds (0, 250, 600, 100);
        freqViewport.setScrollBarsShown (false, false, false, true);
        freq.processor = &f.processor;
        freq.controller = &f.controller;
        freqViewport.setViewedComponent (&freq, false);
        freq.setZoomFactor (8);
        freq.updateContent (true);
        const auto spectrum = snapshotOf (freqViewport);
        // Position 4 holds a sine at harmonic 2: bin 2's column shows its magnitude bar in colour
        // 102 near the bottom of the magnitude area.
        const int bar = (int) (1.5f * freq.binPitch);
        EXPECT_TRUE (near (spectrum.getPixelAt (bar, (int) (0.6f * (float) spectrum.getHeight())), lf.findThemeColour (102), 6)) << skin;

        auto sample = std::make_unique<QUOXSamplerSound>();
        sample->midiNotes.setRange (0, 128, true);
        sample->data.setSize (1, 20000);
        for (int i = 0; i < 20000; ++i)
            sample->data.setSample (0, i, 0.7f * std::sin ((float) i * 0.01f) * (1.0f - (float) i / 20000.0f));
        sample->editedData.makeCopyOf (sample->data);
        f.processor.setSamplerSound (std::move (sample));
        juce::Viewport sampleViewport;
        QUOXSamplerViewport sampleView;
        f.editorView.addAndMakeVisible (sampleViewport);
        sampleViewport.setBounds (0, 350, 600, 50);
        sampleViewport.setScrollBarsShown (false, false, false, true);
        sampleView.processor = &f.processor;
        sampleViewport.setViewedComponent (&sampleView, false);
        sampleView.setSize (600, 50);
        sampleView.setSelection (5000, 9999);
        sampleView.analyseSelection();
        sampleView.updateContent();
        const auto sampled = snapshotOf (sampleViewport);
        // The selection's top edge (white, on the frame's row) is whiter than the frame beside it.
        const auto whiteness = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
        EXPECT_GT (whiteness (sampled.getPixelAt (225, 0)), whiteness (sampled.getPixelAt (50, 0)) + 30) << skin;

        f.cycleView.updateContent (true);
        f.strip.updateContent (true);
        f.panelView.updateContent (true);
        const auto single = snapshotOf (f.panelView);
        f.processor.togglePerspectiveDisplay[0] = true;
        f.panelView.updateContent (true);
        const auto stack = snapshotOf (f.panelView);
        const auto cycle = snapshotOf (f.cycleView);
        const auto strip = snapshotOf (f.positionsViewport);

        // The canvas in colour 61 away from the curve (top-left, inside the border), the border in
        // colour 67 dimmed to half on a panel not edited.
        EXPECT_TRUE (near (single.getPixelAt (3, 3), lf.findThemeColour (61))) << skin;
        EXPECT_TRUE (near (stack.getPixelAt (stack.getWidth() / 2, 0), juce::Colour ((juce::uint8) (int) (lf.findThemeColour (67).getRed() * 0.5f),
                                                                                (juce::uint8) (int) (lf.findThemeColour (67).getGreen() * 0.5f),
                                                                                (juce::uint8) (int) (lf.findThemeColour (67).getBlue() * 0.5f)), 4))
            << skin;
        // The sample range's left edge in the editor view: colour 67 at x = 512 / 2047 of the width.
        const int edge = juce::roundToInt (512.0f / 2047.0f * (float) (cycle.getWidth() - 1));
        // The line is one pixel wide at a fractional x, so it is shared between two pixels: the
        // brighter of them stands out from the canvas towards colour 67.
        const auto canvas = lf.findThemeColour (61), rangeColour = lf.findThemeColour (67);
        const auto distance = [] (juce::Colour a, juce::Colour b) {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        };
        int closest = 1000;
        for (int dx = -1; dx <= 1; ++dx)
            closest = juce::jmin (closest, distance (cycle.getPixelAt (edge + dx, cycle.getHeight() / 3 + 5), rangeColour));
        EXPECT_LT (closest, distance (canvas, rangeColour) / 2) << skin;
        // The strip: the selected cell (index 4) outlined in colour 88 at its top edge, another in 90.
        const float pitch = f.strip.getPitch();
        EXPECT_TRUE (near (strip.getPixelAt ((int) (4.5f * pitch), 0), lf.findThemeColour (88), 6)) << skin;
        EXPECT_TRUE (near (strip.getPixelAt ((int) (9.5f * pitch), 0), lf.findThemeColour (90), 6)) << skin;

        juce::Image sheet (juce::Image::RGB, 620, 585, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (juce::Colours::black);
            g.drawImageAt (single, 0, 0);
            g.drawImageAt (stack, 310, 0);
            g.drawImageAt (cycle, 0, 160);
            g.drawImageAt (strip, 0, 370);
            g.drawImageAt (spectrum, 0, 420);
            g.drawImageAt (sampled, 0, 530);
        }
        juce::FileOutputStream out (outFolder.getChildFile ("skin" + juce::String (skin) + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (sheet, out);
    }
}

// The WT EDITOR page with a loaded sample in every skin: written as PNG files into the build tree
// for a look, and probed for the sampler panel's own drawing.
#include "WaveTablePageFixture.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponentHeader.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include "../shell/QUOXShellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (QUOXSamplerPanelScreenshots, EverySkinShowsTheSampleUnderTheEditor)
{
    QUOXShellRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.openEditorOnDesktop (1420, 820);
    // This runs before the page is fetched, so the editor has a wavetable in bank 0 to draw above
    // the sampler panel.
    p.getOscillatorBank (0).setWaveTable (wtviews::makeTable (&p.engine.m_settingsObject, 64));

    // Two seconds of a decaying chord in stereo.
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->name = "chord.wav";
    // setRange takes a first bit and a count, so 0 and 128 switch on notes 0 to 127.
    sample->midiNotes.setRange (0, 128, true);
    sample->sourceSampleRate = 48000.0;
    // 96000 frames at 48000 per second make the two seconds. The loop bound below must match this
    // size, because setSample writes straight into the buffer.
    sample->data.setSize (2, 96000);
    for (int i = 0; i < 96000; ++i)
    {
        // The decay factor is 1 at the start and exp (-3), about 0.05, at the end, so the drawn
        // waveform should visibly narrow from left to right.
        const double t = i / 48000.0, decay = std::exp (-1.5 * t);
        // The three amplitudes add up to 0.8, so the left channel cannot leave -1 to 1. The right
        // channel is 0.8 times the left and stays within 0.64.
        const double v = decay * (0.4 * std::sin (2 * M_PI * 110 * t) + 0.25 * std::sin (2 * M_PI * 165 * t) + 0.15 * std::sin (2 * M_PI * 220.5 * t));
        sample->data.setSample (0, i, (float) v);
        sample->data.setSample (1, i, (float) (0.8 * v));
    }
    // The sound carries two buffers. Both are filled with the same audio before the sound is
    // handed over, because the move leaves the local pointer null.
    sample->editedData.makeCopyOf (sample->data);
    p.setSamplerSound (std::move (sample));

    auto& frame = rig.frame();
    frame.tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabWTEditor, true);
    auto* page = dynamic_cast<QUOXWaveTableEditorComponent*> (frame.getPage (QUOXQuillmothComponent::tabWTEditor));
    // The cast gives null if the tab holds another type of page. The assertion ends the test
    // there, before the pointer is used.
    ASSERT_NE (page, nullptr);
    // These calls stand in for a user's actions: the sample handed to the processor is selected,
    // then the view and toolbar are brought up to date. They come after setSamplerSound, so there
    // is a sound to show.
    page->samplerView->selectAll();
    page->samplerView->updateContent();
    page->samplerView->analyseSelection();
    page->updateSamplerToolbar();
    page->viewsDirty = true;

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sampler_screenshots");
    folder.createDirectory();
    auto& header = *page->samplerEditor->c_samplerHeaderComponent;
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.setSkin (skin);
        // The flag is raised again for each skin, after setSkin and before the pump, so the
        // message loop runs with the redraw pending and the snapshot does not reuse the previous
        // skin's drawing.
        page->samplerView->needsRender = true;
        QUOXGuiTest::pump (300);
        auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        juce::PNGImageFormat png;
        auto file = folder.getChildFile ("skin" + juce::String (skin) + "_wteditor_sampler.png");
        // A JUCE FileOutputStream appends to a file that already exists. Without the delete, a
        // second run would put its PNG behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (png.writeImageToStream (image, out));

        // The toolbar on its own, three times enlarged, for a look at its icons.
        auto strip = header.createComponentSnapshot (header.getLocalBounds(), true, 3.0f);
        auto stripFile = folder.getChildFile ("skin" + juce::String (skin) + "_sampler_toolbar.png");
        stripFile.deleteFile();
        juce::FileOutputStream stripOut (stripFile);
        ASSERT_TRUE (png.writeImageToStream (strip, stripOut));

        // The toolbar shows, with the sample's name, below the editor view.
        ASSERT_TRUE (header.isShowing());
        EXPECT_EQ (header.c_wavName->getText(), "chord.wav");
        EXPECT_GT (header.getHeight(), 10);
        EXPECT_GT (page->samplerView->getHeight(), 40);
        const auto viewTop = editor.getLocalPoint (page->samplerView, juce::Point<int> (0, 0));
        // Both positions are converted to the editor's coordinates so they can be compared. With
        // the editor view at y 100 and 300 high, the sampler view must start above 399, that is at
        // 400 or lower on the screen.
        EXPECT_GT (viewTop.y, editor.getLocalPoint (page->editorView.get(), juce::Point<int> (0, 0)).y + page->editorView->getHeight() - 1);
    }
    editor.removeFromDesktop();
}

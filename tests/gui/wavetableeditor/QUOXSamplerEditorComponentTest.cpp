// The sampler panel of the WT EDITOR page: its toolbar's layout and texts, the sample view's zoom,
// and what the toolbar's commands do to the sample and the edited wavetable.
#include "WaveTableEditTestSupport.h"
#include "WaveTablePageFixture.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/voice/QUOXSynthesiserSound.h"
#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponentHeader.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include "../shell/QUOXShellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A sample of `periods` periods of `period` samples: a sine in the left channel and a half-level
// cosine in the right.
std::unique_ptr<QUOXSamplerSound> sineSample (double period, int periods, int channels = 2, double phaseOffset = 0.0)
{
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->name = "sines.wav";
    sample->midiNotes.setRange (0, 128, true);
    sample->sourceSampleRate = 48000.0;
    const int length = (int) std::lround (period * periods);
    sample->data.setSize (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * M_PI * i / period + phaseOffset;
        sample->data.setSample (0, i, 0.25f * (float) std::sin (phase));
        if (channels > 1)
            sample->data.setSample (1, i, 0.125f * (float) std::cos (phase));
    }
    sample->editedData.makeCopyOf (sample->data);
    return sample;
}

struct PageFixture : WaveTablePageFixture
{
    PageFixture() : WaveTablePageFixture (4) { page->setSize (800, 575); }

    QUOXSamplerEditorComponentHeader& header() { return *page->samplerEditor->c_samplerHeaderComponent; }
    QUOXSamplerViewport& view() { return *page->samplerView; }
    const QUOXSamplerSound* playing() { return processor.engine.poly.synthesiser.sounds.front()->playingSound(); }
    void press (juce::Button& button) { page->samplerToolbarButtonClicked (button); }
};
} // namespace

TEST (QUOXSamplerEditorComponent, ToolbarLayoutAt800x20)
{
    PageFixture f;
    QUOXSamplerEditorComponentHeader header (nullptr, &f.processor, f.page.get());
    ASSERT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 800, 20));
    struct Row
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    const Row rows[] = {
        { header.c_iconLoadWav.get(), { 3, 1, 35, 17 } },      { header.c_iconClearWav.get(), { 38, 1, 35, 17 } },
        { header.c_iconZeroLoop.get(), { 73, 1, 35, 17 } },    { header.wavLabel.get(), { 98, 4, 72, 12 } },
        { header.c_wavName.get(), { 177, 3, 280, 15 } },       { header.c_snap.get(), { 466, 1, 15, 17 } },
        { header.snapLabel.get(), { 481, 4, 62, 12 } },        { header.c_iconToEditor.get(), { 541, 1, 20, 17 } },
        { header.m_iWavWTPos.get(), { 565, 2, 63, 16 } },      { header.c_iconNormalizeWav.get(), { 664, 0, 20, 17 } },
        { header.m_iWAVScale.get(), { 715, 2, 63, 16 } },      { header.c_iconMaximizeSampler.get(), { 787, 1, 12, 12 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.child->getName();
    // Read-only text boxes on the left, 45 % of the slider's width.
    for (auto* slider : { header.m_iWAVScale.get(), header.m_iWavWTPos.get() })
    {
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_EQ (slider->getTextBoxWidth(), 28);
        EXPECT_FALSE (slider->isTextBoxEditable());
    }
}

TEST (QUOXSamplerEditorComponent, ChildrenTextsAndBindings)
{
    PageFixture f;
    auto& header = f.header();
    struct Row
    {
        juce::Component* child;
        const char* name;
        const char* tooltip;
    };
    const Row rows[] = {
        { header.c_iconLoadWav.get(), "c_iconLoadWav", "Load wav file to sampler" },
        { header.c_iconToEditor.get(), "c_iconToEditor", "Resample wav to wavetables" },
        { header.c_iconClearWav.get(), "c_iconClearWav", "Clear sampler sound" },
        { header.c_iconNormalizeWav.get(), "c_iconNormalizeWav", "Normalize selection" },
        { header.c_iconMaximizeSampler.get(), "c_iconMaximizeSampler", "Maximize area" },
        { header.c_iconZeroLoop.get(), "c_iconZeroLoop", "Find loop points at zero crossings" },
        { header.c_snap.get(), "c_snap", "Snap editor functions to zero crossings " },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.child->getName(), row.name);
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (row.child);
        ASSERT_NE (client, nullptr) << row.name;
        EXPECT_EQ (client->getTooltip(), row.tooltip) << row.name;
    }
    EXPECT_EQ (header.wavLabel->getText(), "WAV");
    EXPECT_EQ (header.snapLabel->getText(), "SNAP");
    EXPECT_EQ (header.c_snap->getButtonText(), "");
    EXPECT_EQ (header.getComponentID(), "SamplerEditorHeader");
    EXPECT_EQ (header.c_wavName->getComponentID(), "textEditor");
    // Bound to their host parameters: the parameter's range, its default and its name.
    EXPECT_EQ (header.m_iWAVScale->getRange(), juce::Range<double> (1.0, 256.0));
    EXPECT_EQ (header.m_iWAVScale->getValue(), 1.0);
    EXPECT_EQ (header.m_iWavWTPos->getValue(), 32.0);
    EXPECT_EQ (header.m_iWAVScale->getTooltip(), "WT Editor Display scaling of wav file");
    // The page: the accordion over the whole page, the panel as its lower part.
    EXPECT_EQ (f.page->concertina->getName(), "c_concertinaEditor");
    EXPECT_EQ (f.page->samplerEditor->getName(), "c_samplerEditorComponent");
    EXPECT_EQ (f.page->concertina->indexOfComponent (f.page->samplerEditor.get()), 1);
    EXPECT_EQ (f.page->concertina->indexOfComponent (f.page->editorView.get()), 0);
    EXPECT_FLOAT_EQ (f.page->concertina->splitRatio, 0.8f);
    EXPECT_EQ (f.page->samplerEditor->c_viewportWAVLoop->getName(), "c_viewportWAVLoop");
    EXPECT_EQ (f.page->samplerView->getName(), "samplerViewport");
}

TEST (QUOXSamplerEditorComponent, PanelLayoutAndSampleViewZoom)
{
    PageFixture f;
    auto& panel = *f.page->samplerEditor;
    auto& viewport = *panel.c_viewportWAVLoop;
    const int toolbar = juce::roundToInt (0.034782 * 575);
    EXPECT_EQ (panel.c_samplerHeaderComponent->getBounds(), juce::Rectangle<int> (0, 0, 800, toolbar));
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, toolbar, 800, (int) (panel.getHeight() - 0.034782 * 575)));
    EXPECT_GT (viewport.getHeight(), 40);
    // A window whose size was never stored gets the design size's scroll bar.
    EXPECT_EQ (viewport.getScrollBarThickness(), 10);

    for (const int zoom : { 4, 1, 16 })
    {
        f.header().m_iWAVScale->setValue (zoom, juce::sendNotificationSync);
        EXPECT_EQ (f.view().zoomFactor, zoom);
        EXPECT_EQ (f.view().getWidth(), zoom * viewport.getWidth()) << zoom;
        EXPECT_EQ (f.view().getHeight(), viewport.getHeight());
    }
    // The zoom holds when the page is resized.
    f.page->setSize (1200, 900);
    EXPECT_EQ (f.view().getWidth(), 16 * viewport.getWidth());
    EXPECT_EQ (viewport.getWidth(), 1200);
}

TEST (QUOXSamplerEditorComponent, SnapOnlyTogglesAndRedraws)
{
    PageFixture f;
    f.processor.setSamplerSound (sineSample (480, 10));
    const auto sample = f.processor.getSamplerSound();
    const auto table = f.bank.getCurrentWaveTable();
    f.view().needsRender = false;
    auto& snap = *f.header().c_snap;
    snap.triggerClick();
    QUOXGuiTest::pump (50);
    EXPECT_TRUE (snap.getToggleState());
    EXPECT_TRUE (f.view().snapEnabled);
    EXPECT_TRUE (f.view().needsRender);
    EXPECT_EQ (f.processor.getSamplerSound(), sample);
    EXPECT_EQ (f.bank.getCurrentWaveTable(), table);
    EXPECT_EQ (f.bank.getChangedWaveTable(), nullptr);
    snap.triggerClick();
    QUOXGuiTest::pump (50);
    EXPECT_FALSE (f.view().snapEnabled);
}

// Normalise scales the selected samples of both channels, both ends included, to a peak of 1 and
// leaves the rest; a selection of less than two samples, or one holding a non-finite sample, scales
// nothing. In every case with a sample the sound goes back to the engine as changed.
TEST (QUOXSamplerEditorComponent, NormalizeScalesOnlyTheSelection)
{
    struct Case
    {
        int start, end;
        bool poison; // a NaN inside the selection
        bool scaled;
    };
    const Case cases[] = {
        { 100, 299, false, true }, { 0, 4799, false, true }, { -1, -1, false, false },
        { 50, 50, false, false },  { 100, 299, true, false },
    };
    for (const auto& c : cases)
    {
        PageFixture f;
        auto sample = sineSample (480, 10);
        if (c.poison)
            sample->data.setSample (1, 200, std::nanf (""));
        f.processor.setSamplerSound (std::move (sample));
        f.block();
        const auto before = f.processor.getSamplerSound();
        const auto* playingBefore = f.playing();
        f.view().selectionStart = c.start;
        f.view().selectionEnd = c.end;
        f.page->viewsDirty = false;
        f.press (*f.header().c_iconNormalizeWav);
        f.block();

        const auto after = f.processor.getSamplerSound();
        ASSERT_NE (after, nullptr);
        EXPECT_NE (after, before) << c.start;
        EXPECT_NE (f.playing(), playingBefore) << "the engine took the changed sound over";
        ASSERT_NE (f.playing(), nullptr);
        EXPECT_EQ (f.playing()->data.getNumSamples(), 4800);
        // The right channel's cosine of 0.125 is the smaller: the left's 0.25 sets the peak.
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 4800; ++i)
            {
                const float was = before->data.getSample (ch, i), now = after->data.getSample (ch, i);
                const bool inside = c.start >= 0 && i >= c.start && i <= c.end;
                if (std::isnan (was))
                {
                    EXPECT_TRUE (std::isnan (now));
                    continue;
                }
                if (c.scaled && inside)
                {
                    peak = juce::jmax (peak, std::abs (now));
                }
                else
                {
                    ASSERT_EQ (now, was) << "ch " << ch << " sample " << i;
                }
            }
        }
        if (c.scaled)
        {
            EXPECT_NEAR (peak, 1.0f, 1e-6f);
            // Both channels by one factor: the right channel keeps half the left's level.
            const float factor = after->data.getSample (0, c.end) / before->data.getSample (0, c.end);
            EXPECT_NEAR (after->data.getSample (1, c.end), factor * before->data.getSample (1, c.end), 1e-6f);
            EXPECT_TRUE (f.page->viewsDirty);
        }
    }
}

TEST (QUOXSamplerEditorComponent, ClearEmptiesTheSamplerWithOrWithoutASample)
{
    PageFixture f;
    f.press (*f.header().c_iconClearWav);
    f.block();
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
    EXPECT_EQ (f.playing(), nullptr);

    f.processor.setSamplerSound (sineSample (480, 10));
    f.block();
    ASSERT_NE (f.playing(), nullptr);
    f.page->updateSamplerToolbar();
    EXPECT_EQ (f.header().c_wavName->getText(), "sines.wav");
    f.press (*f.header().c_iconClearWav);
    f.block();
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
    EXPECT_EQ (f.playing(), nullptr);
    EXPECT_EQ (f.header().c_wavName->getText(), "");
    // Normalising without a sample does nothing.
    EXPECT_FALSE (f.page->normalizeSampleSelection());
}

// The sample cut into positions: after one audio block the bank plays them, one period each.
TEST (QUOXSamplerEditorComponent, ToEditorCutsTheSampleIntoPlayedPositions)
{
    PageFixture f;
    // A period of no whole number of samples, so that the level of the first sample is crossed
    // cleanly once per period.
    f.processor.setSamplerSound (sineSample (480.37, 10, 1, 0.3));
    f.processor.setParameterText ("m_iWavWTPos", "10", false);
    f.view().selectAll();
    // What the cut gives, into a table of the test's own.
    auto expected = std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject);
    ASSERT_TRUE (f.page->channelToWaveTablePositions (0, expected, f.view().selectionStart, f.view().selectionEnd));
    ASSERT_GE (expected->numPositions.load(), 2);
    f.press (*f.header().c_iconToEditor);
    f.block();
    const auto table = f.bank.getCurrentWaveTable();
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->numPositions.load(), expected->numPositions.load());
    for (int p = 0; p < table->numPositions.load(); ++p)
        EXPECT_EQ (table->positions[(size_t) p].naiveTable, expected->positions[(size_t) p].naiveTable) << p;
    EXPECT_EQ (table->waveTableName, "sines.wav (L)");
    for (int p = 0; p < table->numPositions.load(); ++p)
    {
        const auto& cycle = table->positions[(size_t) p].naiveTable;
        EXPECT_GT (wtedit::harmonic (cycle, 1), 10.0 * wtedit::harmonic (cycle, 2)) << p;
        EXPECT_NEAR (wtedit::harmonic (cycle, 1), 0.25, 0.02) << p;
    }
}

TEST (QUOXSamplerEditorComponent, ZeroLoopMovesTheSelectionWithTheLoop)
{
    PageFixture f;
    f.processor.setSamplerSound (sineSample (480, 10));
    ASSERT_TRUE (f.view().setSelection (100, 4000));
    f.press (*f.header().c_iconZeroLoop);
    const auto sample = f.processor.getSamplerSound();
    ASSERT_TRUE (sample->hasLoop);
    EXPECT_EQ (f.view().selectionStart, sample->loopStart);
    EXPECT_EQ (f.view().selectionEnd, sample->loopEnd);
    // The loop now starts just after the sine's zero crossing at 240.
    EXPECT_EQ (sample->loopStart, 242);
}

TEST (QUOXSamplerEditorComponent, MaximizeTwiceReturnsToTheSplit)
{
    // The page on its own: only its accordion.
    {
        PageFixture f;
        f.press (*f.header().c_iconMaximizeSampler);
        EXPECT_EQ (f.page->concertina->layoutMode, 2);
        f.press (*f.header().c_iconMaximizeSampler);
        EXPECT_EQ (f.page->concertina->layoutMode, 1);
        // The editor view's maximize fills the page with the editor view instead.
        f.page->toggleMaximizedEditor();
        EXPECT_EQ (f.page->concertina->layoutMode, 0);
        f.page->toggleMaximizedEditor();
        EXPECT_EQ (f.page->concertina->layoutMode, 1);
    }
    // In the window: the frame's two accordions too.
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    auto* page = dynamic_cast<QUOXWaveTableEditorComponent*> (frame.getPage (QUOXQuillmothComponent::tabWTEditor));
    ASSERT_NE (page, nullptr);
    auto& maximize = *page->samplerEditor->c_samplerHeaderComponent->c_iconMaximizeSampler;
    page->samplerToolbarButtonClicked (maximize);
    EXPECT_EQ (frame.innerConcertinaPanel->layoutMode, 2);
    EXPECT_EQ (frame.concertinaPanel->layoutMode, 0);
    EXPECT_EQ (page->concertina->layoutMode, 2);
    page->samplerToolbarButtonClicked (maximize);
    EXPECT_EQ (frame.innerConcertinaPanel->layoutMode, 1);
    EXPECT_EQ (frame.concertinaPanel->layoutMode, 1);
    EXPECT_EQ (page->concertina->layoutMode, 1);
}

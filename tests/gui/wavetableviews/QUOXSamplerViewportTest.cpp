#include "SampleViewTestSupport.h"

#include <gtest/gtest.h>

using namespace wtviews;

TEST (QUOXSamplerViewport, ADragSetsTheLoopThatPlaysAndIsSaved)
{
    SampleFixture f;
    f.drag (300.0f, 150.0f); // backwards: samples 11025 .. 22049
    EXPECT_EQ (f.view.selectionStart, 11025);
    EXPECT_EQ (f.view.selectionEnd, 22049);
    const auto saved = f.processor.getSamplerSound();
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasLoop);
    EXPECT_EQ (saved->loopStart, 11025);
    EXPECT_EQ (saved->loopEnd, 22049);
    // 11024 samples of 440 Hz at 44.1 kHz: about 110 cycles. The detector reads the imaginary parts
    // of 0.67 Hz bins, so it lands within a few bins of the tone.
    EXPECT_NEAR (f.view.estimatedFrequency, 440.0, 3.0);
    EXPECT_NEAR (f.processor.parameterState.getRawParameterValue ("m_iWavWTPos")->load(), 110.0f, 2.0f);

    // Shift right of the middle moves only the end.
    f.drag (290.0f, 450.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (f.view.selectionStart, 11025);
    EXPECT_EQ (f.view.selectionEnd, 33074);

    // A double click on the looped sample clears the loop; the count goes back to 1.
    f.view.mouseDoubleClick (mouseEvent (f.view, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_FALSE (f.processor.getSamplerSound()->hasLoop);
    EXPECT_EQ (f.view.selectionStart, -1);
    EXPECT_EQ (f.processor.parameterState.getRawParameterValue ("m_iWavWTPos")->load(), 1.0f);
}

TEST (QUOXSamplerViewport, ZeroCrossingRulesAndShortSegments)
{
    EXPECT_EQ (QUOXSamplerViewport::countZeroCrossings ({ 10, 20 }, 0, 30), 1);
    EXPECT_EQ (QUOXSamplerViewport::snapToZeroCrossing ({}, 500.0), 0);
    EXPECT_EQ (QUOXSamplerViewport::snapToZeroCrossing ({ 10, 100, 110 }, 101.0), 110); // between the last two: the last
    EXPECT_EQ (QUOXSamplerViewport::snapToZeroCrossing ({ 10, 100, 300 }, 60.0), 100);
    EXPECT_EQ (QUOXSamplerViewport::snapToZeroCrossing ({ 10, 100, 300 }, 40.0), 10);
    // Segments too short for a window give 0, never a division by zero.
    const float two[] = { 0.5f, -0.5f };
    for (int length : { 0, 1, 2, 3 })
    {
        const float f = QUOXSamplerViewport::estimateFrequency (two, juce::jmin (2, length), 44100.0);
        EXPECT_TRUE (std::isfinite (f)) << length;
    }
    EXPECT_EQ (QUOXSamplerViewport::estimateFrequency (two, 1, 44100.0), 0.0f);
}

TEST (QUOXSamplerViewport, SnapWithoutCrossingsSelectsTheFirstSample)
{
    SampleFixture f;
    auto flat = std::make_unique<QUOXSamplerSound>();
    flat->midiNotes.setRange (0, 128, true);
    flat->data.setSize (1, 1000);
    flat->data.clear();
    for (int i = 0; i < 1000; ++i)
        flat->data.setSample (0, i, 0.5f); // never crosses zero
    flat->editedData.makeCopyOf (flat->data);
    f.processor.setSamplerSound (std::move (flat));
    f.view.snapEnabled = true;
    f.view.updateContent();
    f.drag (100.0f, 400.0f);
    EXPECT_EQ (f.view.selectionStart, 0);
    EXPECT_EQ (f.view.selectionEnd, 0);
    EXPECT_EQ (f.processor.getSamplerSound()->loopEnd, 0);
}

TEST (QUOXSamplerViewport, CuttingOutTheWholeSampleLeavesNothingOutsideIt)
{
    SampleFixture f (2000);
    f.view.selectAll();
    auto copy = f.processor.copySamplerSoundForEditing();
    ASSERT_NE (copy, nullptr);
    // What "Cut out selection" on everything makes: a sample of length 0.
    copy->editedData.setSize (1, 0);
    copy->buildZeroCrossings();
    f.processor.publishEditedSamplerSound (*copy);
    f.view.updateContent();
    f.view.analyseSelection();
    f.drag (10.0f, 300.0f);
    f.view.mouseDoubleClick (mouseEvent (f.view, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    const auto saved = f.processor.getSamplerSound();
    if (saved != nullptr && saved->hasLoop)
    {
        EXPECT_LT (saved->loopEnd, juce::jmax (1, saved->data.getNumSamples()));
    }
    EXPECT_EQ (f.view.zeroCrossingCount, 0);
}

TEST (QUOXSamplerViewport, DropsAcceptWhatTheSampleLoaderReads)
{
    QUOXSamplerViewport view;
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/x/a.WAV" }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/x/a.flac" }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/x/a.aiff" }));
}

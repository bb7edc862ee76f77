/*
 * Feeds made-up blocks at made-up times to a level source and checks what a meter shows, so no
 * test waits on a real clock. Levels flow one way: measure fills the source, the meter reads it
 * through its source pointer, and decayIfIdle lets the meter's own copy fall when blocks stop. The
 * drawing tests paint by taking snapshots, with a look and feel borrowed from a processor and
 * detached again before the test ends.
 */
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXVUMeter.h"
#include "processor/QUOXAudioProcessor.h"

#include "../../processor/QUOXScopedDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Stereo blocks at a constant level on both channels, enough to fill the RMS window.
void measure (QUOXVUMeterSource& source, float level, int64_t atMs)
{
    juce::AudioBuffer<float> block (2, 256);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), level, 256);
    // The blocks are stamped one millisecond apart, starting at atMs.
    for (int i = 0; i < QUOXVUMeterSource::kRMSHistory; ++i)
        source.measureBlock (block, 256, atMs + i);
}
} // namespace

TEST (QUOXVUMeter, CompactStripGeometry)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 20.0f, 100.0f);
    // Two channels share the width of 20, so channel 1 starts at x = 10. With the half-pixel inset
    // the clip box runs from y = 0.5 to 5.0 and the bar from 6.0 to 99.5, which keeps them one
    // pixel apart.
    const auto strip = QUOXVUMeter::channelStrip (bounds, 1, 2);
    EXPECT_EQ (strip, juce::Rectangle<float> (10.0f, 0.0f, 10.0f, 100.0f));
    EXPECT_EQ (QUOXVUMeter::clipArea (strip), juce::Rectangle<float> (10.5f, 0.5f, 9.0f, 4.5f));
    EXPECT_EQ (QUOXVUMeter::barArea (strip, 100.0f), juce::Rectangle<float> (10.5f, 6.0f, 9.0f, 93.5f));
    EXPECT_TRUE (QUOXVUMeter::channelStrip (bounds, 0, 0).isEmpty());
}

TEST (QUOXVUMeter, IdleLevelsFallToSilenceWithoutWritingTheSource)
{
    QUOXVUMeterSource source;
    QUOXVUMeter meter;
    meter.source = &source;
    measure (source, 0.5f, 1000);
    // The blocks are stamped near 1000 and the meter is asked at 10000, yet live levels are
    // expected: blocks the meter has not seen before count as live, however old their stamps are.
    meter.decayIfIdle (10000);
    EXPECT_NEAR (meter.shownRMS (0), 0.5f, 1.0e-4f) << "live levels come from the source";
    EXPECT_NEAR (meter.shownPeak (1), 0.5f, 1.0e-6f);

    // No further blocks: after 100 ms the meter decays its own copy, one zero per step.
    juce::int64 now = 10000;
    float previous = meter.shownRMS (0);
    // Each step of 150 ms is longer than the idle limit. Twelve steps cover 1800 ms, enough for
    // the RMS to reach exactly zero and for the held peak to drop.
    for (int step = 0; step < 12; ++step)
    {
        now += 150;
        meter.decayIfIdle (now);
        EXPECT_LE (meter.shownRMS (0), previous + 1.0e-6f) << step;
        previous = meter.shownRMS (0);
    }
    EXPECT_EQ (meter.shownRMS (0), 0.0f);
    EXPECT_EQ (meter.shownPeak (0), 0.0f) << "the hold time has run out";
    // The source itself is untouched: the audio thread stays its only writer.
    EXPECT_NEAR (source.getRMSLevel (0), 0.5f, 1.0e-4f);

    // A new block brings the live levels back at once.
    measure (source, 0.25f, 2000);
    meter.decayIfIdle (now + 10);
    EXPECT_NEAR (meter.shownRMS (0), 0.25f, 1.0e-4f);
}

TEST (QUOXVUMeter, DrawsTheClipBoxAndSurvivesItsSource)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    auto source = std::make_unique<QUOXVUMeterSource>();
    QUOXVUMeter meter;
    meter.setSize (20, 120);
    meter.source = source.get();
    meter.meterStyleFlags = QUOXLookAndFeel::meterStyleCompact;
    meter.setLookAndFeel (processor.lookAndFeels[0]);
    EXPECT_EQ (meter.getNumChannelsShown(), 0) << "no records before the first block";
    meter.refresh();

    // Drawing with and without blocks, and after the source is gone, never fails.
    auto snapshot = [&meter] { return meter.createComponentSnapshot (meter.getLocalBounds()); };
    EXPECT_TRUE (snapshot().isValid());
    measure (*source, 0.5f, 1000);
    // The strip is worked out for channel 0 of 2 because measure sends stereo blocks; another
    // count would move the probed pixel.
    const auto clipCentre = QUOXVUMeter::clipArea (QUOXVUMeter::channelStrip (meter.getLocalBounds().toFloat(), 0, 2)).getCentre();
    const auto unclipped = snapshot().getPixelAt ((int) clipCentre.x, (int) clipCentre.y);
    // A level of 1.5 is above full scale and sets the clip flag, which 0.5 did not light.
    measure (*source, 1.5f, 2000);
    EXPECT_TRUE (source->getChannel (0).clip.load());
    const auto clipped = snapshot().getPixelAt ((int) clipCentre.x, (int) clipCentre.y);
    EXPECT_NE (clipped, unclipped) << "the clip box lights up";
    EXPECT_GT (clipped.getRed(), unclipped.getRed());
    // The test does not clear meter.source, so the meter has to notice the deletion by itself. A
    // missing source shows one channel, while a source without blocks shows none.
    source.reset();
    EXPECT_EQ (meter.getNumChannelsShown(), 1) << "one empty channel once the source is gone";
    EXPECT_TRUE (snapshot().isValid());
    meter.setLookAndFeel (nullptr);
}

TEST (QUOXVUMeter, ASilentMeterAsksForNoRepaint)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    QUOXVUMeterSource source;
    QUOXVUMeter meter;
    meter.setSize (20, 120);
    meter.source = &source;
    meter.setLookAndFeel (processor.lookAndFeels[0]);
    measure (source, 0.0f, 1000);
    EXPECT_TRUE (meter.levelsChangedSinceLastPaint()) << "never painted";
    (void) meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_FALSE (meter.levelsChangedSinceLastPaint()) << "silence drawn once is not drawn again";
    measure (source, 0.5f, 2000);
    EXPECT_TRUE (meter.levelsChangedSinceLastPaint()) << "a new level is drawn";
    (void) meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_FALSE (meter.levelsChangedSinceLastPaint());
    meter.setLookAndFeel (nullptr);
}

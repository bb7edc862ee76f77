#include "SampleViewTestSupport.h"

#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXSynthesiserSound.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
void samplerOnly (QUOXAudioProcessor& processor)
{
    for (auto* id : { "m_bOscOnOff_OscA", "m_bOscOnOff_OscB", "m_bOscOnOff_OscC", "m_bOscOnOff_OscD" })
        processor.setParameterText (id, "Off", false);
    processor.setParameterText ("m_bSamplerOnOff", "On", false);
}

// Blocks of 512 samples; a note-on at the first sample of the first when note >= 0.
void play (QUOXAudioProcessor& processor, int blocks, int note = -1)
{
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && note >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

// The play marks the voices publish: (voice, position in samples of the sample).
std::vector<double> playPositions (QUOXAudioProcessor& processor)
{
    std::vector<double> positions;
    for (auto& v : processor.engine.poly.synthesiser.voices)
        if (auto* voice = dynamic_cast<CQUOXSingleNote*> (v.get()); voice != nullptr && voice->isVoiceActive())
            for (int k = 0; k < voice->shownSamplerCount.load(); ++k)
                positions.push_back (voice->shownSamplerPositions[k].load());
    return positions;
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

float wavScale (QUOXAudioProcessor& processor)
{
    return processor.parameterState.getRawParameterValue ("m_iWAVScale")->load();
}

void writeTestWav (const juce::File& file, int length, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns it
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        // A decaying plucked tone: a sine with a third harmonic under an exponential envelope.
        const double t = i / rate, env = std::exp (-3.0 * t) * std::min (1.0, t * 200.0);
        const float v = (float) (env * (0.7 * std::sin (2.0 * M_PI * 110.0 * t) + 0.2 * std::sin (2.0 * M_PI * 330.0 * t)));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, 0.8f * v);
    }
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}
} // namespace

TEST (QUOXSamplerViewportDisplay, PlayPositionsOfPlayingVoicesAreDrawnWhereTheyRead)
{
    SampleFixture f;
    samplerOnly (f.processor);
    play (f.processor, 4, 60);
    const auto positions = playPositions (f.processor);
    ASSERT_EQ (positions.size(), 1u);
    // Four blocks at 48 kHz of a 44.1 kHz sample at its root key: about 1880 samples in.
    EXPECT_NEAR (positions[0], 4 * 512 * 44100.0 / 48000.0, 40.0);

    f.view.updateOverlay();
    const auto& image = f.view.displayImage;
    const float samplesPerPixel = (float) f.sampleLength() / ((float) f.view.getWidth() * f.view.screenScaleX);
    const float x = (float) positions[0] / samplesPerPixel;
    // The one-unit line at a fractional x covers most of the pixel that starts below x - 0.5.
    const int column = juce::roundToInt (x - 0.5f), row = 5;
    const auto marks = QUOXWaveTableViewEdits::themeColour (&f.processor, 169);
    // Colour 169 is translucent: the mark is that colour laid over the waveform, on at least half
    // of the pixel; six pixels away the waveform shows unchanged.
    const auto under = f.view.waveformImage.getPixelAt (column, row), expected = under.overlaidWith (marks);
    ASSERT_GT (distance (under, expected), 30);
    EXPECT_LE (distance (image.getPixelAt (column, row), expected), distance (under, expected) / 2 + 2);
    EXPECT_EQ (image.getPixelAt (column + 6, row), f.view.waveformImage.getPixelAt (column + 6, row));

    // The sampler switched off: no marks are published any more.
    f.processor.setParameterText ("m_bSamplerOnOff", "Off", false);
    play (f.processor, 1);
    EXPECT_TRUE (playPositions (f.processor).empty());
}

TEST (QUOXSamplerViewportDisplay, TheTimerRedrawsTheOverlayWhileTheSamplerPlays)
{
    SampleFixture f;
    f.editorView.addToDesktop (0);
    f.editorView.setVisible (true);
    samplerOnly (f.processor);
    auto& sound = *f.processor.engine.poly.synthesiser.sounds.front();
    f.view.timerCallback(); // the pending render
    sound.playbackStarted = false;
    f.view.timerCallback();
    EXPECT_FALSE (f.view.overlayPending); // nothing plays: nothing to redraw

    play (f.processor, 1, 60);
    EXPECT_TRUE (sound.playbackStarted.load());
    f.view.timerCallback();
    EXPECT_TRUE (f.view.overlayPending);
    EXPECT_FALSE (sound.playbackStarted.load());

    // The sound is replaced (the one that played is freed at a block's end); the flag lives on.
    f.processor.setSamplerSound (sineSample (1000, 100.0));
    play (f.processor, 2);
    f.view.timerCallback();
    f.editorView.removeFromDesktop();
}

TEST (QUOXSamplerViewportDisplay, TheWheelZoomsAndKeepsThePointUnderTheMouse)
{
    SampleFixture f;
    ASSERT_EQ (wavScale (f.processor), 1.0f);
    struct Step
    {
        float mouseX;      // in view units, where the mouse points
        float deltaY;
        int zoom;          // afterwards
        int viewPosition;  // afterwards
    };
    // The mouse stays at x 300 of the viewport: its point in the view is 300 + the view position.
    const Step steps[] = {
        { 300.0f, 0.2f, 2, 300 },   // 1 + 5 x 0.2
        { 600.0f, 0.6f, 5, 1200 },  // 2 + 3: trunc (600 x 3000 / 1200 - 300)
        { 1500.0f, 0.0f, 5, 1200 }, // no vertical travel: ignored
        { 1500.0f, -100.0f, 1, 0 }, // down to the smallest zoom
    };
    for (const auto& s : steps)
    {
        const float fraction = s.mouseX / (float) f.view.getWidth();
        f.view.mouseWheelMove (mouseEvent (f.view, { s.mouseX, 50.0f }, { s.mouseX, 50.0f }), wheel (s.deltaY));
        EXPECT_EQ (f.view.zoomFactor, s.zoom) << s.mouseX;
        EXPECT_EQ (wavScale (f.processor), (float) s.zoom) << s.mouseX;
        EXPECT_EQ (f.view.getWidth(), 600 * s.zoom) << s.mouseX;
        EXPECT_EQ (f.view.getHeight(), 100);
        EXPECT_EQ (f.loopViewport.getViewPositionX(), s.viewPosition) << s.mouseX;
        if (s.zoom > 1)
        {
            // The same sample lies under the mouse.
            EXPECT_NEAR ((float) (f.loopViewport.getViewPositionX() + 300) / (float) f.view.getWidth(), fraction, 0.002f) << s.mouseX;
        }
    }
    EXPECT_TRUE (f.view.needsRender);
}

TEST (QUOXSamplerViewportDisplay, OneAndTwoSampleSelectionsGiveFiniteResults)
{
    for (int length : { 1, 2 })
    {
        SampleFixture f;
        ASSERT_TRUE (f.view.setSelection (500, 500 + length - 1));
        f.view.analyseSelection();
        EXPECT_EQ (f.view.estimatedFrequency, 0.0) << length;
        EXPECT_EQ (f.processor.parameterState.getRawParameterValue ("m_iWavWTPos")->load(), 1.0f) << length;
        f.view.updateOverlay();
        for (int id : { 16, 17, 15, 22, 20 })
            f.view.handleMenuResult (id);
        EXPECT_TRUE (std::isfinite (QUOXGuiTest::valueOf (f.processor, "m_fLFOFreq_LFO5"))) << length;
        const auto played = f.playedAfterBlocks();
        for (int p = 0; p < played->numPositions.load(); ++p)
            for (float v : played->positions[(size_t) p].naiveTable)
                ASSERT_TRUE (std::isfinite (v)) << length << " " << p;
    }
}

TEST (QUOXSamplerViewportDisplay, CuttingOutEverythingLeavesAnEmptySampleThatEveryEntryHandles)
{
    SampleFixture f (3000);
    f.view.selectAll();
    f.view.handleMenuResult (9);
    const auto saved = f.processor.getSamplerSound();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->data.getNumSamples(), 0);
    EXPECT_EQ (saved->loopStart, 0);
    EXPECT_EQ (saved->loopEnd, 0);
    EXPECT_EQ (f.view.selectionStart, 0);
    EXPECT_EQ (f.view.selectionEnd, -1);

    const auto table = f.bank.getCurrentWaveTable();
    for (int id : { 1, 19, 9, 10, 11, 15, 16, 17, 20, 21, 22, 23 })
        f.view.handleMenuResult (id);
    f.drag (10.0f, 590.0f);
    f.view.mouseDoubleClick (mouseEvent (f.view, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    f.view.updateContent();
    f.view.analyseSelection();
    EXPECT_EQ (f.newest(), table); // nothing to resample
    samplerOnly (f.processor);
    play (f.processor, 2, 60);
    f.view.handleMenuResult (8);
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
}

TEST (QUOXSamplerViewportDisplay, SnapReadsInsideTheSampleAtItsEnd)
{
    // Lengths around the view's width, so the last columns map onto the last samples; a sample
    // that alternates sign crosses zero at every index.
    for (int length : { 599, 600, 601, 1199, 1201 })
    {
        SampleFixture f;
        auto sample = std::make_unique<QUOXSamplerSound>();
        sample->midiNotes.setRange (0, 128, true);
        sample->data.setSize (1, length);
        for (int i = 0; i < length; ++i)
            sample->data.setSample (0, i, (i % 2) == 0 ? 0.5f : -0.5f);
        sample->editedData.makeCopyOf (sample->data);
        f.processor.setSamplerSound (std::move (sample));
        f.view.snapEnabled = true;
        f.view.updateContent();
        f.drag (300.0f, 599.0f);
        EXPECT_LE (f.view.selectionEnd, length - 1) << length;
        f.drag (599.0f, 0.0f);
        EXPECT_GE (f.view.selectionStart, 0) << length;
        f.view.setZoomFactor (3);
        f.loopViewport.setViewPosition (f.view.getWidth() - 600, 0);
        f.view.updateContent();
        EXPECT_TRUE (f.view.waveformImage.isValid()) << length;
    }
}

// The sample view with a WAV file dropped on it, a voice playing, in each skin: pixel probes and
// one PNG per skin in the build tree to look at.
TEST (QUOXSamplerViewportDisplay, EachSkinDrawsADroppedSampleWithItsSelectionAndPlayPosition)
{
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("sampleview-shots");
    outFolder.createDirectory();
    const auto wav = outFolder.getChildFile ("pluck.wav");
    writeTestWav (wav, 44100, 44100.0);
    for (int skin = 0; skin < 4; ++skin)
    {
        SampleFixture f;
        f.processor.skinIndex = skin;
        f.view.sendLookAndFeelChange();
        f.loopViewport.setBounds (0, 250, 800, 160);
        f.view.setSize (800, 160);
        ASSERT_TRUE (f.view.isInterestedInFileDrag ({ wav.getFullPathName() }));
        f.view.filesDropped ({ wav.getFullPathName() }, 10, 10);
        ASSERT_EQ (f.sampleLength(), 44100) << skin;
        EXPECT_EQ (f.view.selectionEnd, 44099) << skin;
        ASSERT_TRUE (f.view.setSelection (4410, 22049));
        f.view.analyseSelection();
        EXPECT_NEAR (f.view.estimatedFrequency, 110.0, 2.0) << skin;
        samplerOnly (f.processor);
        play (f.processor, 8, 60);
        // The playing sound holds the one copy the voices read, not the loader's second one.
        const auto* playing = f.processor.engine.poly.synthesiser.sounds.front()->playingSound();
        ASSERT_NE (playing, nullptr);
        EXPECT_EQ (playing->data.getNumSamples(), 44100);
        EXPECT_EQ (playing->editedData.getNumSamples(), 0);
        f.view.updateContent();
        const auto shot = f.view.displayImage;
        auto& lf = f.processor.getCurrentLookAndFeel();
        // Background colour 61 at the top-left, inside the frame and above the waveform.
        EXPECT_LT (distance (shot.getPixelAt (3, 4), lf.findThemeColour (61)), 10) << skin;
        // The selection's top edge in white over the frame.
        // (the one-unit line on row 0 covers half of it).
        const auto whiteness = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
        EXPECT_GT (whiteness (shot.getPixelAt (200, 0)), whiteness (shot.getPixelAt (50, 0)) + 150) << skin;

        juce::FileOutputStream out (outFolder.getChildFile ("sampleview-skin" + juce::String (skin) + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}

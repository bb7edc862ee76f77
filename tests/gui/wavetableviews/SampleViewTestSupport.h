/*
 * Builds a sine-wave sampler sound and shows it in the sample view for tests. SampleFixture starts
 * from the already playing processor of ViewFixture, hands it the sound, then wires and sizes the
 * view before its first content update. Tests then drag across the view and read back the
 * processor's sample length.
 */
#pragma once

#include "WaveTableViewTestSupport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include <cmath>
#include <memory>

namespace wtviews
{
// A sine of `frequency` Hz, 0.8 peak, in every channel (the right one a quarter period later).
inline std::unique_ptr<QUOXSamplerSound> sineSample (int length, double frequency, double rate = 44100.0, int channels = 1)
{
    auto sample = std::make_unique<QUOXSamplerSound>();
    sample->name = "sine.wav";
    sample->midiNotes.setRange (0, 128, true);
    sample->sourceSampleRate = rate;
    sample->data.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            sample->data.setSample (c, i, 0.8f * (float) std::sin (2.0 * M_PI * frequency * i / rate + 0.5 * M_PI * c));
    // A separate equal copy, so the two buffers differ only once something edits one of them.
    sample->editedData.makeCopyOf (sample->data);
    return sample;
}

// The sample view in its viewport ("c_viewportWAVLoop", 600 x 100) below the other views.
struct SampleFixture : ViewFixture
{
    juce::Viewport loopViewport { "c_viewportWAVLoop" };
    QUOXSamplerViewport view;

    explicit SampleFixture (int length = 44100, int positions = 8) : ViewFixture (positions)
    {
        processor.setSamplerSound (sineSample (length, 440.0));
        editorView.addAndMakeVisible (loopViewport);
        loopViewport.setBounds (0, 250, 600, 100);
        loopViewport.setScrollBarsShown (false, false, false, true);
        view.processor = &processor;
        view.controller = &controller;
        // The false keeps ownership here: the view is a member, so the viewport must not delete
        // it.
        loopViewport.setViewedComponent (&view, false);
        view.setSize (600, 100);
        view.updateContent();
    }

    void drag (float from, float to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Height 50 is the middle of the 100-pixel view, so only x varies.
        dragThrough (view, { from, 50.0f }, { { to, 50.0f } }, mods);
    }

    int sampleLength() const
    {
        // Gives 0 both without a sound and for one without channels.
        const auto s = processor.getSamplerSound();
        return s != nullptr && s->data.getNumChannels() > 0 ? s->data.getNumSamples() : 0;
    }
};
} // namespace wtviews

#pragma once

#include "../wavetableviews/WaveTableViewTestSupport.h"

#include <memory>

// A processor that has played one block of a table of `positions` positions in bank A, and the
// WT EDITOR page built on it off-screen.
struct WaveTablePageFixture
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);
    std::unique_ptr<QUOXWaveTableEditorComponent> page;

    explicit WaveTablePageFixture (int positions = 8)
    {
        bank.setWaveTable (wtviews::makeTable (&processor.engine.m_settingsObject, positions));
        processor.prepareToPlay (48000.0, 512);
        block();
        page = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
    }
    ~WaveTablePageFixture()
    {
        page.reset();
        processor.releaseResources();
    }

    void block()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

#pragma once

#include <array>

class QUOXAudioProcessor;

// What the look-and-feel asks of the editor's own controls while drawing them: the processor they
// belong to (MIDI-learn highlight, modulation ring) and, for parameter-bound controls, the state the
// modulation ring keeps between paints. Controls derive from it; framework widgets do not.
class QUOXLookAndFeelClient
{
public:
    static constexpr int kNumVoiceTrails = 16;

    virtual ~QUOXLookAndFeelClient() = default;

    // The processor the control belongs to; null while none is set.
    virtual QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept = 0;
    // True for parameter-bound controls (modulation targets, MIDI-learn highlight of buttons).
    virtual bool isParameterBoundControl() const noexcept { return false; }
    // Ring position at which the previous paint drew each voice's trail (parameter-bound sliders);
    // null for controls without one.
    virtual std::array<float, kNumVoiceTrails>* getLastDrawnVoicePositions() noexcept { return nullptr; }
};

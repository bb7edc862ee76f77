#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The picture in one matrix row: how the slot maps its source to the modulation amount (slope from
// the value, bend from the curve), with a marker per sounding voice at that voice's source value.
// It redraws into an image at screen resolution only when something shown has changed; a 50 ms
// timer polls, while the MATRIX tab is showing. It reads the slot's parameters, in-use flag and the
// engine's published source values through atomics.
class QUOXModMatCurveDisplay : public juce::Component,
                               private QUOXFrameTimer
{
public:
    static constexpr int kTimerMs = 50;

    QUOXModMatCurveDisplay (QUOXAudioProcessor* processor, QUOXAudioProcessorEditor* editor, int slotIndex);
    ~QUOXModMatCurveDisplay() override;

    void updateCurve (bool force);
    void setPolling (bool shouldPoll)
    {
        if (shouldPoll)
            startTimer (kTimerMs);
        else
            stopTimer();
    }
    bool isPolling() const { return isTimerRunning(); }

    // The bend factor of a slot's value v (-100..100) and curve c.
    static double bendFactor (float value, float curve);
    // The path along which the markers sit, and the corner segment when the bend is at a limit, for
    // a display of local size w x h at zoom factors zx, zy.
    static juce::Path curvePath (float value, double bend, float w, float h, float zx, float zy, juce::Path* cornerSegment = nullptr);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void lookAndFeelChanged() override { resized(); }
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Image displayedImage, backgroundImage, inactiveImage;
    QUOXAudioProcessor* processor = nullptr;
    QUOXAudioProcessorEditor* editor = nullptr;
    double lastShape = -999.0;
    float lastValue = -999.0f;
    std::array<float, 16> lastVoiceValues {};
    int slotIndex = 0;
    bool inactiveShown = false;
    float screenScaleX = 1.0f, screenScaleY = 1.0f;
    int drawCount = 0;

private:
    void timerCallback() override { updateCurve (false); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXModMatCurveDisplay)
};

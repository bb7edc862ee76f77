#pragma once

#include "gui/shell/QUOXTabPageTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXDragMatrix;
class QUOXModMatCurveDisplay;

// The MATRIX tab: one row per modulation matrix slot (its five controls, curve display and delete
// button), the column captions, the button that clears every slot and the maximize button. The
// rows are built with the panel, so their controls (and MIDI mappings to them) exist before the tab
// was ever shown.
class QUOXMatrixComponent : public juce::Component,
                            public juce::Button::Listener,
                            public QUOXTabPageTimers
{
public:
    static constexpr int kNumRows = 16;

    QUOXMatrixComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXMatrixComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Resets every slot to no source, no destination, value and curve 0 and the second polarity:
    // one host gesture per parameter, all in one undo step.
    void clearAllSlots();
    QUOXModMatCurveDisplay* getCurveDisplay (int slot) const;
    // Forces every row's curve to redraw (the main frame's refresh).
    void updateAllCurves();
    // The curve timers run only while the tab shows.
    void setCurveTimersRunning (bool shouldRun);
    void stopDisplayTimers() override { setCurveTimersRunning (false); }
    void startDisplayTimers() override { setCurveTimersRunning (true); }

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::OwnedArray<QUOXDragMatrix> rows;
    bool rowsBuilt = false;
    std::unique_ptr<juce::Button> c_iconDelSlots;
    std::unique_ptr<juce::Label> labelSource, labelDestination, labelPolarity, labelValue, labelCurve;
    std::unique_ptr<juce::Button> maximizeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXMatrixComponent)
};

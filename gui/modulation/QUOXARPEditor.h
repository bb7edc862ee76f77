#pragma once

#include "gui/modulation/QUOXModulationPicture.h"

#include <functional>

class CQUOXARPData;
struct ArpStep;

// The arpeggiator's step display: one column per step with a velocity bar and a pitch marker as
// wide as the step's gate, the playing step highlighted, the pattern's length in beats or ms.
// Clicks set octaves and gates, drags semitones and velocities, and a dropped ".mid" file
// becomes the pattern. Changes go to the edited copy only, under its edit lock with the step
// re-checked against the pattern as it is then. Message thread only.
class QUOXARPEditor : public QUOXModulationPicture,
                      public juce::FileDragAndDropTarget
{
public:
    static constexpr int kTimerMs = 50;

    QUOXARPEditor (QUOXAudioProcessor* processor, CQUOXARPData* editedData, CQUOXARPData* audioData);
    ~QUOXARPEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void render (bool force);
    void drawOverlay() override {}

    // The column under a component x (may lie outside 0 to n - 1).
    int columnAt (float x) const;
    // The length label of the pattern and the arpeggiator's timing as they are now.
    juce::String lengthLabel() const;

    // Told on the timer when the played pattern changed, and after a file drop.
    std::function<void()> onPatternChanged;

    // Told why a dropped file was refused; by default a message box says it.
    std::function<void (const juce::String&)> onDropRefused;

private:
    int numSteps() const;
    // Changes step i under the pattern's lock when it still exists; raises the hand-over request.
    void editStep (int i, const std::function<bool (ArpStep&)>& change);
    int velocityAt (float y) const;

    CQUOXARPData* editedData = nullptr;
    CQUOXARPData* audioData = nullptr;
    int draggedStep = -1;
    int hoveredStep = -1;
    juce::Point<int> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXARPEditor)
};

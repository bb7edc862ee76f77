#pragma once

#include "gui/modulation/QUOXModulationPicture.h"

#include <functional>

class QUOXAudioProcessor;
class CQUOXMSEGData;

// The graphical editor of one step sequencer's pattern: the curve the step heights, glide, gate
// and invert give, the loop-start and sustain markers, a grid of beats (synchronised) or seconds
// with the pattern's length, and the play position while a voice sounds. A click or a drag sets
// step heights; the context menu types one in.
//
// Like the MSEG editor it changes only the edited record, under its edit lock and re-checking the
// step against the record as it is then, draws from a copy taken under the lock, and guards
// every division by the pattern's step count and speed (patch data may hold 0). Message thread only.
class QUOXStepSeqEditor : public QUOXModulationPicture
{
public:

    QUOXStepSeqEditor (QUOXAudioProcessor* processor, CQUOXMSEGData* editedData, CQUOXMSEGData* audioData);
    ~QUOXStepSeqEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void timerCallback() override;

    void render (bool force);
    void drawOverlay() override;

    // The step under a position in component coordinates (strictly inside its columns), -1 for none.
    int stepAt (float x) const;
    // The height a position gives, 0 to 1.
    float heightAt (float y) const;
    // Sets step i to height v under the record's lock; false when the step no longer exists or v
    // is not finite.
    bool setStep (int step, float v);

    // The grid lines (image x) and the length label of the pattern as it is now.
    struct Grid
    {
        std::vector<float> lines;
        std::vector<bool> bold;
        juce::String label;
    };
    Grid computeGrid() const;

    // Told on the timer when the played pattern changed (an edit taken over, a patch loaded).
    std::function<void()> onPatternChanged;

    // Replaces how menus are shown (tests choose instead of a person).
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> showMenu;

    CQUOXMSEGData* getEditedData() const noexcept { return editedData; }

private:
    int numSteps() const;
    void openValueDialog (int step, juce::Point<int> at);

    CQUOXMSEGData* editedData = nullptr;
    CQUOXMSEGData* audioData = nullptr;
    int dragIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXStepSeqEditor)
};

#pragma once

#include "engine/modulation/MSEGControlPoint.h"
#include "gui/modulation/QUOXModulationPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class QUOXAudioProcessor;
class CQUOXMSEGData;

// The graphical editor of one multi-segment envelope: control points joined by curved segments
// over a filled area, loop and phase markers, a beat grid while synchronised, the times in a
// bottom row and a mark per sounding voice. Dragging moves points and bends segments; the context
// menu adds, deletes and flags points and copies whole envelopes.
//
// The editor changes only the edited record, always under its edit lock and re-checking every
// index against the record as it is then (the patch loader and the engine's re-timing write it
// too), and raises the hand-over request when a change is complete. It draws from a copy taken
// under the lock and never holds the lock while painting, so the audio thread's try-lock is at
// most delayed by a copy. Message thread only.
class QUOXMSEGEditor : public QUOXModulationPicture
{
public:
    // The most points a picture shows (the record never holds more).
    static constexpr int kMaxDrawnPoints = 1024;

    // Context-menu command ids.
    enum Command
    {
        addPoint = 1,
        deletePoint = 2,
        typeInX = 12,
        typeInY = 13,
        toggleDecay = 20,
        toggleLoopStart = 21,
        toggleSustain = 22,
        toggleMPELift = 23,
        clearLoopPoints = 24,
        copyMSEG = 30,
        pasteMSEG = 31
    };

    QUOXMSEGEditor (QUOXAudioProcessor* processor, CQUOXMSEGData* editedData, CQUOXMSEGData* audioData, int msegIndex);
    ~QUOXMSEGEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void timerCallback() override;

    // Renders the picture again; without force only while showing and when something changed.
    void render (bool force);
    void drawOverlay() override;

    // The hit under a position in the editor's coordinates with radius r: the index of a point
    // (isSegment false) or of the end point of a segment (isSegment true), -1 for none.
    struct Hit
    {
        int index = -1;
        bool isSegment = false;
    };
    Hit findHit (float mx, float my, float r) const;

    // Carries out a context-menu command for a press at (mx, my) on hit index d, pointsAtPress
    // being the record's size then. Unknown ids, and ids whose point is gone, do nothing.
    void runCommand (int commandId, int d, int pointsAtPress, float mx, float my);

    // Applies a typed value to point index (x or y), clamped; false (nothing written) when the
    // value is not finite or the point no longer exists.
    bool applyTypedValue (int index, bool isXValue, float value);

    // Builds the context menu offered for a hit (ids and texts as shown).
    static juce::PopupMenu buildMenu (const Hit& hit);

    // Tests and the pane: where the value dialog opened last (null when none is open).
    juce::Component* getOpenDialog() const { return openDialog.getComponent(); }
    // Replaces how menus are shown (tests choose the command instead of a person).
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> showMenu;

    CQUOXMSEGData* getEditedData() const noexcept { return editedData; }
    QUOXAudioProcessor* getProcessor() const noexcept { return processor; }

    float getHitRadius() const noexcept { return hitRadius; }
    int getHoverIndex() const noexcept { return hoverIndex; }

private:
    // What one render needs of the edited record, copied under its lock.
    struct Snapshot
    {
        std::vector<MSEGControlPoint> points;
        int envMode = 0;
        bool synch = false;
        int timeBeats = 0;
        double attackTime = 0, decayTime = 0, releaseTime = 0;
        double attackExternal = 0, decayExternal = 0, releaseExternal = 0;
        double attackSteps = 0, decaySteps = 0, releaseSteps = 0;
        bool hasAttack = false, hasRelease = false;
    };
    Snapshot takeSnapshot();
    std::vector<juce::Point<float>> pointPositions() const; // editor coordinates, under the lock
    juce::Point<float> valuesAt (float px, float py) const;
    void clampToNeighbours (std::vector<MSEGControlPoint>& points, int i) const;
    void updateMarkers();
    void cleanUpTimes();
    // Runs change on the edited record under its lock and raises the hand-over request after it.
    void editRecord (const std::function<void (CQUOXMSEGData&)>& change);
    void openValueDialog (int d, bool isXValue);
    void updateTimeSliders();
    void drawLabels (juce::Graphics& g, const Snapshot& snap, double totalMs, const juce::Font& font);

    CQUOXMSEGData* editedData = nullptr;
    CQUOXMSEGData* audioData = nullptr;
    float hitRadius = 8.0f;
    int msegIndex = 0;
    int hoverIndex = -1;
    int dragIndex = -1;
    bool dragCurve = false;
    float dragStartCurvy = 0.5f;
    juce::Point<float> pressPosition;
    juce::Component::SafePointer<juce::Component> openDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXMSEGEditor)
};

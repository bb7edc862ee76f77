#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CQUOXOscillatorBank;
class CQUOXWaveTable;
class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXWaveTableEditorComponent;

// The row of cycle thumbnails of the edited bank's wavetable, one cell per position and one "add"
// cell, inside the horizontally scrolling viewport "c_viewportPositions". Selects positions and
// ranges, exchanges two positions by drag, grows or shrinks the table from the add cell.
class QUOXPositionViewport : public juce::Component,
                             public QUOXFrameTimer,
                             public juce::FileDragAndDropTarget
{
public:
    QUOXPositionViewport();
    ~QUOXPositionViewport() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void startStripTimer (int intervalMs = 50);
    // The cells' width factor (the editor's zoom, 1 to 16): re-rendered and resized to it.
    void setZoom (int zoom);
    void updateContent (bool force);

    // "3-7/10" for the range 2..6 of ten positions; "1-1/1" for one selected position.
    static juce::String getPositionLabelText (const CQUOXWaveTable& table);
    static void selectAllPositions (QUOXWaveTableEditorComponent* controller);

    // Writes position `position` of the table as one single-cycle file; the menu's single export.
    // Reports the outcome through the controller's alert; true when written.
    bool exportSingleCycle (const CQUOXWaveTable& table, int position, const juce::File& target);
    // One file per position of first..last, named name + (p + 1) + extension beside the target.
    // Returns how many were written.
    int exportPositions (const CQUOXWaveTable& table, int first, int last, const juce::File& target);

    // The position menu, and what choosing item id of it does; kept is the table and cell the cell
    // under the click that opened it.
    juce::PopupMenu buildPositionMenu() const;
    void handlePositionMenuResult (int id, const std::shared_ptr<CQUOXWaveTable>& kept, int cell);

    // The cell under a strip x coordinate.
    int cellAt (int x) const;
    float getPitch() const { return cellWidth + cellGap; }

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    QUOXWaveTableEditorComponent* controller = nullptr;
    // Where the toolbar's position label is written; unset: nowhere.
    std::function<void (const juce::String&)> onPositionLabel;
    // What the menu's alerts go through; tests read it.
    std::function<void (bool success, const juce::String& title, const juce::String& message)> onExportDone;

    bool needsRender = true;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Image stripImage;
    float screenScaleX = 1.0f, screenScaleY = 1.0f;
    int widthFactor = 8;
    float thumbWidth = 60.0f, thumbHeight = 38.0f, cellWidth = 62.0f, cellGap = 1.0f;
    bool isDragging = false, isAddDragging = false;
    int dragStartPosition = 0, dragEndPosition = 0;
    int hoverPosition = -1;
    int firstDrawnCell = 0;
    int renderCount = 0;

private:
    CQUOXOscillatorBank* getBank() const;
    juce::Colour colour (int id) const;
    juce::Viewport* getPositionsViewport() const;
    juce::Rectangle<int> getVisibleArea() const;
    void updateGeometry();
    void refreshEditor();
    void showPositionMenu (int cell);
    // Items 3, 4, 8 to 12 and 22 to 25: the controller's position command under the edit lock.
    void runPositionCommand (int id);
    void reportExport (bool success, const juce::String& title, const juce::String& message);

    QUOXViewTimer viewTimer { *this, *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXPositionViewport)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPositionViewport)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXComboPreset;
class QUOXPresetComponent;
class QUOXLookAndFeel;

// The preset browser's table: the index's search result in eight columns, sorted by a click on a
// column title; a click loads the row's preset, a double click also closes the browser, a right
// click opens the row menu; the Rating column holds star cells. Owns no preset data.
class QUOXPresetTableComponent : public juce::Component,
                                 public juce::TableListBoxModel
{
public:
    QUOXPresetTableComponent (QUOXAudioProcessor* processor, QUOXComboPreset* presetBox, QUOXPresetComponent* owner);
    ~QUOXPresetTableComponent() override;

    void lookAndFeelChanged() override;
    void resized() override;

    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& event) override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool forward) override;

    static juce::String getCellText (QUOXAudioProcessor* processor, int row, int columnId);
    // The row menu's result for presetID (rename, tags, favourites).
    void handleRowMenuResult (int result, const juce::String& presetID);
    // Selects the loaded preset's row alone, without loading anything; false when none shows it.
    bool selectPresetRow (const juce::String& presetID, bool scrollNear);

    juce::TableListBox table;
    juce::Colour textColour;
    QUOXAudioProcessor* processor = nullptr;
    QUOXComboPreset* presetBox = nullptr;
    QUOXPresetComponent* owner = nullptr;

private:
    QUOXLookAndFeel* currentSkin() const;
    void setColumnWidths();
    // The editor width the columns are sized by, 0 without an editor.
    int editorWidth() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetTableComponent)
};

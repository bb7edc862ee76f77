#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/presets/QUOXPresetStatusLabel.h"
#include "gui/presets/QUOXPresetTableComponent.h"
#include "gui/presets/QUOXPresetTreeHeader.h"
#include "gui/presets/QUOXValueTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QUOXAudioProcessor;
class QUOXComboPreset;
class QUOXLookAndFeel;

// The preset browser: an overlay over the editor's main area with four filter trees, a search
// field and the preset table. It owns no preset data: it writes the index's filter lists, has the
// index rebuild its search result, then sorts and re-selects the table.
class QUOXPresetComponent : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::KeyListener,
                            public juce::Button::Listener,
                            private QUOXFrameTimer,
                            private juce::FocusChangeListener
{
public:
    using PresetTableComponent = QUOXPresetTableComponent;

    QUOXPresetComponent (QUOXAudioProcessor* processor, QUOXComboPreset* presetBox);
    ~QUOXPresetComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void buttonClicked (juce::Button* button) override;

    void applyBrowserFilter();
    void selectCurrentPresetRow();
    void clearBrowserFilter();
    void rebuildPresetTrees();
    // Opens the rename (true) or tags dialog for the row's presetID in a call-out box.
    void openPresetDialog (bool rename, const juce::String& presetID);
    // A file action's message in the title row (the empty text clears it).
    void showStatus (const juce::String& message);
    // While the processor scans the preset folder in the background, the title row counts the
    // files met; once the new index is in, the trees and the table show it. Idle otherwise.
    void followPresetScan();
    static juce::String scanningText (int filesFound);
    // The preset folder was opened in another program: once the keyboard focus has left this
    // window and come back into it, the folder is scanned again.
    void rescanWhenUserReturns();
    bool isWaitingForUserReturn() const { return returnWatch != ReturnWatch::idle; }
    bool isUserAway() const { return returnWatch == ReturnWatch::waitingToReturn; }

    QUOXLookAndFeel* currentSkin() const;

    QUOXAudioProcessor* processor = nullptr;
    QUOXComboPreset* presetBox = nullptr;
    float rowHeight = 50.0f;
    juce::Font treeFont;
    // The skin's font of the search field (see QUOXFallbackText::applyCoveringFont).
    juce::Font searchFont;
    std::array<std::unique_ptr<QUOXValueTreeItem>, 4> rootItems;

    std::unique_ptr<PresetTableComponent> presetTable;
    std::unique_ptr<juce::TextEditor> searchText;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> clearFilterButton, closeButton;
    std::unique_ptr<juce::Label> searchLabel;
    juce::TreeView treeViewFiles { "treeViewFiles" }, treeViewCategory { "treeViewCategory" },
        treeViewAuthor { "treeViewAuthor" }, treeViewTags { "treeViewTags" };
    std::array<std::unique_ptr<QUOXPresetTreeHeader>, 4> treeHeaders;
    std::unique_ptr<QUOXPresetStatusLabel> statusLabel;

    std::array<juce::TreeView*, 4> trees() { return { &treeViewFiles, &treeViewCategory, &treeViewAuthor, &treeViewTags }; }

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    enum class ReturnWatch
    {
        idle,
        waitingToLeave,
        waitingToReturn
    };
    ReturnWatch returnWatch = ReturnWatch::idle;

    bool filtering = false;
    static constexpr int kScanProgressIntervalMs = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetComponent)
};

#pragma once

#include "gui/controls/QUOXComboBox.h"
#include "gui/presets/QUOXPresetDialogBase.h"

// The rename dialog: a category and a name for the loaded preset; the file becomes
// category + " " + name + ".qmp" in its folder.
class QUOXManualRenameEditor : public QUOXPresetDialogBase,
                               public juce::ComboBox::Listener
{
public:
    // The box's 28 items; the first and fourth end in a blank.
    static const char* const kCategoryItems[28];

    QUOXManualRenameEditor (QUOXAudioProcessor* processor, QUOXPresetComponent* presetComponent, const juce::String& presetID);
    ~QUOXManualRenameEditor() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}

    juce::TextEditor* const nameField;
    std::unique_ptr<QUOXComboBox> categoryBox;

protected:
    juce::String apply() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualRenameEditor)
};

#pragma once

#include "gui/presets/QUOXPresetDialogBase.h"

// The tags dialog: the loaded preset's tag text, stored as typed and written into its file.
class QUOXManualTagsEditor : public QUOXPresetDialogBase
{
public:
    QUOXManualTagsEditor (QUOXAudioProcessor* processor, QUOXPresetComponent* presetComponent, const juce::String& presetID);

    void resized() override;

    std::unique_ptr<juce::Label> hintLabel;
    juce::TextEditor* const tagsField;

protected:
    juce::String apply() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXManualTagsEditor)
};

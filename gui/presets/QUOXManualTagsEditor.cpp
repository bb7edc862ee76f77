/*
 * Shows a hint on separators above the base class's text field and passes the typed text, unsplit,
 * to the file action that stores tags when OK calls apply().
 */
#include "gui/presets/QUOXManualTagsEditor.h"

#include "gui/presets/QUOXPresetFileActions.h"
#include "processor/QUOXAudioProcessor.h"

QUOXManualTagsEditor::QUOXManualTagsEditor (QUOXAudioProcessor* p, QUOXPresetComponent* component, const juce::String& id)
    : QUOXPresetDialogBase (p, component, id), tagsField (textField.get())
{
    hintLabel = std::make_unique<juce::Label> ("new label", "Separate tags with space ( ), comma (,) or hashtag (#)");
    hintLabel->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    hintLabel->setJustificationType (juce::Justification::centredLeft);
    hintLabel->setEditable (false, false, false);
    addAndMakeVisible (*hintLabel);
    // Triggers resized() straight away, so hintLabel must have been made before.
    setSize (600, 60);
}

void QUOXManualTagsEditor::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    hintLabel->setBounds (juce::roundToInt (0.0133f * W), juce::roundToInt (0.15f * H), juce::roundToInt (0.9717f * W), juce::roundToInt (0.1833f * H));
    // At 600 x 60 the field spans x 8 to 480, leaving 8 pixels before the OK button at 488.
    tagsField->setBounds (juce::roundToInt (0.0133f * W), juce::roundToInt (0.5f * H), juce::roundToInt (0.7867f * W), juce::roundToInt (0.3f * H));
    placeButtons();
}

juce::String QUOXManualTagsEditor::apply()
{
    return QUOXPresetFileActions::storeTags (*processor, presetID, tagsField->getText());
}

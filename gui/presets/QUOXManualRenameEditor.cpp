/*
 * Lets the user pick a category and type a name, then hands both to the rename file action. The
 * base class owns the text field and the OK and Cancel buttons, and calls apply() on OK; nameField
 * is a second pointer to the base's field.
 */
#include "gui/presets/QUOXManualRenameEditor.h"

#include "gui/presets/QUOXPresetFileActions.h"
#include "processor/QUOXAudioProcessor.h"

const char* const QUOXManualRenameEditor::kCategoryItems[28] = {
    "AR Arpeggio ", "AT Atmosphere", "BA Bass",     "BR Brass ",          "BL Bell",        "CH Chord",         "DK Drum kit",
    "DR Drum",      "DL Drum loop",  "FX Effect",   "GT Guitar",          "IN Instrument",  "KB Keyboard",      "LD Lead",
    "MA Mallet",    "OR Organ",      "OC Orchestral", "PD Pad",           "PN Piano",       "PL Plucked",       "RI Riser",
    "RD Reed",      "ST String",     "SY Synth",    "SQ Sequence / Split", "TG Trancegate", "VC Vocal / Voice", "WW Woodwind",
};

QUOXManualRenameEditor::QUOXManualRenameEditor (QUOXAudioProcessor* p, QUOXPresetComponent* component, const juce::String& id)
    : QUOXPresetDialogBase (p, component, id), nameField (textField.get())
{
    categoryBox = std::make_unique<QUOXComboBox> ("c_presetCategoryCombo");
    categoryBox->setExplicitFocusOrder (1);
    categoryBox->setEditableText (false);
    categoryBox->setJustificationType (juce::Justification::centredLeft);
    categoryBox->setTextWhenNothingSelected ({});
    categoryBox->setTextWhenNoChoicesAvailable ("(no choices)");
    // Item ids start at 1, because a ComboBox keeps id 0 for "nothing selected".
    for (int i = 0; i < 28; ++i)
        categoryBox->addItem (kCategoryItems[i], i + 1);
    categoryBox->addListener (this);
    addAndMakeVisible (*categoryBox);
    // Comes last: setSize calls resized() at once, which needs categoryBox to exist.
    setSize (600, 60);
}

QUOXManualRenameEditor::~QUOXManualRenameEditor()
{
    categoryBox->removeListener (this);
}

void QUOXManualRenameEditor::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // At 600 x 60 the box gets 16, 8, 69 x 18 and the name field below it 16, 30, 464 x 18.
    categoryBox->setBounds (juce::roundToInt (0.0267f * W), juce::roundToInt (0.1333f * H), juce::roundToInt (0.115f * W), juce::roundToInt (0.3f * H));
    nameField->setBounds (juce::roundToInt (0.0267f * W), juce::roundToInt (0.5f * H), juce::roundToInt (0.7733f * W), juce::roundToInt (0.3f * H));
    placeButtons();
}

juce::String QUOXManualRenameEditor::apply()
{
    // The category goes in as shown, a trailing blank of the item included.
    return QUOXPresetFileActions::renamePreset (*processor, presetID, categoryBox->getText(), nameField->getText());
}

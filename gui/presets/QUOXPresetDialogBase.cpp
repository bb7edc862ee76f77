/*
 * Provides the text field, the OK and Cancel buttons and the closing of a preset dialog. A derived
 * class places the field, calls placeButtons() from its resized() and does its work in apply(). On
 * OK the text apply() returns goes to the browser's status label, the browser filters again and
 * the call-out box is dismissed.
 */
#include "gui/presets/QUOXPresetDialogBase.h"

#include "gui/presets/QUOXFallbackText.h"

#include "gui/presets/QUOXPresetComponent.h"

QUOXPresetDialogBase::QUOXPresetDialogBase (QUOXAudioProcessor* p, QUOXPresetComponent* component, const juce::String& id)
    : processor (p), presetComponent (component), presetID (id)
{
    textField = std::make_unique<juce::TextEditor> ("c_textEditor");
    textField->setExplicitFocusOrder (1);
    textField->setMultiLine (false, false);
    textField->setReturnKeyStartsNewLine (false);
    textField->setReadOnly (false);
    textField->setScrollbarsShown (true);
    textField->setCaretVisible (true);
    textField->setPopupMenuEnabled (true);
    addAndMakeVisible (*textField);
    textField->addListener (this);
    okButton = std::make_unique<juce::TextButton> ("c_OK");
    okButton->setButtonText ("OK");
    okButton->addListener (this);
    addAndMakeVisible (*okButton);
    cancelButton = std::make_unique<juce::TextButton> ("c_Cancel");
    cancelButton->setButtonText ("Cancel");
    cancelButton->addListener (this);
    cancelButton->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    addAndMakeVisible (*cancelButton);
}

void QUOXPresetDialogBase::setFieldFont (const juce::Font& font)
{
    // The wanted font is kept apart from the one shown: each text change chooses from it anew, so
    // the field returns to the skin's face once the special characters are gone.
    fieldFont = font;
    textField->setFont (font);
    textField->applyFontToAllText (font);
    QUOXFallbackText::applyCoveringFont (*textField, fieldFont);
}

void QUOXPresetDialogBase::textEditorTextChanged (juce::TextEditor&)
{
    QUOXFallbackText::applyCoveringFont (*textField, fieldFont);
}

QUOXPresetDialogBase::~QUOXPresetDialogBase()
{
    // Drops the skin that openPresetDialog set; the dialog does not own it.
    setLookAndFeel (nullptr);
}

void QUOXPresetDialogBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void QUOXPresetDialogBase::placeButtons()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // At 600 x 60 the buttons are 50 x 15 at y 32, OK at x 488 and Cancel at x 544.
    okButton->setBounds (juce::roundToInt (0.8133f * W), juce::roundToInt (0.5333f * H), juce::roundToInt (0.0833f * W), juce::roundToInt (0.25f * H));
    cancelButton->setBounds (juce::roundToInt (0.9067f * W), juce::roundToInt (0.5333f * H), juce::roundToInt (0.0833f * W), juce::roundToInt (0.25f * H));
}

void QUOXPresetDialogBase::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        const auto message = apply();
        if (presetComponent != nullptr)
        {
            // An empty message clears the label. The dialog closes either way, so a refusal is
            // read in the browser.
            presetComponent->showStatus (message);
            presetComponent->applyBrowserFilter();
        }
    }
    close();
}

void QUOXPresetDialogBase::close()
{
    // dismiss() works asynchronously, so the dialog outlives the click handler that called it.
    // Outside a call-out box nothing happens.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

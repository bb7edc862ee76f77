#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXComboBox;
class QUOXDrawableButton;
class QUOXPresetElement;
class QUOXSlider;

// The PRESET tab: the loaded preset's descriptive data and the instrument's user settings. It
// keeps no copy of the values: updateAll shows the processor's fields, and every change goes
// straight back to the processor (settings are written to the settings file at once).
class QUOXPresetEditorComponent : public juce::Component,
                                  public juce::TextEditor::Listener,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener,
                                  public juce::Slider::Listener
{
public:
    // The bend-range value box at the design size.
    static constexpr float kBendRangeBoxWidth = 28.0f, kBendRangeBoxHeight = 20.0f;

    // The 28 category items; the first two characters are the code a preset stores.
    static const juce::StringArray& categoryItems();

    QUOXPresetEditorComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXPresetEditorComponent() override;

    // Shows the processor's current values (no change notifications: showing values writes nothing).
    void updateAll();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor& field) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // A folder dialog's result for one of the three folder fields (an empty file: cancelled).
    void applyChosenFolder (juce::TextEditor& field, const juce::File& chosen);

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<juce::FileChooser> folderChooser;

    std::unique_ptr<juce::GroupComponent> settingsGroup, presetDataGroup;
    std::unique_ptr<juce::TextEditor> c_presetAuthor, c_presetName, c_presetTag, c_presetFolder, c_pluginWidth, c_pluginHeight,
        c_wavetableFolder, c_wavFolder, c_presetComments;
    std::unique_ptr<juce::TextButton> c_folderSelect, c_currentSize, c_defaultSize, c_folderWTSelect, c_folderWavSelect;
    std::unique_ptr<QUOXComboBox> c_presetCategoryCombo, c_uiThemeCombo, c_WTmode, c_uiFontSize, c_MPEmode;
    std::unique_ptr<QUOXDrawableButton> c_iconMaximizeEditor;
    std::unique_ptr<juce::ToggleButton> c_disableGFX, c_presetMPE;
    std::unique_ptr<QUOXSlider> c_presetBendRange;
    juce::OwnedArray<juce::Label> captions;

private:
    void editPreset (const std::function<void (QUOXPresetElement&)>& change, bool refreshAll);
    void chooseFolder (juce::TextEditor& field, const juce::String& title);
    juce::String& storedFolderFor (const juce::TextEditor& field) const;
    void refreshMainFrame();
    void writeSettings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetEditorComponent)
};

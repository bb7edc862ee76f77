#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXQuillmothComponent;

// The bar at the top of the editor: the preset box, Reload, Save, the preset steps, Undo, Redo,
// Init and the one-line status label. It keeps no preset bookkeeping of its own.
class QUOXHeaderComponent : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    QUOXHeaderComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXHeaderComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;

    // The file a save proposes: the loaded preset's own file, or a legal name made of its
    // category and name in the first preset folder.
    static juce::File proposedSaveFile (const juce::String& presetRootFolder, const juce::String& category,
                                        const juce::String& name, bool isInit, const juce::String& presetID);
    // The save dialog's completion: writes the patch to the chosen file (an empty file: cancelled).
    // A failed write keeps the sound, the name and the old file; a good one rescans and selects
    // the saved preset without reloading it. Returns whether the file was written.
    bool completeSave (const juce::File& chosen);
    // Reload: rescans the preset folder; the sound, the undo history and the engine stay as they are.
    void reloadPresets();
    // Steps through the browser's list: +1 next, -1 previous; no wrap-around, and the preset
    // already playing is never loaded again.
    void stepPreset (int direction);
    // The program a step selects, or -1 for none.
    int programForStep (int direction) const;

    void setStatus (const juce::String& text, bool isError, const juce::String& tooltip = {});
    void setPresetText (const juce::String& text);

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<juce::FileChooser> fileChooser;

    std::unique_ptr<juce::ComboBox> c_Preset;
    std::unique_ptr<juce::TextButton> c_ReloadPresets, c_SavePreset, c_PresetUp, c_PresetDown, c_Undo, c_Redo;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> c_InitPreset;

private:
    QUOXQuillmothComponent* mainFrame() const;
    void refreshAll();
    void stopSingleCycleRecording();
    void launchSaveDialog();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXHeaderComponent)
};

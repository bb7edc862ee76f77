#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXPresetComponent;
class QUOXQuillmothComponent;

// The header's preset box: a combo box without items whose text names the loaded preset and
// whose popup is the preset browser, laid over the main frame above the on-screen keyboard. The
// browser is built on the first opening and kept until the box goes.
class QUOXComboPreset : public juce::ComboBox
{
public:
    explicit QUOXComboPreset (const juce::String& componentName);
    ~QUOXComboPreset() override;

    void mouseDown (const juce::MouseEvent& event) override;
    // A preset name with characters the skin's face lacks is drawn again over the box's text, in
    // faces that have them.
    void paintOverChildren (juce::Graphics& g) override;
    void showPopup() override;
    void closePresetBrowser();

    // The editor timer's service of an open browser in this main frame: rebuild the trees when the
    // index asks for it and refresh the look on refresh; rescan and re-filter on rescan.
    static void serveOpenBrowser (QUOXQuillmothComponent& mainFrame, bool refresh, bool rescan);
    // The open browser of a main frame, or null.
    static QUOXPresetComponent* findOpenBrowser (QUOXQuillmothComponent& mainFrame);

    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<QUOXPresetComponent> presetBrowser;

private:
    QUOXQuillmothComponent* mainFrame() const;
    bool popupActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXComboPreset)
};

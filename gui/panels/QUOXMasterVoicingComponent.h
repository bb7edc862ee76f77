#pragma once

#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXViewTimer.h"
#include "gui/panels/QUOXPanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXOscilloscopeOGL2D;
class QUOXVUMeter;

// The right end of the top row: master volume and tune, poly mode, velocity gain and pitch
// modulation, legato, the voices counter, the version label, the level meter, the OpenGL output
// scope and the button that opens the modulation sources side panel. The scope shows only while
// OpenGL graphics are enabled; the panel follows that setting when it changes (polled), never from
// inside a paint.
class QUOXMasterVoicingComponent : public juce::Component,
                                   public juce::Slider::Listener,
                                   public juce::ComboBox::Listener,
                                   public juce::Button::Listener,
                                   private QUOXFrameTimer
{
public:
    static constexpr int kSettingPollMs = 200;

    QUOXMasterVoicingComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXMasterVoicingComponent() override;

    // Shows or hides the scope to match the processor's OpenGL setting.
    void applyOpenGLSetting();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    juce::Label* c_LabelVersion = nullptr;
    std::unique_ptr<juce::Button> c_iconSidePanel;
    std::unique_ptr<QUOXVUMeter> c_VUmeter;
    std::unique_ptr<juce::GroupComponent> c_groupComponent;
    std::unique_ptr<QUOXOscilloscopeOGL2D> oscilloscopeOLG2D;
    std::unique_ptr<juce::Label> c_voices;

private:
    void timerCallback() override { applyOpenGLSetting(); }
    // The setting is followed only while the panel is on screen (a hidden editor attaches nothing).
    QUOXViewTimer settingPoll { *this, *this };

    juce::OwnedArray<juce::Component> children;
    std::vector<QUOXPanelTable::Built> built;
    bool scopeShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXMasterVoicingComponent)
};

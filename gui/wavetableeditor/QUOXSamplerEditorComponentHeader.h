#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXDrawableButton;
class QUOXParameterSlider;
class QUOXWaveTableEditorComponent;

// The sampler panel's one-row toolbar: the sample's name, the commands that load the sample and
// turn it into wavetables (their clicks go to the controller), the positions-per-file and zoom
// controls bound to their host parameters, and the SNAP toggle the sample view reads.
class QUOXSamplerEditorComponentHeader : public juce::Component,
                                         public juce::Slider::Listener,
                                         public juce::Button::Listener
{
public:
    QUOXSamplerEditorComponentHeader (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor,
                                      QUOXWaveTableEditorComponent* controller);
    ~QUOXSamplerEditorComponentHeader() override;

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // The name field's font: the skin's type-in font for the field's size, on all of its text.
    void applyNameFont();

    QUOXAudioProcessorEditor* const editor;
    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const controller;

    std::unique_ptr<QUOXParameterSlider> m_iWAVScale;
    std::unique_ptr<juce::TextEditor> c_wavName;
    std::unique_ptr<juce::Label> wavLabel;
    std::unique_ptr<QUOXParameterSlider> m_iWavWTPos;
    std::unique_ptr<QUOXDrawableButton> c_iconLoadWav;
    std::unique_ptr<QUOXDrawableButton> c_iconToEditor;
    std::unique_ptr<QUOXDrawableButton> c_iconClearWav;
    std::unique_ptr<QUOXDrawableButton> c_iconNormalizeWav;
    std::unique_ptr<QUOXDrawableButton> c_iconMaximizeSampler;
    std::unique_ptr<QUOXDrawableButton> c_iconZeroLoop;
    std::unique_ptr<juce::Label> snapLabel;
    std::unique_ptr<juce::ToggleButton> c_snap;
    std::unique_ptr<juce::Drawable> scaleIcon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSamplerEditorComponentHeader)
};

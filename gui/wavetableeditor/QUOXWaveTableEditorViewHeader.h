#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXComboBox;
class QUOXDrawableButton;
class QUOXParameterSlider;
class QUOXSlider;
class QUOXWaveTableEditorComponent;

// The control strip of the "WT EDITOR" tab: bank switches, the editing knobs, the waveform and
// position buttons, the file buttons, the apply and generate choices, the four mode lists, the
// name field and the position label. It holds no editing logic: every button, knob, the zoom
// control and the name field report to the controller, which also sets them; only the four mode
// lists are handled here (they store their choice in the processor's settings).
class QUOXWaveTableEditorViewHeader : public juce::Component,
                                      public juce::Slider::Listener,
                                      public juce::ComboBox::Listener
{
public:
    QUOXWaveTableEditorViewHeader (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, QUOXWaveTableEditorComponent* controller);
    ~QUOXWaveTableEditorViewHeader() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override {}
    void comboBoxChanged (juce::ComboBox* list) override;

    // The name field's font from its present size: the skin's bold font, the height kept in the skin.
    void updateNameFieldFont();

    // The arc and ramp connectors lie past the toolbar's right edge: a right-click on any waveform
    // button opens a menu of the two, whose entries click them (1 arc, 2 ramp).
    void showConnectorMenu (juce::Component& target);
    void handleConnectorMenuResult (int itemId);

    // The eleven editing knobs, in the order the controller resets them.
    juce::Array<QUOXSlider*> getEditSliders() const;
    // Every button the controller listens to.
    juce::Array<juce::Button*> getButtons() const;

    QUOXAudioProcessorEditor* const editor;
    QUOXAudioProcessor* const processor;
    QUOXWaveTableEditorComponent* const controller;

    // The controls in their order of creation (later ones lie above earlier ones). The plain
    // captions are in captions.
    juce::OwnedArray<juce::Label> captions;
    std::unique_ptr<QUOXSlider> c_Phase, c_Freq, c_Offset, c_bitDepth, c_Smooth, c_Clean;
    std::unique_ptr<juce::ToggleButton> c_oscA, c_oscB, c_oscC, c_oscD;
    std::unique_ptr<QUOXParameterSlider> m_iWTEditorZoom;
    // Component name "c_wtName " (the blank belongs to it), component ID "textEditor".
    std::unique_ptr<juce::TextEditor> c_wtName;
    std::unique_ptr<QUOXSlider> c_FreqMod, c_genMax, c_Bend, c_Bloat, c_Level;
    std::unique_ptr<QUOXDrawableButton> c_iconSelectAll, c_iconAddPos, c_iconDelPos, c_iconPaste, c_iconDuplicate, c_iconThinOut,
        c_iconNormalize, c_iconCopy, c_iconSine, c_iconHalfSine, c_iconTriangle, c_iconZeros, c_iconSaw, c_iconSquare, c_iconRamp,
        c_iconRandom, c_iconSinc, c_iconReverse, c_iconInvert, c_iconClearWT, c_iconLoadWT, c_iconArcConnect, c_iconRampConnect,
        c_iconSave;
    std::unique_ptr<QUOXComboBox> c_applyOptions, c_generationOptions;
    std::unique_ptr<QUOXDrawableButton> c_iconApply, c_iconGenerate;
    std::unique_ptr<QUOXSlider> c_Connect, c_applyMax;
    std::unique_ptr<juce::TextButton> c_WTableNext, c_WTablePrevious;
    std::unique_ptr<juce::ToggleButton> c_soloSelection;
    std::unique_ptr<QUOXComboBox> c_gridMode, c_drawMode, c_binMode, c_binEditMode;
    std::unique_ptr<QUOXDrawableButton> c_iconSampleHold;
    std::unique_ptr<juce::Label> c_positionLabel;
    // Component name "c_iconMaximizeEditor".
    std::unique_ptr<QUOXDrawableButton> c_iconMaximize;
    std::unique_ptr<juce::ToggleButton> c_snap, c_stretch;
    std::unique_ptr<QUOXDrawableButton> c_iconRecordWT;
    std::unique_ptr<juce::Drawable> zoomIcon;

private:
    struct ConnectorMenuOpener : juce::MouseListener
    {
        explicit ConnectorMenuOpener (QUOXWaveTableEditorViewHeader& h) : header (h) {}
        void mouseDown (const juce::MouseEvent& e) override;
        QUOXWaveTableEditorViewHeader& header;
    };
    ConnectorMenuOpener connectorMenuOpener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXWaveTableEditorViewHeader)
};

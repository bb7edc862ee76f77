#pragma once

#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXImageButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// One row of the modulation matrix: source, polarity, destination, amount and curve of one slot,
// its curve, a delete button, and a handle that swaps the slot with another row's by drag and drop.
class QUOXDragMatrix : public juce::GroupComponent,
                       public juce::Button::Listener,
                       public juce::DragAndDropTarget
{
public:
    static constexpr const char* kDragPrefix = "MatrixDragButton";

    QUOXDragMatrix (QUOXAudioProcessor* processor, QUOXAudioProcessorEditor* editor, int slot);
    ~QUOXDragMatrix() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    QUOXAudioProcessor* processor;
    QUOXAudioProcessorEditor* editor;
    const int slot;
    std::unique_ptr<QUOXImageButton> dragHandle;
    std::unique_ptr<QUOXParameterComboBox> sourceBox;
    std::unique_ptr<QUOXParameterComboBox> polarityBox;
    std::unique_ptr<QUOXParameterComboBox> destinationBox;
    std::unique_ptr<QUOXParameterSlider> amountSlider;
    std::unique_ptr<QUOXParameterSlider> curveSlider;
    // The slot's curve; the matrix panel's curve display takes this place.
    std::unique_ptr<juce::Component> curveDisplay;
    std::unique_ptr<QUOXDrawableButton> deleteButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXDragMatrix)
};

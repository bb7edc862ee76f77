#pragma once

#include "gui/controls/QUOXImageButton.h"
#include "gui/controls/QUOXParameterButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CQUOXEffect;
class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXGUINotifier;

// One row of an effect bus's effect list: the on/off switch, the effect's name and a handle that
// swaps the effect's place in the bus's order with another row's by drag and drop.
class QUOXDragFX : public juce::GroupComponent,
                   public juce::Button::Listener,
                   public juce::DragAndDropTarget
{
public:
    static constexpr const char* kDragPrefix = "FXDragButton";

    QUOXDragFX (QUOXAudioProcessor* processor, QUOXAudioProcessorEditor* editor, QUOXGUINotifier* notifier,
                int busIndex, int effectIndex, CQUOXEffect& effect);
    ~QUOXDragFX() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    QUOXAudioProcessor* processor;
    QUOXAudioProcessorEditor* editor;
    QUOXGUINotifier* notifier;
    const int busIndex;
    const int effectIndex;
    std::unique_ptr<QUOXImageButton> dragHandle;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<QUOXParameterButton> onOffButton;

private:
    void notify (juce::Button* button);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXDragFX)
};

#pragma once

#include "gui/effects/QUOXFXEffectPane.h"
#include "gui/effects/QUOXFXSelectionPane.h"
#include "gui/effects/QUOXGUINotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The effects page of one bus: the effect list on the left, the switched-on effects' editors on
// the right. Switching an effect in its row shows or hides its editor at once.
class QUOXFXPane : public juce::Component,
                   public QUOXGUINotifier
{
public:
    QUOXFXPane (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor, int busIndex);
    ~QUOXFXPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void notifyGUI (const juce::String& name, bool state) override;

    // Lays rows and editors out again in the bus's current order (after a reorder or a load).
    void updateContent();

    QUOXFXSelectionPane* getSelectionPane() const;
    QUOXFXEffectPane* getEffectPane() const;

    QUOXAudioProcessorEditor* editor;
    QUOXAudioProcessor* processor;
    const int busIndex;
    std::unique_ptr<juce::Viewport> selectionViewport;
    std::unique_ptr<juce::Viewport> effectViewport;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFXPane)
};

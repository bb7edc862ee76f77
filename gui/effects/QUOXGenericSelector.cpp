/*
 * Holds a bus's effect rows and forwards switch changes to the notifier. Rows are created once in
 * effect order; a reorder only moves them, when resized() reads the bus's sequence again.
 */
#include "gui/effects/QUOXGenericSelector.h"

#include "engine/effects/CQUOXFXBus.h"
#include "gui/effects/QUOXGUINotifier.h"
#include "processor/QUOXAudioProcessor.h"

QUOXGenericSelector::QUOXGenericSelector (QUOXAudioProcessor* p, QUOXAudioProcessorEditor* e, QUOXGUINotifier* n, int bus)
    : processor (p), editor (e), notifier (n), busIndex (bus)
{
    auto& fxBus = *processor->engine.fxBuses[(size_t) busIndex];
    for (int k = 0; k < CQUOXFXBus::kNumEffects; ++k)
    {
        auto* row = rows.add (new QUOXDragFX (processor, editor, notifier, busIndex, k, *fxBus.fxSlots[(size_t) k].effect));
        addAndMakeVisible (row);
    }
    setSize (200, 900);
}

QUOXGenericSelector::~QUOXGenericSelector()
{
    setLookAndFeel (nullptr);
}

void QUOXGenericSelector::resized()
{
    const auto order = processor->engine.fxBuses[(size_t) busIndex]->getFxSequence();
    const int h = getHeight();
    // Each entry of the sequence is an effect index, used to pick the row for slot i. A height of
    // 520 puts slots 26 apart with rows 21 high.
    for (int i = 0; i < (int) order.size() && i < CQUOXFXBus::kNumEffects; ++i)
        if (auto* row = rows[order[(size_t) i]])
            row->setBounds (0, (int) ((float) h * 0.05f * (float) i), getWidth(), h / 24);
}

void QUOXGenericSelector::buttonClicked (juce::Button* button)
{
    if (button->getComponentID().isNotEmpty() && notifier != nullptr)
        notifier->notifyGUI (button->getComponentID(), button->getToggleState());
}

void QUOXGenericSelector::buttonStateChanged (juce::Button* button)
{
    // JUCE also reports hover and press changes here, so the notifier can get the same name and
    // state repeatedly and must tolerate that.
    buttonClicked (button);
}

/*
 * Lays out one effect row and turns its events into calls elsewhere: switch events go through
 * notify to the notifier, and a drop exchanges two effects on the engine's bus. The handle's name
 * is kDragPrefix plus the row's index, and itemDropped reads a number back from a description of
 * that form. The skin's handle colours come with lookAndFeelChanged, as the constructor applies
 * only the placeholder ones.
 */
#include "gui/controls/QUOXDragFX.h"

#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/CQUOXEffect.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragRows.h"
#include "gui/effects/QUOXGUINotifier.h"
#include "processor/QUOXAudioProcessor.h"

QUOXDragFX::QUOXDragFX (QUOXAudioProcessor* p, QUOXAudioProcessorEditor* e, QUOXGUINotifier* n, int bus, int index, CQUOXEffect& fxEffect)
    : juce::GroupComponent ({}, {}), processor (p), editor (e), notifier (n), busIndex (bus), effectIndex (index)
{
    dragHandle = std::make_unique<QUOXImageButton> (kDragPrefix + juce::String (effectIndex));
    dragHandle->processor = processor;
    QUOXDragRows::applyHandleOverlays (*dragHandle, nullptr);
    nameLabel = std::make_unique<juce::Label> ("new label", fxEffect.m_effectName);
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setEditable (false, false, false);
    onOffButton = std::make_unique<QUOXParameterButton> (fxEffect.m_onOffParameterID);
    onOffButton->processor = processor;
    onOffButton->bindParameter (fxEffect.m_onOffParameterID);
    onOffButton->addListener (this);
    addAndMakeVisible (*onOffButton);
    addAndMakeVisible (*nameLabel);
    addAndMakeVisible (*dragHandle);
}

// Clearing a look-and-feel that was set on this row calls lookAndFeelChanged, which uses
// dragHandle, so it has to happen here, while the members still exist.
QUOXDragFX::~QUOXDragFX()
{
    onOffButton->removeListener (this);
    setLookAndFeel (nullptr);
}

void QUOXDragFX::lookAndFeelChanged()
{
    if (processor != nullptr)
        QUOXDragRows::applyHandleOverlays (*dragHandle, processor);
}

void QUOXDragFX::paint (juce::Graphics& g)
{
    if (processor != nullptr)
        QUOXDragRows::paintRow (g, *processor, getWidth(), getHeight(), 0x66);
}

void QUOXDragFX::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch) { QUOXControlServices::placeProportionally (c, w, h, x, y, cw, ch); };
    place (*onOffButton, 0.0f, 0.05f, 0.2f, 0.9f);
    place (*nameLabel, 0.2f, 0.2f, 0.6f, 0.6f);
    place (*dragHandle, 0.8f, 0.05f, 0.2f, 0.9f);
}

// Reached from both button callbacks. JUCE reports a state change for hovering and pressing as
// well as for toggling, so the notifier can get the same ID and toggle state several times in a
// row.
void QUOXDragFX::notify (juce::Button* button)
{
    if (button != nullptr && button->getComponentID().isNotEmpty() && notifier != nullptr)
        notifier->notifyGUI (button->getComponentID(), button->getToggleState());
}

void QUOXDragFX::buttonClicked (juce::Button* button)
{
    notify (button);
}

void QUOXDragFX::buttonStateChanged (juce::Button* button)
{
    notify (button);
}

bool QUOXDragFX::isInterestedInDragSource (const SourceDetails& details)
{
    return processor != nullptr && details.description.toString().contains (kDragPrefix);
}

void QUOXDragFX::itemDropped (const SourceDetails& details)
{
    int dragged = 0;
    if (processor == nullptr || ! QUOXDragRows::readDragNumber (details.description.toString(), kDragPrefix, dragged))
        return;
    // A row dropped on itself changes nothing, and only bus indexes 0 to 2 reach the array below.
    if (dragged == effectIndex || ! juce::isPositiveAndBelow (busIndex, 3))
        return;
    // The bus hands the exchanged order to the audio thread as one step.
    processor->engine.fxBuses[(size_t) busIndex]->swapEffects (dragged, effectIndex);
    QUOXControlServices::updateAll (this);
}

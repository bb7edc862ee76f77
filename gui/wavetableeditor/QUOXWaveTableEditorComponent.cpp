#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "gui/wavetableeditor/QUOXWaveTableOperations.h"
#include "processor/QUOXAudioProcessor.h"

std::atomic<int> QUOXWaveTableEditorComponent::editLock { 0 };

QUOXWaveTableEditorComponent::QUOXWaveTableEditorComponent (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse)
    : editor (editorToUse),
      processor (processorToUse),
      editState (std::make_shared<QUOXWaveTableEditState> (processorToUse))
{
    setComponentID ("WTEditor");
    setName ("WTEditor");
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setSize (800, 575);
}

QUOXWaveTableEditorComponent::~QUOXWaveTableEditorComponent() = default;

void QUOXWaveTableEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x4fa2a7b5), -0.04f * w, -0.0154f * h,
                                             juce::Colour (0xbd141618), 0.9467f * w, 1.0615f * h, false));
    g.fillRect (getLocalBounds());
}

void QUOXWaveTableEditorComponent::takeEditSnapshot()
{
    if (auto* bank = editState->getEditedBank())
        if (auto current = bank->getCurrentWaveTable())
            editState->storeEditSnapshot (*current);
}

bool QUOXWaveTableEditorComponent::tryTakeEditLock()
{
    int expected = 0;
    return editLock.compare_exchange_strong (expected, 1);
}

void QUOXWaveTableEditorComponent::releaseEditLock()
{
    editLock.fetch_sub (1);
}

void QUOXWaveTableEditorComponent::bendRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount)
{
    CQUOXWaveTransforms::bendRange (source, target, start, end, (double) amount);
}

void QUOXWaveTableEditorComponent::bloatRange (const std::vector<float>& source, std::vector<float>& target, int start, int end, float amount)
{
    CQUOXWaveTransforms::bloatRange (source, target, start, end, (double) amount);
}

void QUOXWaveTableEditorComponent::alignRangeToZeroCrossings (std::vector<float>& cycle, int start, int end, bool rotate)
{
    QUOXWaveTableOperations::alignRangeToZeroCrossings (cycle, start, end, rotate);
}

void QUOXWaveTableEditorComponent::normalizePositions (int first, int last, CQUOXWaveTable* target, std::shared_ptr<CQUOXWaveTable> reference,
                                                       bool individually, int frequencyMode)
{
    if (target != nullptr && reference != nullptr)
        QUOXWaveTableOperations::normalizePositions (first, last, *target, *reference, individually, frequencyMode);
}

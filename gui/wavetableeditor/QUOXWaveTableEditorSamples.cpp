// The sampler's sample in the editor tab: loading it from a file and cutting it into wavetable
// positions.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/parameters/QUOXConstants.h"
#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "processor/QUOXAudioProcessor.h"

std::unique_ptr<QUOXSamplerSound> QUOXWaveTableEditorComponent::loadSampleFile (const juce::File& file)
{
    auto result = QUOXSampleFileLoader::loadSampleFile (file, getIntParameter ("m_uSamplerRootKey", 60));
    using Status = QUOXSampleFileLoader::Status;
    if (result.status == Status::tooLong)
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", QUOXSampleFileLoader::kTooLongMessage);
    else if (result.status == Status::tooLarge)
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", QUOXSampleFileLoader::kTooLargeMessage);
    if (result.status != Status::ok)
        return nullptr;

    if (result.metadataRootNote > 0 && processor != nullptr)
        processor->setParameterText ("m_uSamplerRootKey", NoteNames[result.metadataRootNote], true);
    return std::move (result.sound);
}

bool QUOXWaveTableEditorComponent::installSampleFile (const juce::File& file)
{
    auto sound = loadSampleFile (file);
    if (sound == nullptr || processor == nullptr)
        return false;
    // The whole sample is selected, and the selection doubles as the loop.
    const int length = sound->editedData.getNumSamples();
    sound->hasLoop = sound->editedHasLoop = true;
    if (length >= 1)
    {
        sound->loopStart = sound->editedLoopStart = 0;
        sound->loopEnd = sound->editedLoopEnd = length - 1;
        sound->changed = true;
    }
    processor->setSamplerSound (std::move (sound));
    viewsDirty = true;
    return true;
}

bool QUOXWaveTableEditorComponent::channelToWaveTablePositions (int channel, std::shared_ptr<CQUOXWaveTable> target, int start, int end)
{
    auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
    if (sample == nullptr || ! sample->hasSamples())
        return false;
    const int effectiveChannel = sample->data.getNumChannels() > 1 ? juce::jlimit (0, 1, channel) : 0;
    const float* data = sample->data.getReadPointer (effectiveChannel);
    const int length = sample->data.getNumSamples();
    if (end < 0)
        end = length;
    const int positions = juce::jlimit (1, 256, getIntParameter ("m_iWavWTPos", 32));

    const auto cuts = QUOXSampleFileLoader::findCycleCuts (data, length, start, end, positions);
    // A sample without any usable cycle leaves the wavetable as it was.
    if (cuts.empty())
    {
        showAlert (juce::MessageBoxIconType::InfoIcon, "Failed", "No cycles were found in the selected part of the sample.");
        return false;
    }

    std::shared_ptr<CQUOXWaveTable> working = target;
    if (working == nullptr)
    {
        auto* bank = editState->getEditedBank();
        auto current = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
        if (current == nullptr)
            return false;
        working = current->createSharedCopy (true, false);
    }
    while (working->numPositions.load() > 0)
        working->deletePosition (working->numPositions.load() - 1);

    const int mode = editState->getFrequencyMode();
    for (size_t k = 0; k < cuts.size(); ++k)
        QUOXSampleFileLoader::resampleSegmentToPositions (*working, (int) k, 1, data + cuts[k].start, cuts[k].length, 0, mode);
    working->waveTableName = sample->name + (effectiveChannel == 0 ? " (L)" : " (R)");

    if (target == nullptr)
    {
        working->multiSelect = false;
        working->multiSelectBegin = 0;
        working->multiSelectEnd = 0;
        working->selectedWTPos = 0;
        editState->storeEditSnapshot (*working);
        installInEditedBank (working);
    }
    viewsDirty = true;
    return true;
}

// What the sampler toolbar's icon buttons do in the controller: load, clear and normalise the
// sampler's sample, cut it into wavetable positions, move its loop to zero crossings, and the
// maximize toggle of the page's accordions. Message thread only. The sample is changed only
// through the processor's sample road: a copy is edited and handed back as a new sound, so the
// audio thread never sees a sound that is being changed or deleted.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponentHeader.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

void QUOXWaveTableEditorComponent::samplerToolbarButtonClicked (juce::Button& button)
{
    if (samplerEditor != nullptr && samplerEditor->c_samplerHeaderComponent != nullptr)
    {
        auto& header = *samplerEditor->c_samplerHeaderComponent;
        if (&button == header.c_iconClearWav.get())
        {
            clearSamplerSound();
        }
        else if (&button == header.c_iconLoadWav.get())
        {
            chooseSampleFileToLoad();
        }
        else if (&button == header.c_iconNormalizeWav.get())
        {
            normalizeSampleSelection();
        }
        else if (&button == header.c_iconToEditor.get())
        {
            // The selection is the sample's loop: with one, only the selected part is cut.
            const auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
            const bool selected = sample != nullptr && sample->hasLoop && samplerView != nullptr && samplerView->selectionStart >= 0
                                  && samplerView->selectionEnd > samplerView->selectionStart;
            if (selected)
                channelToWaveTablePositions (0, nullptr, samplerView->selectionStart, samplerView->selectionEnd);
            else
                channelToWaveTablePositions (0, nullptr);
        }
        else if (&button == header.c_iconZeroLoop.get())
        {
            if (findZeroCrossingLoop() && samplerView != nullptr)
            {
                if (const auto sample = processor->getSamplerSound())
                {
                    samplerView->selectionStart = sample->loopStart;
                    samplerView->selectionEnd = sample->loopEnd;
                }
                samplerView->analyseSelection();
                samplerView->needsRender = true;
            }
        }
        else if (&button == header.c_iconMaximizeSampler.get())
        {
            toggleMaximizedArea (2);
        }
        updateSamplerToolbar();
    }
    resetEditSliders();
    viewsDirty = true;
}

void QUOXWaveTableEditorComponent::chooseSampleFileToLoad()
{
    samplerDialogOpen = true;
    const auto folder = processor != nullptr ? juce::File (processor->wavRootFolder) : juce::File();
    fileChooser = std::make_unique<juce::FileChooser> ("Please select the WAV / AIFF file you want to load to the sampler ...", folder,
                                                       "*.wav;*.aiff", false);
    juce::Component::SafePointer<QUOXWaveTableEditorComponent> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  if (safeThis == nullptr)
                                      return;
                                  safeThis->samplerDialogOpen = false;
                                  // A cancelled chooser gives no file and changes nothing.
                                  const auto file = chooser.getResult();
                                  if (file == juce::File() || ! safeThis->installSampleFile (file))
                                      return;
                                  if (auto* view = safeThis->samplerView)
                                  {
                                      view->selectAll();
                                      view->updateContent();
                                      view->analyseSelection();
                                  }
                                  safeThis->updateSamplerToolbar();
                                  safeThis->viewsDirty = true;
                              });
}

void QUOXWaveTableEditorComponent::clearSamplerSound()
{
    if (processor == nullptr)
        return;
    // The engine lets go of its playing copy at the end of its next block and the message thread
    // frees it; a save from now on writes no sample.
    processor->setSamplerSound (nullptr);
    if (samplerView != nullptr)
        samplerView->needsRender = true;
}

bool QUOXWaveTableEditorComponent::normalizeSampleSelection()
{
    if (processor == nullptr)
        return false;
    // A patch loaded while the copy is scaled brings its own sample, which this edit must not replace.
    const int patchLoads = processor->patchLoadCounter.load();
    auto copy = processor->copySamplerSoundForEditing();
    if (copy == nullptr)
        return false;
    auto& data = copy->editedData;
    const int length = data.getNumSamples(), channels = data.getNumChannels();
    // The selection includes both ends: what the view shows selected is what is scaled.
    const int start = samplerView != nullptr ? samplerView->selectionStart : -1;
    const int end = samplerView != nullptr ? juce::jmin (samplerView->selectionEnd, length - 1) : -1;
    if (channels > 0 && start >= 0 && start < end)
    {
        float peak = 0.0f;
        bool finite = true;
        for (int c = 0; c < channels && finite; ++c)
        {
            const float* s = data.getReadPointer (c);
            for (int i = start; i <= end; ++i)
            {
                if (! std::isfinite (s[i]))
                {
                    finite = false;
                    break;
                }
                peak = juce::jmax (peak, std::abs (s[i]));
            }
        }
        // A non-finite peak (or one so small that its inverse is) would turn every sample into NaN
        // or infinity.
        const float gain = peak > 0.0f ? 1.0f / peak : 0.0f;
        if (finite && peak > 0.0f && std::isfinite (gain))
        {
            for (int c = 0; c < channels; ++c)
                data.applyGain (c, start, end - start + 1, gain);
            viewsDirty = true;
        }
    }
    // Handed back in every case: the sound counts as changed and its zero crossings are rebuilt
    // from what it now holds.
    copy->buildZeroCrossings();
    processor->publishEditedSamplerSound (*copy, patchLoads);
    if (samplerView != nullptr)
        samplerView->needsRender = true;
    return true;
}

void QUOXWaveTableEditorComponent::toggleMaximizedArea (int pageMode)
{
    auto* frame = findParentComponentOfClass<QUOXQuillmothComponent>();
    const bool frameReady = frame != nullptr && frame->innerConcertinaPanel != nullptr && frame->concertinaPanel != nullptr;
    // Off the main frame (the page on its own) only the page's own accordion takes part.
    const bool maximized = frameReady ? frame->innerConcertinaPanel->layoutMode == 2 && frame->concertinaPanel->layoutMode == 0
                                      : concertina != nullptr && concertina->layoutMode == pageMode;
    if (frameReady)
        frame->toggleMaximizedTabs();
    if (concertina == nullptr)
        return;
    concertina->layoutMode = maximized ? 1 : pageMode;
    concertina->applyLayoutMode (true);
}

void QUOXWaveTableEditorComponent::applySampleZoom()
{
    if (samplerEditor != nullptr)
        samplerEditor->applySampleZoom();
}

void QUOXWaveTableEditorComponent::updateSamplerToolbar()
{
    if (samplerEditor == nullptr || samplerEditor->c_samplerHeaderComponent == nullptr)
        return;
    const auto sample = processor != nullptr ? processor->getSamplerSound() : nullptr;
    const auto name = sample != nullptr ? sample->name : juce::String();
    auto& field = *samplerEditor->c_samplerHeaderComponent->c_wavName;
    if (field.getText() != name)
        field.setText (name, true);
}

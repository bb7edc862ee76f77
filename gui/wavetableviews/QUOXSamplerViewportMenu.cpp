// The sample view's right-click menu: selection, sample edits, resampling into wavetable
// positions and the sample-as-wavetable patches.
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXSampleFileLoader.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXManualScaleEditor.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// createMenu and handleMenuResult share these ids. 0 has to stay unused because JUCE reports it
// when the menu is dismissed, and the four patch items must stay consecutive because
// handleMenuResult tests them as a range.
enum MenuItem
{
    selectAllItem = 1,
    clearAllItem = 8,
    cutOutItem = 9,
    trimItem = 10,
    reverseItem = 11,
    resampleItem = 15,
    resampleSelectedItem = 16,
    resampleExactItem = 17,
    fixedSamplesItem = 18,
    zeroLoopItem = 19,
    monoPatchItem = 20,
    stereoPatchItem = 21,
    monoLfoPatchItem = 22,
    stereoLfoPatchItem = 23
};

// Scales a default pixel size with the window: 400 at a width of 1200 against a default of 800
// gives 600. Multiplying first keeps the integer division from losing the ratio; an unknown size
// leaves the base as it is.
int sizeFactor (int base, int size, int defaultSize)
{
    return defaultSize > 0 && size > 0 ? base * size / defaultSize : base;
}
} // namespace

juce::PopupMenu QUOXSamplerViewport::createMenu() const
{
    juce::PopupMenu menu;
    if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
        menu.setLookAndFeel (&processor->getCurrentLookAndFeel());
    menu.addSectionHeader ("Select");
    menu.addItem (selectAllItem, "Select all (Ctrl + a)");
    menu.addItem (zeroLoopItem, "Find zero loop");
    struct Item
    {
        int id;
        const char* text;
    };
    const auto addSubMenu = [&menu] (const char* header, const char* name, std::initializer_list<Item> items) {
        menu.addSeparator();
        menu.addSectionHeader (header);
        juce::PopupMenu sub;
        for (const auto& item : items)
            sub.addItem (item.id, item.text);
        menu.addSubMenu (name, sub);
    };
    addSubMenu ("Edit", "Edit types",
                { { clearAllItem, "Clear all" }, { cutOutItem, "Cut out selection" }, { trimItem, "Trim to selection" },
                  { reverseItem, "Reverse selection" } });
    addSubMenu ("Resample", "Resample types",
                { { resampleItem, "Resample selection to wavetable position(s)" },
                  { resampleSelectedItem, "Resample selection to selected wavetable position(s)" },
                  { resampleExactItem, "Resample selection to exact number of wavetable position" },
                  { fixedSamplesItem, "Resample selection with fixed number of samples" } });
    addSubMenu ("Create patch", "Create patch types",
                { { monoPatchItem, "Create mono (left channel) wavetable patch from sample selection" },
                  { stereoPatchItem, "Create stereo wavetable patch from sample selection" },
                  { monoLfoPatchItem, "Create mono (left channel) wavetable patch from sample selection (with freerunning LFO)" },
                  { stereoLfoPatchItem, "Create stereo wavetable patch from sample selection (with freerunning LFO)" } });
    return menu;
}

void QUOXSamplerViewport::showMenu()
{
    // The menu is answered later, when this component may be gone. The safe pointer is then null
    // and the choice is dropped.
    juce::Component::SafePointer<QUOXSamplerViewport> safeThis (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [safeThis] (int id) {
        if (auto* view = safeThis.getComponent())
            view->handleMenuResult (id);
    });
}

// Commands that work on a range call this first. It has a lasting effect: through selectAll the
// sample's loop becomes the whole sample.
void QUOXSamplerViewport::selectAllIfEmpty()
{
    // Also catches the range 0 to -1 that selectAll leaves for a sample of no length.
    if (selectionStart >= 0 && selectionEnd >= 0)
        return;
    selectAll();
    updateContent();
    analyseSelection();
}

void QUOXSamplerViewport::handleMenuResult (int id)
{
    if (processor == nullptr)
        return;
    // Handled before the checks below because it needs neither a sample nor a controller. The
    // render is left to the timer.
    if (id == clearAllItem)
    {
        // Only the sound needs to exist: the sampler is left without a sample, the selection stays.
        processor->setSamplerSound (nullptr);
        needsRender = true;
        if (controller != nullptr)
            controller->viewsDirty = true;
        return;
    }
    const auto sound = getSample();
    if (sound == nullptr)
        return;
    // Lists the commands that dereference controller, so a new one that does so has to be added
    // here. Selecting and editing work without it.
    const bool needsController = id == zeroLoopItem || id == resampleItem || id == resampleSelectedItem || id == resampleExactItem
                                 || id == fixedSamplesItem || (id >= monoPatchItem && id <= stereoLfoPatchItem);
    if (needsController && controller == nullptr)
        return;
    switch (id)
    {
        case selectAllItem:
            selectAll();
            updateContent();
            analyseSelection();
            analyseSelection();
            updateContent();
            return; // no editor views refresh
        case zeroLoopItem:
            // The selection is read back from the sample's loop after the search, then analysed,
            // then drawn; in another order the numbers or the marked range would be those from
            // before.
            controller->findZeroCrossingLoop();
            selectionFromLoop();
            analyseSelection();
            updateContent();
            break;
        case cutOutItem:
        case trimItem:
        case reverseItem:
            // Gives the edit a range to work on, so editSamples normally finds a valid selection.
            selectAllIfEmpty();
            editSamples (id);
            break;
        case resampleItem:
        {
            // The loop's range when the sample has one, else the whole sample.
            const bool looped = sound->hasLoop && selectionStart >= 0 && selectionEnd >= 0;
            controller->channelToWaveTablePositions (0, nullptr, looped ? selectionStart : 0, looped ? selectionEnd : -1);
            break;
        }
        case resampleSelectedItem:
        case resampleExactItem:
            resampleSelectionIntoBank (id == resampleExactItem);
            break;
        case fixedSamplesItem:
            openScaleDialog();
            return; // no views refresh
        case monoPatchItem:
        case stereoPatchItem:
        case monoLfoPatchItem:
        case stereoLfoPatchItem:
        {
            // The four patch ids encode two independent choices: stereo or left channel, and with
            // or without the LFO.
            const bool stereo = id == stereoPatchItem || id == stereoLfoPatchItem;
            const bool lfo = id == monoLfoPatchItem || id == stereoLfoPatchItem;
            // Requires the end not to lie before the start, so an empty range falls back to 0 and
            // -1 as if nothing were selected.
            const bool selected = selectionStart >= 0 && selectionEnd >= selectionStart;
            controller->sampleToWaveTables (stereo, lfo, selected ? selectionStart : 0, selected ? selectionEnd : -1);
            break;
        }
        // A dismissed menu arrives here with id 0 and must not mark the views as changed.
        default:
            return;
    }
    if (controller != nullptr)
        controller->viewsDirty = true;
}

// Takes the selected samples of the first channel into the edited bank, either filling its
// selected positions or rebuilding the table with a set number of them. Needs controller and
// processor, which handleMenuResult has checked.
void QUOXSamplerViewport::resampleSelectionIntoBank (bool exactCount)
{
    selectAllIfEmpty();
    // The kept copy of the sample, never the one the audio thread plays.
    const auto sound = getSample();
    const int N = sound != nullptr && sound->data.getNumChannels() > 0 ? sound->data.getNumSamples() : 0;
    if (N <= 0 || selectionStart < 0 || selectionEnd < 0)
        return;
    // A selection left from a longer sample is read inside this one.
    const int start = juce::jlimit (0, N - 1, selectionStart), end = juce::jlimit (start, N - 1, selectionEnd);
    const float* samples = sound->data.getReadPointer (0) + start;
    // Both ends are included: 100 to 199 are 100 samples.
    const int count = end - start + 1;
    auto* positionsValue = processor->parameterState.getRawParameterValue ("m_iWavWTPos");
    // The parameter's value is kept between 1 and the table's maximum; 32 is used when the
    // parameter doesn't exist.
    const int exact = juce::jlimit (1, CQUOXWaveTable::kMaxPositions, positionsValue != nullptr ? (int) positionsValue->load() : 32);
    const int mode = processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    auto& bank = processor->getOscillatorBank (juce::jlimit (0, 3, controller->editedBank.load()));
    const auto current = bank.getCurrentWaveTable();
    // Without a current table position 0 is taken. A value of -1, meaning no position, is raised
    // to 0 further down.
    const int currentSelected = current != nullptr ? current->selectedWTPos.load() : 0;

    QUOXWaveTableViewEdits::editTable (bank, [&] (CQUOXWaveTable& table) {
        if (exactCount)
        {
            // Written into a fresh table first: only a complete result replaces the positions, so
            // the oscillator is never left with an emptied table.
            auto fresh = std::make_shared<CQUOXWaveTable> (table.settings);
            if (! QUOXSampleFileLoader::resampleSegmentToPositions (*fresh, 0, exact, samples, count, 0, mode))
                return false;
            // The table's own change counter is put back after the copy, so it doesn't take over
            // the count of the fresh table.
            const int counter = table.changeCounter.load();
            table.copyFrom (*fresh);
            table.changeCounter = counter;
            // The old selection may point past the new number of positions, so it returns to the
            // first one, or to -1 when there are none, and the multiple selection is dropped.
            table.selectedWTPos = table.numPositions.load() > 0 ? 0 : -1;
            table.multiSelect = false;
            table.multiSelectBegin = 0;
            table.multiSelectEnd = 0;
            return true;
        }
        // An empty table gives -1, which rules out the multiple selection and makes the single
        // position 0.
        const int last = table.numPositions.load() - 1;
        int first, span;
        if (table.multiSelect.load() && last >= 0)
        {
            // A stale range is kept to the positions that exist.
            first = juce::jlimit (0, last, juce::jmin (table.multiSelectBegin.load(), table.multiSelectEnd.load()));
            // Begin and end may be stored in either order. With begin 7, end 3 and last 5, first
            // is 3 and the end is cut to 5, so span is 3.
            span = juce::jlimit (first, last, juce::jmax (table.multiSelectBegin.load(), table.multiSelectEnd.load())) - first + 1;
        }
        else
        {
            first = juce::jlimit (0, juce::jmax (0, last), currentSelected);
            span = 1;
        }
        return QUOXSampleFileLoader::resampleSegmentToPositions (table, first, span, samples, count, 0, mode);
    });
}

void QUOXSamplerViewport::openScaleDialog()
{
    auto* p = processor;
    // The selection is passed as it stands, with -1 for both ends when there is none.
    auto dialog = std::make_unique<QUOXManualScaleEditor> (p, controller, selectionStart, selectionEnd);
    dialog->setSize (sizeFactor (400, p->pluginWidth, p->pluginDefaultWidth), sizeFactor (60, p->pluginHeight, p->pluginDefaultHeight));
    dialog->view = this;
    dialog->setOpaque (true);
    if (! p->lookAndFeels.isEmpty())
        dialog->setLookAndFeel (&p->getCurrentLookAndFeel());
    auto* value = p->parameterState.getRawParameterValue ("m_iWavWTPos");
    dialog->fillFields (value != nullptr ? (int) value->load() : 1);
    auto* parent = getParentComponent() != nullptr ? getParentComponent() : this;
    // The call-out box takes ownership, so the dialog has to be fully set up before the move. With
    // no parent component given, the box expects its target area in screen coordinates, hence
    // getScreenBounds.
    juce::CallOutBox::launchAsynchronously (std::move (dialog), parent->getScreenBounds().withSize (waveformImage.getWidth(), waveformImage.getHeight()),
                                            nullptr);
}

// Builds the edited samples in a separate buffer, moves them into the editing copy, adjusts the
// loop and publishes the result. The ids of the three edit items serve as kind, and a value other
// than reverse or trim cuts the selection out.
void QUOXSamplerViewport::editSamples (int kind)
{
    // The editor's own copy: the sound the audio thread plays is never resized or freed here.
    auto copy = processor->copySamplerSoundForEditing();
    if (copy == nullptr)
        return;
    const int N = copy->editedData.getNumSamples(), channels = copy->editedData.getNumChannels();
    if (N <= 0 || channels <= 0)
        return;
    if (selectionStart < 0 || selectionEnd < 0)
    {
        selectionStart = 0;
        selectionEnd = N - 1;
    }
    // Indices left over from a longer sample are pulled inside this one; b is at least a, so the
    // range holds one sample or more.
    const int a = juce::jlimit (0, N - 1, selectionStart), b = juce::jlimit (a, N - 1, selectionEnd);
    juce::AudioBuffer<float> result;
    if (kind == reverseItem)
    {
        result.makeCopyOf (copy->editedData);
        // Reads from the untouched source while writing to the copy, as reversing in place this
        // way would read samples already overwritten. With a = 2 and b = 5, sample 5 goes to 2 and
        // sample 2 to 5.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i <= b - a; ++i)
                result.setSample (c, a + i, copy->editedData.getSample (c, b - i));
    }
    else if (kind == trimItem)
    {
        result.setSize (channels, b - a + 1);
        for (int c = 0; c < channels; ++c)
            result.copyFrom (c, 0, copy->editedData, c, a, b - a + 1);
    }
    else
    {
        // Joins what lies before and after the selection. For N = 10, a = 2 and b = 5 the result
        // has 6 samples: the first 2, then 4 from index 6 on. Cutting everything leaves a buffer
        // of length 0.
        result.setSize (channels, N - (b - a + 1));
        for (int c = 0; c < channels; ++c)
        {
            result.copyFrom (c, 0, copy->editedData, c, 0, a);
            result.copyFrom (c, a, copy->editedData, c, b + 1, N - b - 1);
        }
    }
    copy->editedData = std::move (result);
    // A loop that no longer fits the new length is kept inside it.
    const int newLength = copy->editedData.getNumSamples();
    // The inner jmax keeps the upper limit from becoming -1 for an empty result. The end is
    // limited after the start because it uses the new start as its lower bound.
    copy->editedLoopStart = juce::jlimit (0, juce::jmax (0, newLength - 1), copy->editedLoopStart);
    copy->editedLoopEnd = juce::jlimit (copy->editedLoopStart, juce::jmax (0, newLength - 1), copy->editedLoopEnd);
    copy->editedHasLoop = copy->editedHasLoop && newLength > 0;
    // Has to come after the samples are final and before publishing, so the crossings belong to
    // the data that is handed over.
    copy->buildZeroCrossings();
    processor->publishEditedSamplerSound (*copy);
    // Reversing keeps the length, so the selection and loop indices still fit and just the picture
    // needs renewing.
    if (kind == reverseItem)
    {
        // The analysis stays as it was until the selection changes.
        updateContent();
        return;
    }
    // After a cut or trim the old indices no longer describe the same samples, so the whole result
    // is selected. This reads the sample that was just published and must follow that call.
    selectAll();
    updateContent();
    analyseSelection();
    analyseSelection();
    updateContent();
}

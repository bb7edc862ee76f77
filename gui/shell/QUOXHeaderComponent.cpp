/*
 * Builds, lays out and runs the strip with the preset box, the preset, undo and init buttons and
 * the status line. A click goes through buttonClicked, which first ends a single-cycle recording
 * and then acts on the processor or opens the save dialog. Presets are matched by presetID,
 * because an index may point at another preset after a rescan, and the preset lists are walked
 * under presetLock. The background scan and the save dialog finish later, so their callbacks hold
 * a SafePointer and do nothing once the header is gone. Flags set here are picked up by the
 * editor's status timer.
 */
#include "gui/shell/QUOXHeaderComponent.h"

#include "gui/presets/QUOXComboPreset.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/shell/QUOXShellTheme.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// A file name made safe: no path separators, no parent steps, no control characters, nothing
// the file system refuses; never empty.
juce::String legalPresetFileName (const juce::String& text)
{
    juce::String cleaned;
    // Control characters and separators become spaces rather than vanish, so the words on either
    // side stay apart.
    for (const auto c : text)
        cleaned += (c < 0x20 || c == 0x7f) ? juce::juce_wchar (' ') : c;
    cleaned = juce::File::createLegalFileName (cleaned.replaceCharacters ("/\\", "  "));
    // One pass is not enough for longer runs: "..." becomes ".." and only the second pass leaves
    // ".".
    while (cleaned.contains (".."))
        cleaned = cleaned.replace ("..", ".");
    // Leading dots go too, so the name cannot turn into a hidden file. Text of nothing but dots
    // and spaces ends up empty here and becomes "Preset".
    cleaned = cleaned.trim().trimCharactersAtStart (".").trim();
    return cleaned.isEmpty() ? juce::String ("Preset") : cleaned;
}

std::unique_ptr<juce::TextButton> makeButton (const juce::String& name, const juce::String& tooltip, const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (name);
    button->setComponentID (name);
    button->setButtonText (text);
    button->setTooltip (tooltip);
    return button;
}
} // namespace

// The processor must not be null, since its current preset is read below. The editor may be null:
// mainFrame() checks for it.
QUOXHeaderComponent::QUOXHeaderComponent (QUOXAudioProcessorEditor* ownerEditor, QUOXAudioProcessor* ownerProcessor)
    : editor (ownerEditor),
      processor (ownerProcessor)
{
    setName ("headerComponent");
    // The processor is set while the box is still held by its concrete type, before it moves into
    // the member.
    auto presetBox = std::make_unique<QUOXComboPreset> ("c_Preset");
    presetBox->processor = processor;
    c_Preset = std::move (presetBox);
    c_Preset->setTooltip ("Choose presets");
    c_Preset->setEditableText (false);
    c_Preset->setJustificationType (juce::Justification::centredLeft);
    c_Preset->setTextWhenNothingSelected ("no preset");
    c_Preset->setTextWhenNoChoicesAvailable ("no presets");
    c_Preset->setScrollWheelEnabled (true);
    c_Preset->addListener (this);
    addAndMakeVisible (*c_Preset);

    c_ReloadPresets = makeButton ("c_ReloadPresets", "Reload presets from folder", "Reload");
    c_SavePreset = makeButton ("c_SavePreset", "Save preset", "Save");
    c_PresetUp = makeButton ("c_PresetUp", "Preset Up (Shortcut PgUp)", ">");
    c_PresetDown = makeButton ("c_PresetDown", "Preset Down (Shortcut PgDwn)", "<");
    c_Undo = makeButton ("c_Undo", "Undo last change", "Undo");
    c_Redo = makeButton ("c_Redo", "Redo last undo", "Redo");
    for (auto* button : { c_ReloadPresets.get(), c_SavePreset.get(), c_PresetUp.get(), c_PresetDown.get(), c_Undo.get(), c_Redo.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    // A shortcut triggers the button itself, so the page keys take the same path through
    // buttonClicked as the mouse.
    c_PresetUp->addShortcut (juce::KeyPress (juce::KeyPress::pageUpKey));
    c_PresetDown->addShortcut (juce::KeyPress (juce::KeyPress::pageDownKey));
    c_PresetUp->setRepaintsOnMouseActivity (false);
    c_PresetDown->setRepaintsOnMouseActivity (false);

    statusLabel = std::make_unique<juce::Label> ("statusLabel", juce::String());
    statusLabel->setComponentID ("Headertext");
    statusLabel->setFont (juce::Font ("Syntax", 11.0f, juce::Font::plain));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setEditable (false, false, false);
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (0xff838d95));
    statusLabel->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    statusLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    statusLabel->setEnabled (false);
    addAndMakeVisible (*statusLabel);

    c_InitPreset = makeButton ("c_InitPreset", {}, "Init");
    c_InitPreset->addListener (this);
    addAndMakeVisible (*c_InitPreset);

    setOpaque (true);
    {
        const auto preset = processor->getCurrentPreset();
        setPresetText (preset.category + " " + preset.name);
    }
    // Comes last because setSize calls resized() at once, and that dereferences every control made
    // above.
    setSize (325, 76);
}

// A JUCE component takes itself out of its parent when it is deleted, so the children need no
// explicit removal.
QUOXHeaderComponent::~QUOXHeaderComponent()
{
    c_Preset.reset();
    c_ReloadPresets.reset();
    c_SavePreset.reset();
    c_PresetUp.reset();
    c_PresetDown.reset();
    c_Undo.reset();
    c_Redo.reset();
    statusLabel.reset();
    c_InitPreset.reset();
    fileChooser.reset();
}

// Null without an editor, and also while the main frame is being built or destroyed: the editor's
// pointer is set only after the frame's constructor has returned and is cleared before its
// destructor runs. Callers have to check.
QUOXQuillmothComponent* QUOXHeaderComponent::mainFrame() const
{
    return editor != nullptr ? editor->mainFrame.get() : nullptr;
}

// Updates the panels at once instead of waiting for the status timer to see a flag.
void QUOXHeaderComponent::refreshAll()
{
    if (auto* frame = mainFrame())
        frame->updateAll();
}

// Does nothing when there is no main frame, or when the page is absent or of another type: the
// cast then gives null.
void QUOXHeaderComponent::stopSingleCycleRecording()
{
    // The wavetable editor page ends a running single-cycle recording before the patch changes.
    if (auto* frame = mainFrame())
        if (auto* page = dynamic_cast<QUOXWaveTableEditorComponent*> (frame->getPage (QUOXQuillmothComponent::tabWTEditor)))
            page->stopSingleCycleRecording();
}

void QUOXHeaderComponent::setStatus (const juce::String& text, bool isError, const juce::String& tooltip)
{
    // Without an error the background is fully transparent and the header's gradient shows
    // through.
    statusLabel->setColour (juce::Label::backgroundColourId, isError ? juce::Colour (0xff8b0000) : juce::Colour (0x00000000));
    statusLabel->setText (text, juce::sendNotification);
    // Set on each call, so an empty tooltip clears the one left by an earlier error.
    statusLabel->setTooltip (tooltip);
}

// Changes only the text on display. The header listens to this box, so a notification would look
// like the user choosing a preset.
void QUOXHeaderComponent::setPresetText (const juce::String& text)
{
    c_Preset->setText (text, juce::dontSendNotification);
}

//==============================================================================
void QUOXHeaderComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The header is declared opaque and must cover all its pixels, even if a theme colour in the
    // gradient is translucent.
    g.fillAll (juce::Colour (0xff323e44));
    // The gradient runs between points outside the header. At 325 x 76 it goes from (-152, -32) to
    // (328, 80), so the top left corner is already about a third of the way to the second colour.
    g.setGradientFill (juce::ColourGradient (QUOXShellTheme::colour (*processor, 78),
                                             (float) roundHalfEven (w * -0.4677), (float) roundHalfEven (h * -0.421),
                                             QUOXShellTheme::colour (*processor, 79),
                                             (float) roundHalfEven (w * 1.0092), (float) roundHalfEven (h * 1.0526), false));
    g.fillRect (getLocalBounds());
}

void QUOXHeaderComponent::resized()
{
    // The factors are shares of the 325 x 76 design size, so the layout scales with the header.
    // The preset box, for example, comes to x 5, y 30, width 252 and height 18 at that size.
    const double W = getWidth(), H = getHeight();
    auto place = [W, H] (juce::Component& c, double x, double y, double w, double h) {
        c.setBounds (roundHalfEven (W * x), roundHalfEven (H * y), roundHalfEven (W * w), roundHalfEven (H * h));
    };
    place (*statusLabel, 0.0092, 0.1579, 0.9815, 0.1184);
    place (*c_Preset, 0.0154, 0.3947, 0.7754, 0.2368);
    place (*c_PresetDown, 0.8, 0.3947, 0.0954, 0.2368);
    place (*c_PresetUp, 0.8985, 0.3947, 0.0954, 0.2368);
    place (*c_SavePreset, 0.0123, 0.7237, 0.1939, 0.2368);
    place (*c_InitPreset, 0.2092, 0.7237, 0.1939, 0.2368);
    place (*c_ReloadPresets, 0.4062, 0.7237, 0.1939, 0.2368);
    place (*c_Undo, 0.6031, 0.7237, 0.1939, 0.2368);
    place (*c_Redo, 0.8, 0.7237, 0.1939, 0.2368);
}

//==============================================================================
void QUOXHeaderComponent::buttonClicked (juce::Button* button)
{
    // Runs for every button, Save included, before the action itself.
    stopSingleCycleRecording();
    if (button == c_ReloadPresets.get())
    {
        reloadPresets();
    }
    else if (button == c_SavePreset.get())
    {
        launchSaveDialog();
    }
    else if (button == c_PresetUp.get())
    {
        stepPreset (1);
    }
    else if (button == c_PresetDown.get())
    {
        stepPreset (-1);
    }
    else if (button == c_Undo.get() || button == c_Redo.get())
    {
        const bool isUndo = button == c_Undo.get();
        const bool ok = isUndo ? processor->undoManager.undo() : processor->undoManager.redo();
        if (! ok)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, {},
                                                    isUndo ? "Could not undo last changes." : "Could not redo last changes.",
                                                    {}, button);
        // The panels are refreshed whether or not the step succeeded.
        refreshAll();
    }
    else if (button == c_InitPreset.get())
    {
        // Goes straight to the processor and not through programForStep, which refuses the current
        // program. Init therefore also works when program 0 is already selected.
        processor->setCurrentProgram (0);
        refreshAll();
    }
}

void QUOXHeaderComponent::reloadPresets()
{
    // The index is rebuilt and then the current preset is loaded again from its file, so that
    // knob edits are dropped and a change made to the file on disk is heard. The folder is walked
    // in the background, so that a large one never holds up the editor; an open browser shows
    // the scan's progress and then sorts the new list by its column.
    const auto keptID = processor->getCurrentPreset().presetID;
    juce::Component::SafePointer<QUOXHeaderComponent> safeThis (this);
    processor->rescanPresetsInBackground ([safeThis, keptID] {
        if (safeThis == nullptr)
            return;
        auto* owner = safeThis->processor;
        int program = -1;
        {
            // Held for the search only and released before the preset is loaded.
            const juce::ScopedLock lock (owner->presetLock);
            const auto& presets = owner->presetData.presets;
            for (int i = 0; i < presets.size(); ++i)
                if (presets[i]->presetID == keptID)
                {
                    program = i;
                    break;
                }
        }
        // A file that is gone loads nothing: the sound stays.
        if (program >= 0)
            owner->loadPreset (program);
        // Runs even when the preset was not found, since the list itself may have changed.
        safeThis->refreshAll();
        owner->uiUpdateFlags[0] = true;
    });
    // The status timer looks at the preset browser only when this flag is set. Setting it now lets
    // an open browser follow the scan, and the callback sets it again for the finished list.
    processor->uiUpdateFlags[0] = true;
}

// Returns an index into presets, or -1 for no step. The step is taken in searchResult and then
// mapped back: if the results are programs 0, 2 and 5 and 2 is current, up gives 5 and down gives
// 0.
int QUOXHeaderComponent::programForStep (int direction) const
{
    // Held to the end, because data and current are references into the shared preset data.
    const juce::ScopedLock lock (processor->presetLock);
    const auto& data = processor->presetData;
    const auto& current = data.currentPreset;
    const int numPrograms = processor->getNumPrograms();
    int k = -1;
    for (int i = 0; i < data.searchResult.size(); ++i)
        if (data.searchResult[i]->presetID == current.presetID)
        {
            k = i;
            break;
        }
    int target = -1;
    if (k < 0)
    {
        // The current preset is not among the results, so its number is stepped instead, within
        // the range. With 10 programs, up from 9 stays 9, which the last check turns into -1.
        target = direction > 0 ? juce::jmin (current.number + 1, numPrograms - 1) : juce::jmax (current.number - 1, 0);
    }
    else
    {
        const int next = k + (direction > 0 ? 1 : -1);
        // The ends do not wrap around: a step past the first or last result does nothing.
        if (next < 0 || next >= data.searchResult.size())
            return -1;
        const auto& id = data.searchResult[next]->presetID;
        for (int i = 0; i < data.presets.size(); ++i)
            if (data.presets[i]->presetID == id)
            {
                target = i;
                break;
            }
    }
    // Stepping onto the preset already playing would reload it (Init always reloads) and lose
    // the edits made since.
    if (target < 0 || target == current.number)
        return -1;
    return target;
}

void QUOXHeaderComponent::stepPreset (int direction)
{
    const int program = programForStep (direction);
    if (program >= 0)
        processor->setCurrentProgram (program);
}

juce::File QUOXHeaderComponent::proposedSaveFile (const juce::String& presetRootFolder, const juce::String& category,
                                                  const juce::String& name, bool isInit, const juce::String& presetID)
{
    // A preset loaded from a file has the file's full path as its ID, so saving proposes that same
    // file. The path test comes first because juce::File expects an absolute path.
    if (! isInit && presetID.isNotEmpty() && ! presetID.equalsIgnoreCase ("init") && juce::File::isAbsolutePath (presetID))
    {
        const juce::File existing (presetID);
        if (existing.existsAsFile())
            return existing;
    }
    // The folder setting may list several folders; new presets go into the first.
    const auto firstFolder = juce::StringArray::fromTokens (presetRootFolder, ";", {})[0].trim();
    // An empty or relative first entry gives an empty File here and falls back to the home folder.
    // An empty setting is covered too: StringArray returns an empty string for an index out of
    // range.
    juce::File folder = juce::File::isAbsolutePath (firstFolder) ? juce::File (firstFolder) : juce::File();
    if (folder == juce::File())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.getChildFile (legalPresetFileName (category + " " + name) + ".qmp");
}

void QUOXHeaderComponent::launchSaveDialog()
{
    const auto current = processor->getCurrentPreset();
    const auto proposed = proposedSaveFile (processor->presetRootFolder, current.category, current.name, current.isInit, current.presetID);
    // Kept in a member because launchAsync returns at once and the chooser has to outlive this
    // method.
    fileChooser = std::make_unique<juce::FileChooser> ("Please specify name and location of the preset file you want to save ...",
                                                       proposed, "*.qmp", false, false, nullptr);
    juce::Component::SafePointer<QUOXHeaderComponent> header (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [header] (const juce::FileChooser& chooser) {
                                  if (header != nullptr)
                                      header->completeSave (chooser.getResult());
                              });
}

bool QUOXHeaderComponent::completeSave (const juce::File& chosen)
{
    // A cancelled dialog gives an empty File.
    if (chosen == juce::File())
        return false;
    const auto base = chosen.getFileNameWithoutExtension();
    // The name is what follows the first space: "Bass Deep Sub.qmp" gives "Deep Sub". A file name
    // without a space leaves the preset's name as it is, and the category is not touched in either
    // case.
    const int space = base.indexOfChar (' ');
    const auto newName = space >= 0 ? base.substring (space + 1) : juce::String();

    QUOXPresetElement before;
    // The rename comes before the save, which is handed only the path. The copy is taken in the
    // same edit, so a failed save can put everything back.
    processor->editCurrentPreset ([&before, &newName] (QUOXPresetElement& preset) {
        before = preset;
        if (newName.isNotEmpty())
            preset.name = newName;
    });
    if (! processor->savePatchXMLFile (chosen))
    {
        // Nothing was written: the sound, its name and the file on disk stay as they were, and
        // the status line shows the error.
        processor->editCurrentPreset ([&before] (QUOXPresetElement& preset) { preset = before; });
        return false;
    }

    // Rescan and select the saved file without loading it again: the notes keep playing and the
    // undo history stays.
    {
        // One lock spans the rescan and the selection, so that index i belongs to the list just
        // built. Unlike reloadPresets, this scan runs to its end before the method goes on.
        const juce::ScopedLock lock (processor->presetLock);
        auto& data = processor->presetData;
        data.rescanPresets (processor->presetRootFolder);
        for (int i = 0; i < data.presets.size(); ++i)
            if (data.presets[i]->presetID == chosen.getFullPathName())
            {
                // Starts from the current preset and replaces only what ties it to an entry in the
                // list; the name and category stay. If no entry has the chosen path, the old
                // selection remains and the save still counts as done.
                auto selected = data.currentPreset;
                selected.number = i;
                selected.isInit = false;
                selected.presetID = data.presets[i]->presetID;
                selected.internalID = data.presets[i]->internalID;
                selected.fileIndex = data.presets[i]->fileIndex;
                selected.folder = data.presets[i]->folder;
                selected.fileName = data.presets[i]->fileName;
                data.currentPreset = selected;
                // Written directly to match selected.number; setCurrentProgram is the call that
                // loads a preset.
                processor->currentProgram = i;
                break;
            }
    }
    // Both flags are needed: the status timer reads this one only after finding uiUpdateFlags[0]
    // set.
    processor->presetBrowserNeedsRefresh = true;
    processor->uiUpdateFlags[0] = true;
    refreshAll();
    return true;
}

/*
 * Changes a preset file by editing the loaded record first and then saving the whole patch from
 * it. Both actions pass checkActionTarget, keep a copy of the record, edit it through
 * editCurrentPreset, write with savePatchXMLFile and put the old values back when that write
 * fails. A presetID is the full path of the preset's file, so a rename also changes the identity
 * by which other records find the preset. After a success the presets are rescanned and the loaded
 * record is matched to its new number by that path.
 */
#include "gui/presets/QUOXPresetFileActions.h"

#include "processor/QUOXAudioProcessor.h"

namespace QUOXPresetFileActions
{
namespace
{
bool hasControlCharacter (const juce::String& text)
{
    // Goes character by character up to the terminator, so an empty text has none. Tab (0x09) and
    // newline (0x0a) count as control characters, a blank (0x20) does not.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// An empty part passes here; only makePresetFileName refuses an empty name, so an empty category
// is accepted. The text in what goes into the message, as in "The category must not contain
// control characters."
juce::String checkPart (const juce::String& part, const char* what)
{
    if (part.containsChar ('/') || part.containsChar ('\\'))
        return juce::String ("The ") + what + " must not contain \"/\" or \"\\\".";
    if (hasControlCharacter (part))
        return juce::String ("The ") + what + " must not contain control characters.";
    // Compared after trimming, so " .. " is refused as well, while "..a" passes.
    if (part.trim() == "." || part.trim() == "..")
        return juce::String ("The ") + what + " must not be \".\" or \"..\".";
    return {};
}

// A rescan renumbers the presets: the loaded record takes the number its file has now, so that
// the host's program and the browser's next click see it where it is.
void rescanFollowingLoadedPreset (QUOXAudioProcessor& processor)
{
    processor.rescanPresets();
    const auto id = processor.getCurrentPreset().presetID;
    QUOXPresetElement found;
    for (int i = 0; i < processor.presetData.getNumPrograms(); ++i)
    {
        if (processor.presetData.copyPreset (i, found) && found.presetID == id)
        {
            // Only the fields that depend on the scan are taken over; the rest of the loaded
            // record stays as it is.
            processor.editCurrentPreset ([&found] (QUOXPresetElement& current) {
                current.number = found.number;
                current.fileIndex = found.fileIndex;
                current.internalID = found.internalID;
            });
            // Must agree with current.number: checkActionTarget takes a difference between the two
            // as a pending load and would refuse the next action.
            processor.currentProgram = found.number;
            return;
        }
    }
}

void raiseBrowserRefresh (QUOXAudioProcessor& processor)
{
    processor.uiUpdateFlags[0] = true;
    processor.presetBrowserNeedsRefresh = true;
}
} // namespace

juce::String checkActionTarget (QUOXAudioProcessor& processor, const juce::String& presetID)
{
    const auto current = processor.getCurrentPreset();
    if (current.isInit || current.presetID == "Init" || presetID == "Init")
        return "The Init preset has no file.";
    // A row click starts a load; until it has finished, the loaded record is still the previous
    // preset, whose file must not receive the other sound.
    const bool loadPending = processor.currentProgram.load() != current.number || (processor.patchLoadCounter.load() & 1) != 0;
    // With currentProgram at 7 and the record still at number 3 the action is refused, as it is
    // while patchLoadCounter is odd. A row other than the loaded preset gets the same answer.
    if (loadPending || current.presetID != presetID)
        return "The preset is still loading: try again.";
    if (! juce::File::isAbsolutePath (current.presetID) || ! juce::File (current.presetID).existsAsFile())
        return "The preset file no longer exists.";
    return {};
}

juce::String makePresetFileName (const juce::String& category, const juce::String& name, juce::String& error)
{
    // Cleared first, because each later test runs only while error is empty: the first reason
    // found is the one reported.
    error = {};
    if (name.trim().isEmpty())
        error = "The preset name must not be empty.";
    if (error.isEmpty())
        error = checkPart (name, "preset name");
    if (error.isEmpty())
        error = checkPart (category, "category");
    const auto fileName = category + " " + name + ".qmp";
    // Counted in bytes, not characters: "é" takes two. The blank and ".qmp" use five of the 200,
    // which leaves 195 for category and name together.
    if (error.isEmpty() && (int) fileName.getNumBytesAsUTF8() > kMaxFileNameBytes)
        error = "The preset name is too long.";
    return error.isEmpty() ? fileName : juce::String();
}

juce::String renamePreset (QUOXAudioProcessor& processor, const juce::String& presetID,
                           const juce::String& category, const juce::String& name)
{
    if (auto refused = checkActionTarget (processor, presetID); refused.isNotEmpty())
        return refused;
    juce::String error;
    const auto fileName = makePresetFileName (category, name, error);
    // An accepted name ends in ".qmp" and is never empty, so an empty one means refusal.
    if (fileName.isEmpty())
        return error;

    // A full copy: it supplies the old path after the record has changed, and restore writes it
    // back whole.
    const auto before = processor.getCurrentPreset();
    const juce::File oldFile (before.presetID);
    const auto folder = oldFile.getParentDirectory();
    const auto target = folder.getChildFile (fileName);
    // checkPart lets a leading "~" through, which JUCE can read as an absolute path in the home
    // folder; comparing the parent folders catches this.
    if (target.getParentDirectory() != folder)
        return "The new name must stay in the preset's folder.";
    if (target.exists())
        return "A preset named \"" + fileName + "\" already exists in this folder.";

    // The new file is complete before the old one goes, so a failure at any step keeps the old
    // file as it was and the record as it was.
    processor.editCurrentPreset ([&] (QUOXPresetElement& current) {
        // The save gets only the target file, so the new name and category have to be in the
        // record before it runs.
        current.category = category;
        current.name = name;
    });
    const auto restore = [&] { processor.editCurrentPreset ([&] (QUOXPresetElement& current) { current = before; }); };
    if (! processor.savePatchXMLFile (target))
    {
        restore();
        return "The preset could not be written: it keeps its old name.";
    }
    if (! oldFile.deleteFile())
    {
        // Both files exist at this point; the new one goes again, so that the preset does not
        // appear twice.
        target.deleteFile();
        restore();
        return "The old preset file could not be removed: it keeps its old name.";
    }
    // The record takes the new path only once the old file is gone, and before the rescan, which
    // searches for the loaded preset by this path.
    processor.editCurrentPreset ([&] (QUOXPresetElement& current) {
        current.presetID = target.getFullPathName();
        current.fileName = target.getFileName();
    });
    processor.presetData.renamePresetRecords (before.presetID, target.getFullPathName());
    raiseBrowserRefresh (processor);
    rescanFollowingLoadedPreset (processor);
    return {};
}

juce::String storeTags (QUOXAudioProcessor& processor, const juce::String& presetID, const juce::String& tags)
{
    if (auto refused = checkActionTarget (processor, presetID); refused.isNotEmpty())
        return refused;
    const auto before = processor.getCurrentPreset();
    processor.editCurrentPreset ([&] (QUOXPresetElement& current) { current.tags = tags; });
    raiseBrowserRefresh (processor);
    if (! processor.savePatchXMLFile (juce::File (before.presetID)))
    {
        // Only the tags were edited, so only they are put back.
        processor.editCurrentPreset ([&] (QUOXPresetElement& current) { current.tags = before.tags; });
        return "The tags could not be written: the preset file is unchanged.";
    }
    rescanFollowingLoadedPreset (processor);
    return {};
}
} // namespace QUOXPresetFileActions

#pragma once

#include <juce_core/juce_core.h>

class QUOXAudioProcessor;

// The browser's writes to preset files: rename and new tags of the loaded preset. Message thread.
// Every action acts only on the preset the user chose: the loaded preset, with no load in flight
// that would change it, and never the built-in Init preset, which has no file. Each returns the
// empty text when it succeeded, else the message the browser shows; a refused or failed action
// leaves the old file and the index's records as they were.
namespace QUOXPresetFileActions
{
// The longest file name a rename makes, in UTF-8 bytes.
constexpr int kMaxFileNameBytes = 200;

// Empty when the preset file actions may act on presetID now (see above).
juce::String checkActionTarget (QUOXAudioProcessor& processor, const juce::String& presetID);

// The file name category + " " + name + ".qmp" when both parts are acceptable, else empty with
// the reason in error: no empty name, "/", "\\", NUL or control characters, "." or "..", and no
// name over kMaxFileNameBytes.
juce::String makePresetFileName (const juce::String& category, const juce::String& name, juce::String& error);

// Renames the loaded preset presetID: the present sound with the new name and category is
// written to the new file in the same folder, then the old file goes; favourites, stars and
// program-change entries move to the new path. An existing target is refused.
juce::String renamePreset (QUOXAudioProcessor& processor, const juce::String& presetID,
                           const juce::String& category, const juce::String& name);

// Stores the tag text of the loaded preset presetID and rewrites its file with the present sound.
juce::String storeTags (QUOXAudioProcessor& processor, const juce::String& presetID, const juce::String& tags);
} // namespace QUOXPresetFileActions

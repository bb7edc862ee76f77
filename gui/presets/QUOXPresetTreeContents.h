#pragma once

#include "processor/QUOXPresetData.h"

#include <juce_data_structures/juce_data_structures.h>

// The nodes of the preset browser's four trees, built from the preset folder and the index.
namespace QUOXPresetTreeContents
{
// The folder walk of the folder tree stops at these bounds, so a preset folder of "~" or "/"
// never stalls the editor.
constexpr int kMaxFolderDepth = 6;
constexpr int kMaxFolders = 500;

// The 28 categories, code first.
extern const char* const kCategoryNames[28];

juce::ValueTree makeNode (const juce::String& name, const juce::String& id);

// The first entry of a preset folder text (entries separated by ";", trimmed, quotes removed)
// that names an existing folder; the first entry when none exists.
juce::File firstPresetFolder (const juce::String& presetRootFolder);
// The folders below every entry of the preset folder text, each followed by those inside it:
// hidden folders and symbolic links skipped, bounded in depth and count.
juce::Array<juce::File> findPresetFolders (const juce::String& presetRootFolder);

juce::ValueTree buildFolderTree (const juce::String& presetRootFolder, const QUOXPresetData& index);
juce::ValueTree buildCategoryTree();
juce::ValueTree buildListTree (const juce::String& rootName, const juce::StringArray& entries, const juce::String& id);
} // namespace QUOXPresetTreeContents

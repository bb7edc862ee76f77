/*
 * Builds the detached juce::ValueTree models that the browser's rows mirror: plain "Item" nodes
 * holding a display name and an id string. The id is the contract with QUOXValueTreeItem, which
 * picks a row's drawing, drop behaviour and menu from it, so the strings must change in both
 * places together. The folder tree combines a bounded walk of the disk with the index's program
 * mappings, while the category and list trees come straight from their arrays. Nothing is cached,
 * so a tree shows the state at the time of its build.
 */
#include "gui/presets/QUOXPresetTreeContents.h"

#include "processor/QUOXDataFolder.h"
#include "processor/QUOXRegularFileInputStream.h"

namespace QUOXPresetTreeContents
{
// Rows appear in this order. The size is repeated in the header: an entry too many fails to
// compile, one too few leaves a null pointer at the end.
const char* const kCategoryNames[28] = {
    "AR Arpeggio", "AT Atmosphere", "BA Bass",     "BR Brass",           "BL Bell",         "CH Chord",         "DK Drum kit",
    "DR Drum",     "DL Drum loop",  "FX Effect",   "GT Guitar",          "IN Instrument",   "KB Keyboard",      "LD Lead",
    "MA Mallet",   "OR Organ",      "OC Orchestral", "PD Pad",           "PN Piano",        "PL Plucked",       "RI Riser",
    "RD Reed",     "ST String",     "SY Synth",    "SQ Sequence / Split", "TG Trancegate",  "VC Vocal / Voice", "WW Woodwind",
};

juce::ValueTree makeNode (const juce::String& name, const juce::String& id)
{
    juce::ValueTree node ("Item");
    node.setProperty ("name", name, nullptr);
    node.setProperty ("id", id, nullptr);
    return node;
}

namespace
{
// The folders the scan walks, split as the scan splits them.
juce::StringArray searchPathEntries (const juce::String& text)
{
    return QUOXDataFolder::splitFolderList (text);
}

// Depth 0 lists the folders directly inside an entry and depth 5 still lists, so folders down to
// six levels below it are found. A folder is added before its own subfolders.
void collectFolders (const juce::File& folder, int depth, juce::Array<juce::File>& out)
{
    if (depth >= kMaxFolderDepth)
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        // The count is shared by all entries and levels, so it is tested before each addition;
        // once 500 are in, the levels above stop here as well.
        if (out.size() >= kMaxFolders)
            return;
        const auto child = entry.getFile();
        // Hidden folders are listed as the scan reads their presets; a linked folder is not
        // followed, so that a link back up the tree cannot repeat it. A socket or a block device
        // passes the framework's folder test: only a real directory is a folder.
        if (child.isSymbolicLink() || ! QUOXRegularFileInputStream::isRealDirectory (child))
            continue;
        out.add (child);
        collectFolders (child, depth + 1, out);
    }
}
} // namespace

// Falling back to the first entry keeps a path to name when no folder exists; an empty list gives
// an empty File.
juce::File firstPresetFolder (const juce::String& presetRootFolder)
{
    const auto entries = searchPathEntries (presetRootFolder);
    for (const auto& entry : entries)
        if (QUOXRegularFileInputStream::isRealDirectory (juce::File (entry)))
            return juce::File (entry);
    return entries.isEmpty() ? juce::File() : juce::File (entries[0]);
}

juce::Array<juce::File> findPresetFolders (const juce::String& presetRootFolder)
{
    juce::Array<juce::File> folders;
    for (const auto& entry : searchPathEntries (presetRootFolder))
        if (QUOXRegularFileInputStream::isRealDirectory (juce::File (entry)))
            collectFolders (juce::File (entry), 0, folders);
    return folders;
}

// Folders at any depth become direct children of the one "presetfolder" node, so the tree shows
// them as a flat list.
juce::ValueTree buildFolderTree (const juce::String& presetRootFolder, const QUOXPresetData& index)
{
    auto root = makeNode ("Preset Folders & Favorites", "root");
    auto presetFolder = makeNode (firstPresetFolder (presetRootFolder).getFileName(), "presetfolder");
    for (const auto& folder : findPresetFolders (presetRootFolder))
        presetFolder.appendChild (makeNode (folder.getFileName(), "folder"), nullptr);
    root.appendChild (presetFolder, nullptr);
    // The ids count from 1, while the row class turns "favorites1" into group 0.
    for (int g = 1; g <= 5; ++g)
        root.appendChild (makeNode ("Favorites " + juce::String (g), "favorites" + juce::String (g)), nullptr);
    root.appendChild (makeNode ("Last changed", "newest"), nullptr);
    root.appendChild (makeNode ("Stars", "stars"), nullptr);
    auto mapping = makeNode ("MIDI Prog. Mapping", "midimapping");
    for (int b = 0; b < QUOXPresetData::kNumBanks; ++b)
    {
        // Bank 2 gives "c": the row "Bank C" with id "midibankc", and entries with id
        // "midimappresetc".
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('a' + b));
        auto bank = makeNode ("Bank " + letter.toUpperCase(), "midibank" + letter);
        // The entries of a bank share one id, so their order carries the mapping position: rows
        // find it by counting siblings, and it must match the index's order.
        for (const auto& text : index.getProgramMappingText (b))
            bank.appendChild (makeNode (text, "midimappreset" + letter), nullptr);
        mapping.appendChild (bank, nullptr);
    }
    root.appendChild (mapping, nullptr);
    return root;
}

juce::ValueTree buildCategoryTree()
{
    auto root = makeNode ("Categories", "root");
    for (const auto* name : kCategoryNames)
        root.appendChild (makeNode (name, "category"), nullptr);
    return root;
}

// The entries all take the given id; the "root" id keeps the top row from being selected.
juce::ValueTree buildListTree (const juce::String& rootName, const juce::StringArray& entries, const juce::String& id)
{
    auto root = makeNode (rootName, "root");
    for (const auto& entry : entries)
        root.appendChild (makeNode (entry, id), nullptr);
    return root;
}
} // namespace QUOXPresetTreeContents

/*
 * Writes six known presets to the rig's data folder, scans them and opens the preset browser, so
 * that a test can act on the tree, the table or the index and check the outcome. The constructor
 * does the writing and the scan; openBrowser then supplies the rows that findItem looks up by
 * name. Files are addressed by their index in kPresets, and programOf turns a file into the
 * program number that load requests.
 */
#pragma once

#include "gui/presets/QUOXComboPreset.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "processor/QUOXSettingsFile.h"

#include "../shell/QUOXShellTestSupport.h"

// The tree row below item whose unique name is name, at any depth.
inline QUOXValueTreeItem* findItem (juce::TreeViewItem* item, const juce::String& name)
{
    // Depth-first search: a child's whole subtree is tried before its next sibling, so the first
    // match in row order wins. The starting item's own name is not compared, and it must not be
    // null. A match of another item type comes back as null from the cast.
    for (int i = 0; i < item->getNumSubItems(); ++i)
    {
        auto* child = item->getSubItem (i);
        if (child->getUniqueName() == name)
            return dynamic_cast<QUOXValueTreeItem*> (child);
        if (auto* found = findItem (child, name))
            return found;
    }
    return nullptr;
}

// A processor whose preset folder holds six presets in two subfolders, with an editor and its
// preset browser open.
struct QUOXPresetBrowserRig : QUOXShellRig
{
    struct Spec
    {
        const char *folder, *category, *name, *author, *tags;
    };
    static constexpr Spec kPresets[6] = {
        { "Bass", "BA Bass", "Deep Sub", "Ann", "dark mono" },   { "Bass", "BA Bass", "Rubber", "Bob", "bright" },
        { "Leads", "LD Lead", "Saw Lead", "Ann", "bright wide" }, { "Leads", "ST String", "Silk", "Cid", "wide" },
        { "Pads", "PD Pad", "Warm Air", "Bob", "dark wide" },     { "Pads", "IN Instrument", "Kalimba", "Cid", "mono" },
    };

    juce::File presetFolder() const { return dataFolder.get().getChildFile ("Presets"); }
    juce::File fileOf (int i) const
    {
        // The category is part of the file name: index 0 gives Presets/Bass/BA Bass Deep Sub.qmp.
        // The index is not checked, so it must be 0 to 5.
        return presetFolder().getChildFile (kPresets[i].folder).getChildFile (juce::String (kPresets[i].category) + " " + kPresets[i].name + ".qmp");
    }

    QUOXPresetBrowserRig()
    {
        for (int i = 0; i < 6; ++i)
        {
            const auto& p = kPresets[i];
            fileOf (i).getParentDirectory().createDirectory();
            processor->editCurrentPreset ([&p] (QUOXPresetElement& e) {
                e.category = p.category;
                e.name = p.name;
                e.author = p.author;
                e.tags = p.tags;
            });
            processor->savePatchXMLFile (fileOf (i));
        }
        // After the loop the current preset still carries the fields of the last one saved,
        // Kalimba, so it is set back to Init.
        processor->editCurrentPreset ([] (QUOXPresetElement& e) { e = QUOXPresetElement::makeInit(); });
        processor->presetRootFolder = presetFolder().getFullPathName();
        processor->rescanPresets();
    }

    QUOXComboPreset& box() { return *dynamic_cast<QUOXComboPreset*> (frame().headerComponent->c_Preset.get()); }
    QUOXPresetComponent& openBrowser()
    {
        // As a host opens it: the processor's active editor, whose width sizes the table.
        editor.reset (static_cast<QUOXAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        box().showPopup();
        return *box().presetBrowser;
    }
    int programOf (const juce::File& file) const
    {
        for (auto* e : processor->presetData.presets)
            if (e->presetID == file.getFullPathName())
                return e->number;
        return -1;
    }
    // Loads the preset of the file and waits for the loader.
    bool load (const juce::File& file)
    {
        const int program = programOf (file);
        processor->setCurrentProgram (program);
        // The number alone is not enough: the wait also needs patchLoadCounter to be even, so an
        // odd count keeps it pumping.
        return QUOXGuiTest::pumpUntil ([this, program] {
            return processor->getCurrentPreset().number == program && (processor->patchLoadCounter.load() & 1) == 0;
        });
    }
    juce::StringArray shownNames()
    {
        juce::StringArray names;
        for (auto* e : processor->presetData.searchResult)
            names.add (e->name);
        return names;
    }
    juce::String settingsText() const
    {
        return QUOXSettingsFile::getSettingsFile (dataFolder.get()).loadFileAsString();
    }
};

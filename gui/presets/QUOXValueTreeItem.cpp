/*
 * Turns value-tree nodes into tree rows whose behaviour follows from the node's id string. Child
 * rows are built from the node's children when a row opens and deleted when it closes, so a row
 * pointer must not be kept across either. Selection changes go to the owner's filter, while drops
 * and menu commands edit the processor's preset data and then leave the redrawing to refresh flags
 * or the owner. Positions within a bank are not stored but counted among the sibling rows, so the
 * rows must match the index's order.
 */
#include "gui/presets/QUOXValueTreeItem.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXFallbackText.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/presets/QUOXPresetFileActions.h"
#include "gui/presets/QUOXPresetFolderOpener.h"
#include "gui/presets/QUOXPresetTreeContents.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// Both the id of a program-change entry and the start of its drag description, so bankOf can read
// either.
const juce::String kMappingPrefix ("midimappreset");

// The folder icon on its 20 x 20 unit square.
const juce::Path& folderIcon()
{
    // Built on the first call and shared by the rows; paintItem scales it to the row.
    static const juce::Path icon = [] {
        juce::Path p;
        p.startNewSubPath (20.0f, 6.0f);
        p.lineTo (20.0f, 18.0f);
        p.quadraticTo (20.0f, 20.0f, 18.0f, 20.0f);
        p.lineTo (2.0f, 20.0f);
        p.quadraticTo (0.0f, 20.0f, 0.0f, 18.0f);
        p.lineTo (0.0f, 2.0f);
        p.quadraticTo (0.0f, 0.0f, 2.0f, 0.0f);
        p.lineTo (8.0f, 0.0f);
        p.quadraticTo (10.0f, 0.0f, 10.0f, 2.0f);
        p.lineTo (10.0f, 3.0f);
        p.quadraticTo (10.0f, 4.0f, 11.0f, 4.0f);
        p.lineTo (18.0f, 4.0f);
        p.quadraticTo (20.0f, 4.0f, 20.0f, 6.0f);
        p.closeSubPath();
        return p;
    }();
    return icon;
}

// The digit counts from 1 and the result from 0: "favorites3" gives 2, while "favorites6" or a
// longer id gives -1.
int favoritesGroupOf (const juce::String& id)
{
    if (id.length() == 10 && id.startsWith ("favorites"))
    {
        const int n = id.getLastCharacter() - '1';
        if (n >= 0 && n < 5)
            return n;
    }
    return -1;
}
} // namespace

QUOXValueTreeItem::QUOXValueTreeItem (juce::ValueTree node, QUOXAudioProcessor* p, QUOXPresetComponent* o)
    : processor (p), owner (o), tree (node)
{
    // A listener is registered with this ValueTree object, not with the node it shares, so the
    // destructor has to remove it through the same member.
    tree.addListener (this);
    if (auto* skin = owner->currentSkin())
        textColour = skin->findThemeColour (6);
    repaintItem();
}

QUOXValueTreeItem::~QUOXValueTreeItem()
{
    tree.removeListener (this);
}

// With the prefix "midibank", the id "midibankc" gives 'c' - 'a' = 2. Text after the letter is
// ignored, which lets a drag description such as "midimappresetb12" give bank 1.
int QUOXValueTreeItem::bankOf (const juce::String& id, const juce::String& prefix)
{
    if (! id.startsWith (prefix) || id.length() < prefix.length() + 1)
        return -1;
    const int bank = id[prefix.length()] - 'a';
    return bank >= 0 && bank < 4 ? bank : -1;
}

// The ratio of current to default width, so 1500 over 1000 gives 1.5; a default width of 0 counts
// as unscaled instead of dividing by zero.
float QUOXValueTreeItem::zoom() const
{
    return processor->pluginDefaultWidth != 0 ? (float) processor->pluginWidth / (float) processor->pluginDefaultWidth : 1.0f;
}

void QUOXValueTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        // The rows are already there when handleChildrenChanged built them before opening the row;
        // building again would delete and recreate them.
        if (getNumSubItems() == 0)
            rebuildSubItems();
    }
    else
    {
        clearSubItems();
    }
}

int QUOXValueTreeItem::getItemHeight() const
{
    // The row height is truncated to whole pixels, and anything below 1 still gives a row one
    // pixel high.
    return juce::jmax (1, (int) owner->rowHeight);
}

void QUOXValueTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    // A local copy, because the favourites count is appended below: the node's name, which
    // getUniqueName returns and findRow compares, stays free of it.
    auto label = tree["name"].toString();
    auto* skin = owner->currentSkin();
    if (skin != nullptr)
        textColour = skin->findThemeColour (6);
    const float z = zoom();
    int iconWidth = 0;
    const auto kind = id();
    // Leaves the highlight colour set in the graphics context when it fills, so each branch sets
    // its text colour after calling it.
    const auto fillSelection = [&] {
        if (isSelected() && skin != nullptr)
        {
            // The row's origin is at its indent: the fill reaches back to the tree's left edge.
            g.setColour (skin->findThemeColour (97));
            g.fillRect (0, 0, width, height);
        }
    };
    if (kind == "presetfolder" || kind == "folder")
    {
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        const juce::Rectangle<float> box (0.0f, 0.0f, 10.0f * z, (float) height);
        g.fillPath (folderIcon(), folderIcon().getTransformToScaleToFit (box, true));
        iconWidth = (int) (10.0f * z);
        fillSelection();
        g.setColour (textColour);
    }
    else if (kind == "midimapping" || bankOf (kind, "midibank") >= 0)
    {
        const float amounts[] = { 0.4f, 0.3f, 0.2f, 0.1f, 0.0f };
        // The mapping node takes 0.4 and banks A to D take 0.3 down to 0.0; bank 3 gives step 4,
        // the last index of the array.
        const int step = kind == "midimapping" ? 0 : bankOf (kind, "midibank") + 1;
        fillSelection();
        g.setColour (juce::Colours::darkslategrey.withAlpha ((juce::uint8) 178).contrasting (amounts[step]));
    }
    else
    {
        fillSelection();
        g.setColour (textColour);
    }
    g.setFont (owner->treeFont);

    if (const int group = favoritesGroupOf (kind); group >= 0)
    {
        g.setColour (juce::Colours::darkseagreen.darker (0.1f * (float) group).withAlpha ((juce::uint8) 178));
        // The count is read at paint time, so a recount and a repaint are enough to update it
        // without a new tree.
        label << " (" << processor->presetData.favoritesCount[(size_t) group] << ")";
    }
    else if (kind == "newest")
    {
        g.setColour (juce::Colours::darkcyan.darker (0.4f).withAlpha ((juce::uint8) 178));
    }
    else if (kind == "stars")
    {
        juce::Path star;
        star.addStar ({ 5.0f * z, (float) height / 2.0f }, 5, 2.0f * z, 5.5f * z);
        g.setColour (juce::Colour (0x80FFFFFF));
        g.fillPath (star);
        g.setColour (juce::Colours::yellow.darker (0.5f).withAlpha ((juce::uint8) 178));
        iconWidth = (int) (10.0f * z);
    }
    // At zoom 1.5 an icon takes 15 pixels and the margin 6, so the text starts at 21 and gets the
    // rest of the row.
    const float x = 4.0f * z + (float) iconWidth;
    QUOXFallbackText::drawText (g, label, owner->treeFont, { (int) x, 0, (int) ((float) width - x), height },
                                juce::Justification::centredLeft, true);
}

void QUOXValueTreeItem::itemSelectionChanged (bool)
{
    // Deselecting runs the filter too, so it also follows a selection being taken back.
    owner->applyBrowserFilter();
}

// Deletes the old child rows and hands the new ones to this item, which owns them. The new rows
// start without children of their own until they are opened.
void QUOXValueTreeItem::rebuildSubItems()
{
    clearSubItems();
    for (int i = 0; i < tree.getNumChildren(); ++i)
        addSubItem (new QUOXValueTreeItem (tree.getChild (i), processor, owner));
}

void QUOXValueTreeItem::handleChildrenChanged (const juce::ValueTree& parent)
{
    // A value tree also reports changes deep below it; without this test, a new entry in one bank
    // would make each ancestor rebuild its whole branch.
    if (parent != tree)
        return;
    rebuildSubItems();
    treeHasChanged();
    setOpen (true);
}

// Just marks the state as changed; rebuilding and redrawing are left to the code that reads the
// flags.
void QUOXValueTreeItem::raiseRefreshFlags()
{
    processor->uiUpdateFlags[0] = true;
    processor->presetBrowserNeedsRefresh = true;
}

// The third entry of bank B gives "midimappresetb2", which itemDropped takes apart again. Other
// rows give "tree", which no row accepts.
juce::var QUOXValueTreeItem::getDragSourceDescription()
{
    const auto kind = id();
    if (const int bank = bankOf (kind, kMappingPrefix); bank >= 0)
    {
        int position = 0;
        if (auto* parent = getParentItem())
            for (int i = 0; i < parent->getNumSubItems(); ++i)
                if (parent->getSubItem (i) == this)
                    position = i;
        return kMappingPrefix + juce::String::charToString ((juce::juce_wchar) ('a' + bank)) + juce::String (position);
    }
    return "tree";
}

bool QUOXValueTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto description = details.description.toString();
    return description.startsWith (kMappingPrefix) || description.substring (0, 5) == "table";
}

// Handles two sources: a program-change entry, moved or swapped within the mapping, and a table
// row, whose preset is added to a group, a bank or a tag. The target's kind selects the action,
// and kinds that match none leave the data alone.
void QUOXValueTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    if (getParentItem() == nullptr)
        return;
    auto& index = processor->presetData;
    const auto description = details.description.toString();
    const auto kind = id();
    // Takes the bank just above the insertion gap: index 1 gives bank 0, index 3 gives bank 2, and
    // anything beyond gives bank 3. Index 0, above the first bank, also gives bank 0.
    const auto bankForMappingNode = [insertIndex] { return insertIndex <= 0 ? 0 : (insertIndex <= 3 ? insertIndex - 1 : 3); };
    int position = 0;
    if (auto* parent = getParentItem())
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (parent->getSubItem (i) == this)
                position = i;

    if (description.startsWith (kMappingPrefix))
    {
        const int sourceBank = bankOf (description, kMappingPrefix);
        // Skips the prefix and the bank letter: "midimappresetb12" leaves "12".
        const int sourcePosition = juce::jmax (0, description.substring (kMappingPrefix.length() + 1).getIntValue());
        if (sourceBank < 0)
            return;
        // On the mapping node the entry goes to the end of the chosen bank, on a bank to the
        // insertion index, and on another entry the two change places.
        if (kind == "midimapping")
        {
            const int t = bankForMappingNode();
            index.moveProgramMapping (sourceBank, t, sourcePosition, index.programChangeBanks[(size_t) t].size());
        }
        else if (const int t = bankOf (kind, "midibank"); t >= 0)
            index.moveProgramMapping (sourceBank, t, sourcePosition, insertIndex);
        else if (const int b = bankOf (kind, kMappingPrefix); b >= 0)
            index.swapProgramMappings (sourceBank, b, sourcePosition, position);
        else
            return;
        raiseRefreshFlags();
        return;
    }

    // Skips "table" and the one character after it; the rest is the preset's ID.
    const auto presetID = description.substring (6);
    if (const int group = favoritesGroupOf (kind); group >= 0)
    {
        index.addPresetToFavorites (presetID, group);
        return;
    }
    // The target position is the insertion index on a bank, the bank's size on the mapping node,
    // and the slot after this row on an entry, so a drop on position 2 passes 3.
    if (const int t = bankOf (kind, "midibank"); t >= 0)
        index.setProgramMapping (presetID, t, insertIndex);
    else if (kind == "midimapping")
        index.setProgramMapping (presetID, bankForMappingNode(), index.programChangeBanks[(size_t) bankForMappingNode()].size());
    else if (const int b = bankOf (kind, kMappingPrefix); b >= 0)
        index.setProgramMapping (presetID, b, position + 1);
    else if (kind == "tag")
    {
        const auto current = processor->getCurrentPreset();
        juce::StringArray tokens;
        // Splits at spaces, commas and hashes, and compares without case: with "#bass, dark" a
        // drop on "Bass" changes nothing, while "warm" gives "#bass, dark warm".
        tokens.addTokens (current.tags, " ,#", "\"");
        auto tags = current.tags;
        if (! tokens.contains (getUniqueName(), true))
            tags = tags + " " + getUniqueName();
        // The tag goes to the dragged preset only once it is the loaded one: a load still in
        // flight would write the tag and the new sound into the previous preset's file.
        const auto message = QUOXPresetFileActions::storeTags (*processor, presetID, tags);
        owner->showStatus (message);
        owner->applyBrowserFilter();
        return;
    }
    else
        return;
    raiseRefreshFlags();
}

void QUOXValueTreeItem::itemClicked (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        return;
    const auto kind = id();
    juce::String command;
    if (favoritesGroupOf (kind) >= 0)
        command = "Remove all favorites";
    else if (bankOf (kind, kMappingPrefix) >= 0)
        command = "Delete MIDI program change mapping";
    else if (kind == "presetfolder" || kind == "folder")
        command = "Manage preset files and folders";
    if (command.isEmpty())
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (owner->currentSkin());
    // Id 1 is the result handleMenuResult acts on; a dismissed menu gives 0.
    menu.addItem (1, command);
    menu.addSeparator();
    // The browser may build its trees again while the menu shows (a rescan when the user comes
    // back to the window, often with this very click): the command then goes to the row of the
    // same name and kind in the new tree.
    juce::WeakReference<QUOXValueTreeItem> safe (this);
    juce::Component::SafePointer<QUOXPresetComponent> browser (owner);
    const auto name = getUniqueName();
    // The position of this row's tree among the owner's roots is remembered, since the root itself
    // may be replaced while its slot stays. If no root matches, -1 rules out the later search.
    int rootIndex = -1;
    const juce::TreeViewItem* root = this;
    while (root->getParentItem() != nullptr)
        root = root->getParentItem();
    for (size_t r = 0; r < owner->rootItems.size(); ++r)
        if (owner->rootItems[r].get() == root)
            rootIndex = (int) r;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (getOwnerView()).withMousePosition(),
                        [safe, browser, rootIndex, name, kind] (int result) {
                            // Prefers the clicked row while it lives. Otherwise the new tree is
                            // searched, provided the browser still exists.
                            auto* item = safe.get();
                            if (item == nullptr && browser != nullptr && rootIndex >= 0 && browser->rootItems[(size_t) rootIndex] != nullptr)
                                item = findRow (*browser->rootItems[(size_t) rootIndex], name, kind);
                            if (item != nullptr)
                                item->handleMenuResult (result);
                        });
}

// Searches depth first and returns the first match; the starting item itself is not tested. Closed
// rows hold no child rows, so entries below them are not found.
QUOXValueTreeItem* QUOXValueTreeItem::findRow (juce::TreeViewItem& below, const juce::String& name, const juce::String& kind)
{
    for (int i = 0; i < below.getNumSubItems(); ++i)
    {
        auto* child = below.getSubItem (i);
        if (auto* row = dynamic_cast<QUOXValueTreeItem*> (child); row != nullptr && row->getUniqueName() == name && row->id() == kind)
            return row;
        if (auto* found = findRow (*child, name, kind))
            return found;
    }
    return nullptr;
}

void QUOXValueTreeItem::handleMenuResult (int result)
{
    if (result != 1)
        return;
    auto& index = processor->presetData;
    const auto kind = id();
    if (const int group = favoritesGroupOf (kind); group >= 0)
    {
        // erase returns the iterator after the removed entry, which keeps the loop valid while it
        // deletes.
        for (auto it = index.favorites.begin(); it != index.favorites.end();)
            it = it->second == group ? index.favorites.erase (it) : std::next (it);
        processor->writeSettingsToFileAsync();
        index.recountFavorites();
        repaintItem();
        owner->applyBrowserFilter();
        return;
    }
    if (const int bank = bankOf (kind, kMappingPrefix); bank >= 0)
    {
        // Only this bank's selected entries, last first, so the positions still to go stay valid.
        juce::Array<int> positions;
        // The clicked row just names the bank; what gets removed is read from the view's
        // selection, and selected rows of other banks or kinds are passed over.
        auto& view = owner->treeViewFiles;
        for (int s = 0; s < view.getNumSelectedItems(); ++s)
        {
            auto* item = dynamic_cast<QUOXValueTreeItem*> (view.getSelectedItem (s));
            if (item == nullptr || bankOf (item->id(), kMappingPrefix) != bank || item->getParentItem() == nullptr)
                continue;
            auto* parent = item->getParentItem();
            for (int i = 0; i < parent->getNumSubItems(); ++i)
                if (parent->getSubItem (i) == item)
                    positions.addIfNotAlreadyThere (i);
        }
        positions.sort();
        // With 1 and 3 selected, removing 3 first leaves 1 in place; the other way round, the
        // entry at 3 would already have moved to 2.
        for (int i = positions.size(); --i >= 0;)
            index.removeProgramMapping (bank, positions[i]);
        // The removal changes the index alone; the nodes still list the old entries until the
        // trees are built again.
        index.treesNeedRebuild = true;
        processor->writeSettingsToFileAsync();
        repaintItem();
        raiseRefreshFlags();
        return;
    }
    if (kind == "presetfolder" || kind == "folder")
    {
        // The desktop's file manager manages the files; the browser rescans once the user is
        // back in this window.
        const auto folder = QUOXPresetTreeContents::firstPresetFolder (processor->presetRootFolder);
        // Whichever folder row was clicked, the first preset folder is opened. The rescan is
        // requested only if that worked.
        if (QUOXPresetFolderOpener::open (folder))
            owner->rescanWhenUserReturns();
        else
            owner->showStatus ("The file manager could not be opened for " + folder.getFullPathName() + ".");
    }
}

/*
 * Shows the preset index's search result as a table, where a row number is a direct index into
 * processor->presetData.searchResult. Selecting a row loads its preset, a popup click opens a menu
 * for it, and a header click sorts that same array. Sorting and searching change the row numbers,
 * so the menu, the rating cells and the re-selection identify a preset by presetID instead. The
 * sort choice is kept in the current skin and saved with the settings.
 */
#include "gui/presets/QUOXPresetTableComponent.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXComboPreset.h"
#include "gui/presets/QUOXFallbackText.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "gui/presets/QUOXPresetStars.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
struct ColumnSpec
{
    // The ids are the values of QUOXPresetSearch::Column, which cell text and sort rely on.
    int id;
    const char* title;
    // Share of the editor's width, not of the table's: 0.192 in an editor 1000 wide gives a Name
    // column of 192.
    float widthFactor;
};
// The array order is the order on screen, so Name with id 7 stands third.
const ColumnSpec kColumns[] = {
    { 1, "ID", 0.06f },     { 2, "Category", 0.048f }, { 7, "Name", 0.192f }, { 3, "Author", 0.09f },
    { 4, "Tag", 0.09f },    { 5, "Folder", 0.06f },    { 6, "Date", 0.06f },  { 8, "Rating", 0.06f },
};

// No id is 0, which JUCE returns for a dismissed menu. The ids 10 to 14 are the five favorites
// groups, so menuRemoveFavorites has to stay above them.
enum RowMenu
{
    menuRename = 1,
    menuTags = 5,
    menuFavorites1 = 10,
    menuRemoveFavorites = 15
};
} // namespace

// The processor must not be null, as it is used at once; presetBox may be null.
QUOXPresetTableComponent::QUOXPresetTableComponent (QUOXAudioProcessor* p, QUOXComboPreset* box, QUOXPresetComponent* o)
    : processor (p), presetBox (box), owner (o)
{
    addAndMakeVisible (table);
    processor->presetData.copyPresetsToSearchResult();
    table.setModel (this);
    table.setOutlineThickness (1);
    // The columns need the editor's width; without an active editor the header stays empty and no
    // sort is applied.
    if (editorWidth() > 0)
    {
        for (const auto& c : kColumns)
            table.getHeader().addColumn (c.title, c.id, juce::jlimit (5, 5000, (int) (c.widthFactor * (float) editorWidth())), 5, 5000);
        // -1 stands for no stored sort and becomes column 1 ascending.
        int column = currentSkin() != nullptr ? currentSkin()->presetBrowserSortColumn : -1;
        bool forward = currentSkin() != nullptr ? currentSkin()->presetBrowserSortForward : true;
        if (column == -1)
        {
            column = 1;
            forward = true;
        }
        table.getHeader().setSortColumnId (column, forward);
        // JUCE's header reports a new sort only later, so the sort is applied directly here and
        // the selection below finds the final row order.
        sortOrderChanged (column, forward);
        // The ID column is hidden, not left out, because it still serves as a sort column.
        table.getHeader().setColumnVisible (1, false);
        table.getHeader().setStretchToFitActive (false);
        table.setMultipleSelectionEnabled (false);
        selectPresetRow (processor->getCurrentPreset().presetID, false);
    }
}

QUOXPresetTableComponent::~QUOXPresetTableComponent()
{
    table.setModel (nullptr);
}

// Can be null, so callers test the result before they read from it.
QUOXLookAndFeel* QUOXPresetTableComponent::currentSkin() const
{
    return processor->lookAndFeels[processor->skinIndex];
}

// 0 without an active editor, which callers take as a sign to leave the columns alone.
int QUOXPresetTableComponent::editorWidth() const
{
    auto* editor = processor->getActiveEditor();
    return editor != nullptr ? editor->getWidth() : 0;
}

void QUOXPresetTableComponent::setColumnWidths()
{
    const int width = editorWidth();
    if (width <= 0)
        return;
    for (const auto& c : kColumns)
        table.getHeader().setColumnWidth (c.id, juce::jlimit (5, 5000, (int) (c.widthFactor * (float) width)));
}

void QUOXPresetTableComponent::lookAndFeelChanged()
{
    // Kept in a member because paintCell derives its colours from it; without a skin the previous
    // colour stays.
    if (auto* skin = currentSkin())
        textColour = skin->findThemeColour (6);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xD9));
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF808080));
    table.setColour (juce::ListBox::textColourId, textColour);
    setColumnWidths();
}

void QUOXPresetTableComponent::resized()
{
    table.setBounds (getLocalBounds());
    // Scales 10 with the plugin's height: a default of 600 and a present height of 900 give 15. A
    // default height of 0 would divide by zero and gives 10 instead.
    const int thickness = processor->pluginDefaultHeight != 0 ? (int) (10.0f * (float) processor->pluginHeight / (float) processor->pluginDefaultHeight) : 10;
    table.getViewport()->setScrollBarThickness (juce::jmax (1, thickness));
}

int QUOXPresetTableComponent::getNumRows()
{
    return processor->presetData.searchResult.size();
}

juce::String QUOXPresetTableComponent::getCellText (QUOXAudioProcessor* p, int row, int columnId)
{
    const auto& result = p->presetData.searchResult;
    if (row < 0 || row >= result.size())
        return {};
    return QUOXPresetSearch::getCellText (*result[row], columnId);
}

void QUOXPresetTableComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        if (auto* skin = currentSkin())
            g.fillAll (skin->findThemeColour (97));
}

void QUOXPresetTableComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    auto colour = textColour;
    if (columnId == QUOXPresetSearch::columnName)
    {
        // Sets the Name column apart by moving each channel a third of the way to black when
        // selected, else to white: 90 becomes 60 or 145. Alpha is kept.
        const auto shade = [selected] (juce::uint8 c) {
            return (juce::uint8) (selected ? (int) ((float) c * 2.0f / 3.0f) : (int) (255.0f - (255.0f - (float) c) * 2.0f / 3.0f));
        };
        colour = juce::Colour (shade (colour.getRed()), shade (colour.getGreen()), shade (colour.getBlue()), colour.getAlpha());
    }
    g.setColour (colour);
    QUOXFallbackText::drawText (g, getCellText (processor, row, columnId), owner->treeFont, { 2, 0, width - 4, height },
                                juce::Justification::centredLeft, true);
}

juce::Component* QUOXPresetTableComponent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // The other columns have no component of their own; paintCell draws their text.
    if (columnId != QUOXPresetSearch::columnRating)
        return nullptr;
    const auto& result = processor->presetData.searchResult;
    if (row < 0 || row >= result.size())
    {
        // JUCE hands over ownership of existing: it must be returned or deleted here, or it would
        // leak.
        delete existing;
        return nullptr;
    }
    const auto& presetID = result[row]->presetID;
    int ranking = 0;
    // Looked up with find, so that showing an unrated preset adds no entry to stars; its count is
    // 0.
    if (presetID != "Init")
        if (const auto it = processor->presetData.stars.find (presetID); it != processor->presetData.stars.end())
            ranking = it->second;
    // A cell is reused for whatever preset its row shows now. Both fields are replaced, or a click
    // would rate the preset shown before.
    if (auto* cell = dynamic_cast<QUOXPresetStars*> (existing))
    {
        cell->presetID = presetID;
        cell->ranking = ranking;
        return cell;
    }
    delete existing;
    return new QUOXPresetStars (owner, presetID, ranking);
}

void QUOXPresetTableComponent::selectedRowsChanged (int lastRowSelected)
{
    const auto& result = processor->presetData.searchResult;
    // JUCE passes -1 when nothing is selected any more; the loaded preset then stays.
    if (lastRowSelected < 0 || lastRowSelected >= result.size())
        return;
    // Selecting the loaded preset does not load it again.
    if (result[lastRowSelected]->presetID == processor->getCurrentPreset().presetID)
        return;
    // The preset's own number, not the row, which depends on sort and search.
    processor->setCurrentProgram (result[lastRowSelected]->number);
    if (presetBox != nullptr)
    {
        const auto current = processor->getCurrentPreset();
        presetBox->setText (current.category + " " + current.name, juce::dontSendNotification);
    }
}

void QUOXPresetTableComponent::cellClicked (int row, int, const juce::MouseEvent& event)
{
    // The menu works on the selected row, not on the row argument.
    const int first = table.getSelectedRow (0);
    if (event.mods.isPopupMenu())
    {
        const auto& result = processor->presetData.searchResult;
        if (first < 0 || first >= result.size())
            return;
        // Copied, because the menu answers later, when this row may hold another preset or the
        // element may be gone.
        const auto presetID = result[first]->presetID;
        juce::PopupMenu menu;
        menu.setLookAndFeel (currentSkin());
        // The Init preset has no file to rename or tag.
        const bool hasFile = ! result[first]->isInit && presetID != "Init";
        menu.addItem (menuRename, "Rename preset", hasFile);
        menu.addSeparator();
        menu.addItem (menuTags, "Add tags", hasFile);
        menu.addSeparator();
        for (int g = 0; g < 5; ++g)
            menu.addItem (menuFavorites1 + g, "Add to favorites " + juce::String (g + 1));
        menu.addItem (menuRemoveFavorites, "Remove from favorites");
        // The table can be destroyed while the menu is open; the pointer is then null and the
        // choice is dropped.
        juce::Component::SafePointer<QUOXPresetTableComponent> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [safe, presetID] (int chosen) {
            if (safe != nullptr)
                safe->handleRowMenuResult (chosen, presetID);
        });
        return;
    }
    // A click on the row already selected brings no selection change, so it is passed on here;
    // this loads the row's preset if another one is loaded by now.
    if (row == first)
        selectedRowsChanged (row);
}

void QUOXPresetTableComponent::handleRowMenuResult (int result, const juce::String& presetID)
{
    auto& index = processor->presetData;
    if (result == menuRename || result == menuTags)
    {
        owner->openPresetDialog (result == menuRename, presetID);
        return;
    }
    if (result >= menuFavorites1 && result < menuRemoveFavorites)
    {
        // Turns the menu id into a group from 0 to 4: id 12 gives group 2, shown as "Add to
        // favorites 3".
        index.addPresetToFavorites (presetID, result - menuFavorites1);
        owner->treeViewFiles.repaint();
        return;
    }
    if (result == menuRemoveFavorites)
    {
        // Removes the preset's entries from all groups. erase returns the next iterator, so the
        // loop itself does not advance.
        for (auto it = index.favorites.begin(); it != index.favorites.end();)
            it = it->first == presetID ? index.favorites.erase (it) : std::next (it);
        processor->writeSettingsToFileAsync();
        index.recountFavorites();
        owner->treeViewFiles.repaint();
    }
}

juce::var QUOXPresetTableComponent::getDragSourceDescription (const juce::SparseSet<int>&)
{
    const auto& result = processor->presetData.searchResult;
    // Without a selection the row is -1 and the first row is used; an empty result gives just
    // "table ".
    const int row = juce::jmax (0, table.getSelectedRow (0));
    return "table " + (row < result.size() ? result[row]->presetID : juce::String());
}

void QUOXPresetTableComponent::cellDoubleClicked (int, int, const juce::MouseEvent&)
{
    if (presetBox != nullptr)
        presetBox->closePresetBrowser();
}

// Returns false and leaves the selection alone when the preset is not in the search result.
bool QUOXPresetTableComponent::selectPresetRow (const juce::String& presetID, bool scrollNear)
{
    const auto& result = processor->presetData.searchResult;
    for (int row = 0; row < result.size(); ++row)
    {
        if (result[row]->presetID == presetID)
        {
            // No notification: a re-selection never loads a preset.
            juce::SparseSet<int> rows;
            // The end of the range is exclusive: { 4, 5 } is row 4 alone.
            rows.addRange ({ row, row + 1 });
            table.setSelectedRows (rows, juce::dontSendNotification);
            // Brings rows above the target into view as well: for row 20, row 15 is shown first
            // and then row 20. The second call comes last, so the target is visible even in a low
            // table.
            if (scrollNear && row >= 6)
                table.scrollToEnsureRowIsOnscreen (row - 5);
            table.scrollToEnsureRowIsOnscreen (row);
            return true;
        }
    }
    return false;
}

void QUOXPresetTableComponent::sortOrderChanged (int columnId, bool forward)
{
    if (auto* skin = currentSkin())
    {
        // Settings are written only when the sort differs, not when the stored sort is applied
        // again on opening.
        if (skin->presetBrowserSortColumn != columnId || skin->presetBrowserSortForward != forward)
        {
            skin->presetBrowserSortColumn = columnId;
            skin->presetBrowserSortForward = forward;
            processor->writeSettingsToFileAsync();
        }
    }
    // The header shows the sort that the table has; a header left on another column would sort
    // back to it on its next update.
    auto& header = table.getHeader();
    // Setting the header makes it call this method again; the sorts then agree, the condition is
    // false and the exchange ends. Column 0 means unsorted and is not passed on.
    if (columnId > 0 && header.getNumColumns (false) > 0 && (header.getSortColumnId() != columnId || header.isSortedForwards() != forward))
        header.setSortColumnId (columnId, forward);
    QUOXPresetSearch::sortSearchResult (processor->presetData.searchResult, columnId, forward);
    // The table remembers selected row numbers, which stand for other presets after a sort, so the
    // loaded preset is selected again by its presetID.
    selectPresetRow (processor->getCurrentPreset().presetID, true);
    table.updateContent();
    table.repaint();
}

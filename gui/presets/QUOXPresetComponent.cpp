/*
 * Filters, sorts and shows the presets held in the processor's index. Selections in the four trees
 * and the words of the search field are gathered by applyBrowserFilter into the index's filter
 * lists; the index then recomputes its result, the table is sorted and the loaded preset's row is
 * selected again. A timer follows a background scan and, at its end, rebuilds the trees if the
 * index asks for it and filters anew. Layout, fonts and row heights follow the component's size,
 * so resized() ends in lookAndFeelChanged(). Tree order is fixed throughout: 0 folders, 1
 * categories, 2 authors, 3 tags.
 */
#include "gui/presets/QUOXPresetComponent.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXComboPreset.h"
#include "gui/presets/QUOXFallbackText.h"
#include "gui/presets/QUOXManualRenameEditor.h"
#include "gui/presets/QUOXManualTagsEditor.h"
#include "gui/presets/QUOXPresetFileActions.h"
#include "gui/presets/QUOXPresetSearch.h"
#include "gui/presets/QUOXPresetTreeContents.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
int R (float v) { return juce::roundToInt (v); }

// Appends to names without clearing it, so the caller passes an empty list. The item itself is not
// tested, only its children; with anyDepth the walk goes on below each child, selected or not.
void collectSelectedNames (juce::TreeViewItem* item, juce::StringArray& names, bool anyDepth)
{
    for (int i = 0; i < item->getNumSubItems(); ++i)
    {
        auto* child = item->getSubItem (i);
        if (child->isSelected())
            names.add (child->getUniqueName());
        if (anyDepth)
            collectSelectedNames (child, names, true);
    }
}

// Restores a selection by name at any depth. The comparison is case-sensitive, names that no
// longer occur are dropped, and no notification is sent, so the caller has to run the filter
// itself if the result should follow.
void selectByNames (juce::TreeViewItem* item, const juce::StringArray& names)
{
    for (int i = 0; i < item->getNumSubItems(); ++i)
    {
        auto* child = item->getSubItem (i);
        // The second argument keeps the items selected so far; with true, each match would
        // deselect the one before.
        if (names.contains (child->getUniqueName(), false) && child->canBeSelected())
            child->setSelected (true, false, juce::dontSendNotification);
        selectByNames (child, names);
    }
}
} // namespace

QUOXPresetComponent::QUOXPresetComponent (QUOXAudioProcessor* p, QUOXComboPreset* box)
    : processor (p), presetBox (box)
{
    setName ("QUOXPresetComponent");
    // The roots start on an empty tree and stay the same objects for the component's life:
    // rebuildPresetTrees only swaps their contents, so the views need setRootItem just once.
    for (auto& item : rootItems)
        item = std::make_unique<QUOXValueTreeItem> (juce::ValueTree(), processor, this);

    presetTable = std::make_unique<PresetTableComponent> (processor, presetBox, this);
    presetTable->setName ("m_preset_table_component");
    addAndMakeVisible (*presetTable);

    searchText = std::make_unique<juce::TextEditor> ("m_searchText");
    addAndMakeVisible (*searchText);
    searchText->setTooltip ("Enter search text to search all preset attributes");
    searchText->setMultiLine (false, false);
    searchText->setReturnKeyStartsNewLine (false);
    searchText->setReadOnly (false);
    searchText->setScrollbarsShown (false);
    searchText->setCaretVisible (true);
    searchText->setPopupMenuEnabled (false);
    searchText->setColour (juce::TextEditor::textColourId, juce::Colour (0xFFE2E2E2));
    searchText->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF091809));
    searchText->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40606060));
    searchText->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    searchText->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFBFBFBF));
    searchText->setText ({}, false);

    titleLabel = std::make_unique<juce::Label> ("new label", "PRESET BROWSER");
    addAndMakeVisible (*titleLabel);
    titleLabel->setFont (juce::Font ("Code Pro Demo", 12.0f, juce::Font::bold));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setEditable (false, false, false);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFE2E2E2));

    clearFilterButton = std::make_unique<juce::TextButton> ("c_clearFilter");
    clearFilterButton->setButtonText ("Clear Filter");
    clearFilterButton->addListener (this);
    addAndMakeVisible (*clearFilterButton);
    closeButton = std::make_unique<juce::TextButton> ("c_close");
    closeButton->setButtonText ("Close");
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    searchLabel = std::make_unique<juce::Label> ("new label", "Search Filter");
    addAndMakeVisible (*searchLabel);
    searchLabel->setFont (juce::Font ("Code Pro Demo", 12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    searchLabel->setJustificationType (juce::Justification::centredRight);
    searchLabel->setEditable (false, false, false);
    searchLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFE2E2E2));

    // Messages of the file actions (a refused rename, a failed write) stand beside the title.
    statusLabel = std::make_unique<QUOXPresetStatusLabel> ("c_presetStatus", juce::String());
    addAndMakeVisible (*statusLabel);
    statusLabel->setJustificationType (juce::Justification::centredLeft);
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFFF8060));

    for (auto* view : trees())
    {
        addAndMakeVisible (*view);
        view->setColour (juce::TreeView::linesColourId, juce::Colour (0xB2777777));
    }
    const char* const headerTexts[] = { "Folder & Favorites", "Categories", "Authors", "Tags" };
    for (int i = 0; i < 4; ++i)
    {
        treeHeaders[(size_t) i] = std::make_unique<QUOXPresetTreeHeader> (this, headerTexts[i]);
        treeHeaders[(size_t) i]->setName ("c_treeheader" + juce::String (i + 1));
        addAndMakeVisible (*treeHeaders[(size_t) i]);
    }
    searchText->addListener (this);
    addKeyListener (this);

    for (int i = 0; i < 4; ++i)
    {
        auto* view = trees()[(size_t) i];
        view->setMultiSelectEnabled (true);
        view->setDefaultOpenness (true);
        view->setRootItemVisible (false);
        // Only the folder tree nests; the other three show flat lists, so they need neither indent
        // nor open/close buttons.
        if (i > 0)
        {
            view->setIndentSize (0);
            view->setOpenCloseButtonsVisible (false);
        }
        view->setRootItem (rootItems[(size_t) i].get());
    }
    rebuildPresetTrees();
    // The first size change runs resized() and through it lookAndFeelChanged(), which use the
    // table, the headers and the labels. They must have been created by this point.
    setSize (1420, 653);
    lookAndFeelChanged();
    // A scan may already be running when the browser is built; this picks up its progress.
    if (processor->isScanningPresets())
        followPresetScan();
}

QUOXPresetComponent::~QUOXPresetComponent()
{
    // Does no harm when the listener was never registered or has already been removed.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    removeKeyListener (this);
    // The skin belongs to the processor's list, not to this component, so the references to it are
    // let go before the components die.
    searchText->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    presetTable.reset();
    // A TreeView does not own its root item, so the views let go of the roots while both still
    // exist.
    for (auto* view : trees())
        view->setRootItem (nullptr);
}

// May return null, which the callers check before use. skinIndex must be a valid index into
// lookAndFeels.
QUOXLookAndFeel* QUOXPresetComponent::currentSkin() const
{
    return processor->lookAndFeels[processor->skinIndex];
}

void QUOXPresetComponent::showStatus (const juce::String& message)
{
    statusLabel->setText (message, juce::dontSendNotification);
}

juce::String QUOXPresetComponent::scanningText (int filesFound)
{
    return "Scanning presets ... " + juce::String (filesFound);
}

// May be called repeatedly: a running timer is left alone, so its interval is not restarted. From
// here on timerCallback updates the count and handles the end of the scan.
void QUOXPresetComponent::followPresetScan()
{
    if (! processor->isScanningPresets())
        return;
    showStatus (scanningText (processor->getNumPresetFilesScanned()));
    if (! isTimerRunning())
        startTimer (kScanProgressIntervalMs);
}

// The focus listener is added only when leaving idle, so a second call does not register it twice.
// A call while the user is away starts the watch over at waitingToLeave.
void QUOXPresetComponent::rescanWhenUserReturns()
{
    if (returnWatch == ReturnWatch::idle)
        juce::Desktop::getInstance().addFocusChangeListener (this);
    returnWatch = ReturnWatch::waitingToLeave;
}

// Takes two steps, so focus moving between controls of this window triggers nothing. For example,
// focus going to null (another program) turns waitingToLeave into waitingToReturn; the next focus
// on a component of this window starts the scan.
void QUOXPresetComponent::globalFocusChanged (juce::Component* focused)
{
    auto* window = getTopLevelComponent();
    const bool inside = focused != nullptr && (focused == window || window->isParentOf (focused));
    if (returnWatch == ReturnWatch::waitingToLeave && ! inside)
        returnWatch = ReturnWatch::waitingToReturn;
    else if (returnWatch == ReturnWatch::waitingToReturn && inside)
    {
        // The watch is ended before the scan starts: one request gives one rescan, and later focus
        // changes are no longer heard.
        returnWatch = ReturnWatch::idle;
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        processor->rescanPresetsInBackground();
        followPresetScan();
    }
}

void QUOXPresetComponent::timerCallback()
{
    if (processor->isScanningPresets())
    {
        showStatus (scanningText (processor->getNumPresetFilesScanned()));
        return;
    }
    // Reached once the scan is over. The timer stops here, so a later followPresetScan can start
    // it again.
    stopTimer();
    showStatus ({});
    auto& index = processor->presetData;
    // The trees are rebuilt before the filter runs, as the filter reads their selection. The
    // filter runs even when the trees stay as they are, so that the table shows the new index.
    if (index.treesNeedRebuild)
    {
        rebuildPresetTrees();
        index.treesNeedRebuild = false;
    }
    applyBrowserFilter();
}

void QUOXPresetComponent::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    titleLabel->setBounds (R (0.0028f * W), R (0.0138f * H), R (0.138f * W), R (0.0245f * H));
    searchLabel->setBounds (R (0.1275f * W), R (0.0169f * H), R (0.0768f * W), R (0.0169f * H));
    searchText->setBounds (R (0.2084f * W), R (0.0123f * H), R (0.4176f * W), R (0.0276f * H));
    clearFilterButton->setBounds (R (0.6373f * W), R (0.0107f * H), R (0.0444f * W), R (0.0276f * H));
    closeButton->setBounds (R (0.9507f * W), R (0.0107f * H), R (0.0444f * W), R (0.0276f * H));
    // From the Clear Filter button to the Close button and down to the table's header: room for
    // two lines of a long message.
    statusLabel->setBounds (R (0.69f * W), R (0.0107f * H), R (0.2557f * W), R (0.0414f * H));
    // Shared column widths: at 1420 wide, x1 is 160 and w2 is 120, so the trees start at 0, 160,
    // 280 and 400 and the table at 520.
    const int x1 = R (0.1127f * W), w2 = R (0.0845f * W);
    treeHeaders[0]->setBounds (0, R (0.0551f * H), x1, R (0.0306f * H));
    for (int i = 1; i < 4; ++i)
        treeHeaders[(size_t) i]->setBounds (i == 1 ? x1 : R ((0.1127f + 0.0845f * (float) (i - 1)) * W), R (0.0551f * H), w2, R (0.0306f * H));
    treeViewFiles.setBounds (0, R (0.0858f * H), x1, R (0.9142f * H));
    treeViewCategory.setBounds (x1, R (0.0858f * H), w2, R (0.9142f * H));
    treeViewAuthor.setBounds (x1 + w2, R (0.0858f * H), w2, R (0.9142f * H));
    treeViewTags.setBounds (x1 + 2 * w2, R (0.0858f * H), w2, R (0.9142f * H));
    presetTable->setBounds (x1 + 3 * w2, R (0.0551f * H), R (0.631f * W), R (0.9449f * H));
    // Font heights and the table's row height are derived from the bounds just set.
    lookAndFeelChanged();
}

void QUOXPresetComponent::paint (juce::Graphics& g)
{
    auto* skin = currentSkin();
    if (skin == nullptr)
        return;
    const float W = (float) getWidth(), H = (float) getHeight();
    // The gradient's end points lie around the whole component, but only the title and header
    // strip above the trees is filled: 56 of 653 pixels.
    g.setGradientFill (juce::ColourGradient (skin->findThemeColour (57), (float) R (-0.04f * W), (float) R (-0.0154f * H),
                                             skin->findThemeColour (58), (float) R (0.9467f * W), (float) R (1.0615f * H), false));
    g.fillRect (0, 0, getWidth(), R (0.0858f * H));
}

// Applies the current skin and the sizes that depend on the layout. Without an active editor or a
// skin it changes nothing, so rowHeight and the fonts keep their former values.
void QUOXPresetComponent::lookAndFeelChanged()
{
    auto* skin = currentSkin();
    if (processor->getActiveEditor() == nullptr || skin == nullptr)
        return;
    const float H = (float) getHeight();
    treeFont = skin->boldFont.withHeight (0.023076923f * H);
    // The smaller of a width and a height limit. At 1420 x 653 the field is 593 x 18, giving min
    // (486.26, 21.6) = 21.6, times the skin's fontScale.
    const float searchHeight = juce::jmin (0.82f * (float) searchText->getWidth(), 1.2f * (float) searchText->getHeight()) * skin->fontScale;
    // One value per skin, not per field: openPresetDialog overwrites it with the height for its
    // own field.
    skin->textEditorFontHeight = searchHeight;
    searchText->setLookAndFeel (skin);
    searchText->setColour (juce::TextEditor::textColourId, skin->findThemeColour (6));
    searchText->setColour (juce::TextEditor::backgroundColourId, skin->findThemeColour (7));
    searchText->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFD3D3D3));
    searchFont = skin->boldFont.withHeight (juce::jmax (1.0f, searchHeight));
    searchText->setFont (searchFont);
    // setFont affects text entered later; text already in the field needs this call. The covering
    // font comes after both, since either would put the skin's face back.
    searchText->applyFontToAllText (searchFont);
    QUOXFallbackText::applyCoveringFont (*searchText, searchFont);
    searchText->applyColourToAllText (skin->findThemeColour (6));
    searchText->repaint();
    statusLabel->setFont (treeFont);

    // Rows are as high as the tree headers: 20 pixels at a height of 653, with a table header of
    // 19. The lower limit of 1 covers a component that has no size yet.
    rowHeight = (float) juce::jmax (1, treeHeaders[0]->getHeight());
    presetTable->table.setRowHeight ((int) rowHeight);
    presetTable->table.setHeaderHeight (juce::jmax (1, (int) rowHeight - 1));
    presetTable->resized();
    for (auto* view : trees())
    {
        view->setColour (juce::TreeView::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xD9));
        for (int row = 0; row < view->getNumRowsInTree(); ++row)
            if (auto* item = dynamic_cast<QUOXValueTreeItem*> (view->getItemOnRow (row)))
            {
                item->textColour = skin->findThemeColour (6);
                item->repaintItem();
            }
    }
    presetTable->lookAndFeelChanged();
    selectCurrentPresetRow();
}

void QUOXPresetComponent::applyBrowserFilter()
{
    // Selection changes made while the filter runs (none are expected) must not recurse.
    if (filtering)
        return;
    // Resets the flag on leaving the function, whichever way it is left.
    const juce::ScopedValueSetter<bool> guard (filtering, true);
    auto& index = processor->presetData;
    // The lists are emptied first because collectSelectedNames adds to what is there; otherwise
    // old selections would go on filtering.
    index.filterTokens.clear();
    index.categoryFilter.clear();
    index.authorFilter.clear();
    index.tagFilter.clear();
    index.searchWords.clear();
    // Folders can be selected at any level, whereas the other trees are read at their top level
    // only.
    collectSelectedNames (rootItems[0].get(), index.filterTokens, true);
    juce::StringArray categories;
    collectSelectedNames (rootItems[1].get(), categories, false);
    // Categories are filtered by their first two characters: "BA Bass" would be stored as "BA".
    for (const auto& category : categories)
        index.categoryFilter.add (category.substring (0, 2));
    collectSelectedNames (rootItems[2].get(), index.authorFilter, false);
    collectSelectedNames (rootItems[3].get(), index.tagFilter, false);
    index.searchWords = QUOXPresetSearch::splitSearchWords (searchText->getText());
    // Needs the lists above complete. Sorting follows, because this call builds the result anew,
    // and the row is selected last, once its position is final.
    index.applyPresetFilters();
    if (auto* skin = currentSkin())
        presetTable->sortOrderChanged (skin->presetBrowserSortColumn, skin->presetBrowserSortForward);
    selectCurrentPresetRow();
}

void QUOXPresetComponent::selectCurrentPresetRow()
{
    // When the table cannot select the loaded preset's row, for instance because the filter hides
    // it, the old selection is cleared so that no other preset looks loaded.
    if (! presetTable->selectPresetRow (processor->getCurrentPreset().presetID, false))
        presetTable->table.setSelectedRows ({}, juce::dontSendNotification);
    presetTable->table.updateContent();
}

void QUOXPresetComponent::clearBrowserFilter()
{
    for (auto* view : trees())
        view->clearSelectedItems();
    searchText->setText ({}, true);
    // An already empty field sends no change message, so the direct call makes sure that a clear
    // of tree selections alone takes effect.
    applyBrowserFilter();
}

// Refills the four trees from the index and keeps the user's selection by name. It does not
// filter: a selected name that has vanished affects the table only at the next applyBrowserFilter,
// which timerCallback runs right after.
void QUOXPresetComponent::rebuildPresetTrees()
{
    auto& index = processor->presetData;
    for (int i = 0; i < 4; ++i)
    {
        auto* root = rootItems[(size_t) i].get();
        juce::StringArray remembered;
        // Must be read before rebuildSubItems replaces the items that hold the selection.
        collectSelectedNames (root, remembered, true);
        juce::ValueTree built;
        switch (i)
        {
            case 0: built = QUOXPresetTreeContents::buildFolderTree (processor->presetRootFolder, index); break;
            case 1: built = QUOXPresetTreeContents::buildCategoryTree(); break;
            case 2: built = QUOXPresetTreeContents::buildListTree ("Authors", index.authors, "author"); break;
            default: built = QUOXPresetTreeContents::buildListTree ("Tags", index.tags, "tag"); break;
        }
        root->tree = built;
        root->rebuildSubItems();
        // The root is hidden, so the user could not open it to reach its children.
        root->setOpen (true);
        selectByNames (root, remembered);
    }
}

void QUOXPresetComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (editor.getName().equalsIgnoreCase ("m_searchText"))
    {
        // The font is chosen again on each change, as the new text may contain characters the
        // skin's face lacks, or no longer contain them.
        QUOXFallbackText::applyCoveringFont (editor, searchFont);
        applyBrowserFilter();
    }
}

bool QUOXPresetComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown() && presetBox != nullptr)
        presetBox->closePresetBrowser();
    // Reports the key as used whatever it was, so a key that gets here is not passed on; only
    // Escape without modifiers does something.
    return true;
}

void QUOXPresetComponent::buttonClicked (juce::Button* button)
{
    if (button == clearFilterButton.get())
        clearBrowserFilter();
    else if (button == closeButton.get() && presetBox != nullptr)
        presetBox->closePresetBrowser();
}

// Prepares one of two dialogs with the loaded preset's values and launches it without waiting; the
// outcome comes back through showStatus and applyBrowserFilter when OK is pressed.
void QUOXPresetComponent::openPresetDialog (bool rename, const juce::String& presetID)
{
    showStatus ({});
    // The dialogs act on the loaded preset: only once the clicked row has finished loading.
    if (const auto refused = QUOXPresetFileActions::checkActionTarget (*processor, presetID); refused.isNotEmpty())
    {
        showStatus (refused);
        return;
    }
    std::unique_ptr<QUOXPresetDialogBase> dialog;
    juce::TextEditor* field = nullptr;
    const auto current = processor->getCurrentPreset();
    if (rename)
    {
        auto editor = std::make_unique<QUOXManualRenameEditor> (processor, this, presetID);
        editor->categoryBox->setText (current.category, juce::sendNotification);
        editor->nameField->setText (current.name, false);
        // Taken before the move; the pointer stays valid, as only ownership of the dialog changes
        // hands.
        field = editor->nameField;
        dialog = std::move (editor);
    }
    else
    {
        auto editor = std::make_unique<QUOXManualTagsEditor> (processor, this, presetID);
        editor->tagsField->setText (current.tags, false);
        field = editor->tagsField;
        dialog = std::move (editor);
    }
    auto* skin = currentSkin();
    dialog->setLookAndFeel (skin);
    dialog->setSize (600, 60);
    dialog->setOpaque (true);
    if (skin != nullptr)
    {
        // Same rule as for the search field. Both dialogs have an 18 pixel high field at 600 x 60,
        // so the height limit of 21.6 applies, times fontScale.
        const float height = juce::jmin (0.82f * (float) field->getWidth(), 1.2f * (float) field->getHeight()) * skin->fontScale;
        skin->textEditorFontHeight = height;
        dialog->setFieldFont (skin->boldFont.withHeight (juce::jmax (1.0f, height)));
    }
    field->selectAll();
    // The call-out box takes ownership of the dialog and deletes it, so the dialog is fully set up
    // beforehand.
    juce::CallOutBox::launchAsynchronously (std::move (dialog), getLocalBounds(), this);
}

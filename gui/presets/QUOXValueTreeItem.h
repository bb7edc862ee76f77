#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;
class QUOXPresetComponent;

// One row of the preset browser's trees, mirroring an "Item" value-tree node ("name", "id"): it
// draws the row by its kind, re-applies the browser's filter when its selection changes, takes
// table rows and program-change entries dropped on it, and opens the context menu of favourites
// groups, program-change entries and folders.
class QUOXValueTreeItem : public juce::TreeViewItem,
                          public juce::ValueTree::Listener
{
public:
    QUOXValueTreeItem (juce::ValueTree node, QUOXAudioProcessor* processor, QUOXPresetComponent* owner);
    ~QUOXValueTreeItem() override;

    bool mightContainSubItems() override { return tree.getNumChildren() > 0; }
    juce::String getUniqueName() const override { return tree["name"].toString(); }
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override;
    bool canBeSelected() const override { return id() != "root"; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override { setSelected (false, false, juce::sendNotification); }
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { repaintItem(); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { handleChildrenChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { handleChildrenChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { handleChildrenChanged (parent); }
    void valueTreeParentChanged (juce::ValueTree&) override {}

    void rebuildSubItems();
    // The menu commands, also run by tests: result 1 acts, anything else does nothing.
    void handleMenuResult (int result);

    // The row with this name and kind at any depth below, or null.
    static QUOXValueTreeItem* findRow (juce::TreeViewItem& below, const juce::String& name, const juce::String& kind);

    // Bank 0 to 3 of a "midibank?" / "midimappreset?" id, or -1.
    static int bankOf (const juce::String& id, const juce::String& prefix);

    juce::Colour textColour;
    QUOXAudioProcessor* processor = nullptr;
    QUOXPresetComponent* owner = nullptr;
    juce::ValueTree tree;

private:
    juce::String id() const { return tree["id"].toString(); }
    void handleChildrenChanged (const juce::ValueTree& parent);
    void raiseRefreshFlags();
    void dropTag();
    float zoom() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QUOXValueTreeItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXValueTreeItem)
};

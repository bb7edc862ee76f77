/*
 * Opens, serves and closes the preset browser as the popup of a combo box. showPopup builds or
 * refreshes the browser, enters it in the outer concertina's overlay slot and lays it over the
 * upper area; closing takes it out again but keeps the object for the next opening. The box owns
 * the browser while the slot is a bare pointer, so closing and destruction both clear the slot if
 * it still points to this browser. The static functions find an open browser only through that
 * slot.
 */
#include "gui/presets/QUOXComboPreset.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXFallbackText.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// The outer concertina ("c_concertinaPanel"), whose slot holds the open browser, and the upper
// area of its first panel (generators and tab pages, everything above the keyboard) that the
// browser covers.
QUOXConcertinaPanel* outerConcertina (QUOXQuillmothComponent& frame) { return frame.concertinaPanel.get(); }
juce::Component* upperArea (QUOXQuillmothComponent& frame)
{
    // Without an inner panel the browser covers the whole frame instead, so it still gets a
    // parent.
    if (frame.innerConcertinaPanel != nullptr)
        return frame.innerConcertinaPanel.get();
    return &frame;
}
} // namespace

QUOXComboPreset::QUOXComboPreset (const juce::String& name) : juce::ComboBox (name) {}

QUOXComboPreset::~QUOXComboPreset()
{
    setLookAndFeel (nullptr);
    // The main frame may be going too: its slot is cleared only while it still points here.
    if (presetBrowser != nullptr)
    {
        if (auto* parent = presetBrowser->getParentComponent())
            parent->removeChildComponent (presetBrowser.get());
        // Searched through the box's own parents, not with mainFrame, which starts from the
        // processor's active editor.
        if (auto* frame = findParentComponentOfClass<QUOXQuillmothComponent>())
            if (auto* concertina = outerConcertina (*frame); concertina != nullptr && concertina->overlayComponent == presetBrowser.get())
                concertina->overlayComponent = nullptr;
    }
    presetBrowser.reset();
}

QUOXQuillmothComponent* QUOXComboPreset::mainFrame() const
{
    if (processor == nullptr)
        return nullptr;
    auto* editor = dynamic_cast<QUOXAudioProcessorEditor*> (processor->getActiveEditor());
    // The box's ancestors serve when the processor reports no active editor of this class.
    if (editor == nullptr)
        if (auto* ancestor = findParentComponentOfClass<QUOXAudioProcessorEditor>())
            editor = ancestor;
    return editor != nullptr ? editor->mainFrame.get() : nullptr;
}

QUOXPresetComponent* QUOXComboPreset::findOpenBrowser (QUOXQuillmothComponent& frame)
{
    auto* concertina = outerConcertina (frame);
    // The cast gives null for an empty slot and also for an overlay of another class.
    return concertina != nullptr ? dynamic_cast<QUOXPresetComponent*> (concertina->overlayComponent) : nullptr;
}

void QUOXComboPreset::serveOpenBrowser (QUOXQuillmothComponent& frame, bool refresh, bool rescan)
{
    auto* browser = findOpenBrowser (frame);
    if (browser == nullptr)
        return;
    auto& index = browser->processor->presetData;
    if (refresh)
    {
        if (index.treesNeedRebuild)
        {
            // A rebuilt index comes with a fresh, unsorted search result: the browser filters
            // it again and sorts it by the column its header shows.
            browser->rebuildPresetTrees();
            // Cleared once the trees are rebuilt, so neither the next call nor showPopup repeats
            // the work.
            index.treesNeedRebuild = false;
            browser->applyBrowserFilter();
        }
        browser->lookAndFeelChanged();
        browser->repaint();
    }
    if (rescan)
        browser->processor->rescanPresetsInBackground();
    // Tested after the rescan request and outside both flags, so a scan started elsewhere is
    // followed too, on each call while it runs.
    if (browser->processor->isScanningPresets())
        browser->followPresetScan();
}

void QUOXComboPreset::paintOverChildren (juce::Graphics& g)
{
    juce::Label* shown = nullptr;
    for (auto* child : getChildren())
        if (shown == nullptr)
            shown = dynamic_cast<juce::Label*> (child);
    auto* skin = dynamic_cast<QUOXLookAndFeel*> (&getLookAndFeel());
    // During editing the label's text editor is in front, and without this skin there are no theme
    // colours to draw with, so the normal drawing is left as it is.
    if (shown == nullptr || skin == nullptr || shown->isBeingEdited() || ! shown->isVisible())
        return;
    const auto text = shown->getText();
    const auto font = skin->getLabelFont (*shown);
    if (! QUOXFallbackText::needsOtherFaces (text, font))
        return;
    // Over the skin's drawing of the text, in the box's own colours.
    const auto area = shown->getBounds();
    // The fill removes the missing-glyph shapes the label has already drawn; without it the new
    // text would lie on top of them.
    g.setColour (skin->findThemeColour (7));
    g.fillRect (area);
    g.setColour (skin->findThemeColour (6));
    QUOXFallbackText::drawText (g, text, font, shown->getBorderSize().subtractedFrom (area), shown->getJustificationType(), true);
}

void QUOXComboPreset::mouseDown (const juce::MouseEvent& event)
{
    // The browser object outlives its closing, so a non-null pointer does not mean that it is
    // open; isShowing decides.
    if (presetBrowser != nullptr && presetBrowser->isShowing())
        closePresetBrowser();
    else
        juce::ComboBox::mouseDown (event);
}

void QUOXComboPreset::showPopup()
{
    if (processor == nullptr)
        return;
    auto* frame = mainFrame();
    if (frame == nullptr)
        return;
    if (presetBrowser != nullptr)
    {
        if (processor->presetData.treesNeedRebuild)
        {
            presetBrowser->rebuildPresetTrees();
            processor->presetData.treesNeedRebuild = false;
            presetBrowser->applyBrowserFilter();
        }
        presetBrowser->lookAndFeelChanged();
        presetBrowser->repaint();
    }
    else
    {
        presetBrowser = std::make_unique<QUOXPresetComponent> (processor, this);
    }
    // Set on each opening, as the skin index may have changed while the browser was closed.
    presetBrowser->setLookAndFeel (processor->lookAndFeels[processor->skinIndex]);
    if (auto* concertina = outerConcertina (*frame))
        concertina->overlayComponent = presetBrowser.get();
    auto* parent = upperArea (*frame);
    // addChildComponent, unlike addAndMakeVisible, leaves visibility alone, so it is switched on
    // here.
    presetBrowser->setVisible (true);
    parent->addChildComponent (presetBrowser.get());
    presetBrowser->toFront (false);
    presetBrowser->setBounds (parent->getLocalBounds());
    popupActive = true;
}

void QUOXComboPreset::closePresetBrowser()
{
    if (presetBrowser == nullptr)
        return;
    if (auto* parent = presetBrowser->getParentComponent())
        parent->removeChildComponent (presetBrowser.get());
    if (auto* frame = mainFrame())
        if (auto* concertina = outerConcertina (*frame); concertina != nullptr && concertina->overlayComponent == presetBrowser.get())
            concertina->overlayComponent = nullptr;
    // The flag lets a repeated call skip this part. hidePopup resets the combo box's own mark of
    // an open menu; while that is set, a click does not call showPopup again.
    if (popupActive)
    {
        popupActive = false;
        hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
}

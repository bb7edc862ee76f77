#include "gui/presets/QUOXComboPreset.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/presets/QUOXPresetComponent.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// The main frame's area above the on-screen keyboard and below the header: the generators and
// the tab pages, where the browser lies.
juce::Rectangle<int> browserArea (QUOXQuillmothComponent& frame)
{
    juce::Rectangle<int> area;
    if (frame.generatorsComponent != nullptr)
        area = frame.generatorsComponent->getBounds();
    if (frame.tabbedComponent != nullptr)
        area = area.isEmpty() ? frame.tabbedComponent->getBounds() : area.getUnion (frame.tabbedComponent->getBounds());
    if (frame.keyboardComponent != nullptr && frame.keyboardComponent->isVisible() && frame.keyboardComponent->getY() > area.getY())
        area.setBottom (frame.keyboardComponent->getY());
    area.setLeft (0);
    area.setRight (frame.getWidth());
    return area.isEmpty() ? frame.getLocalBounds() : area;
}
} // namespace

QUOXComboPreset::QUOXComboPreset (const juce::String& componentName) : juce::ComboBox (componentName) {}

QUOXComboPreset::~QUOXComboPreset()
{
    setLookAndFeel (nullptr);
    if (presetBrowser != nullptr)
        if (auto* parent = presetBrowser->getParentComponent())
            parent->removeChildComponent (presetBrowser.get());
    presetBrowser.reset();
}

QUOXQuillmothComponent* QUOXComboPreset::mainFrame() const
{
    if (processor == nullptr)
        return nullptr;
    auto* editor = dynamic_cast<QUOXAudioProcessorEditor*> (processor->getActiveEditor());
    if (editor == nullptr)
        if (auto* ancestor = findParentComponentOfClass<QUOXAudioProcessorEditor>())
            editor = ancestor;
    return editor != nullptr ? editor->mainFrame.get() : nullptr;
}

QUOXPresetComponent* QUOXComboPreset::findOpenBrowser (QUOXQuillmothComponent& frame)
{
    for (auto* child : frame.getChildren())
        if (auto* browser = dynamic_cast<QUOXPresetComponent*> (child))
            return browser;
    return nullptr;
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
            browser->rebuildPresetTrees();
            index.treesNeedRebuild = false;
        }
        browser->lookAndFeelChanged();
        browser->repaint();
    }
    if (rescan)
    {
        browser->processor->rescanPresets();
        browser->applyBrowserFilter();
    }
}

void QUOXComboPreset::mouseDown (const juce::MouseEvent& event)
{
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
        }
        presetBrowser->lookAndFeelChanged();
        presetBrowser->repaint();
    }
    else
    {
        presetBrowser = std::make_unique<QUOXPresetComponent> (processor, this);
    }
    presetBrowser->setLookAndFeel (processor->lookAndFeels[processor->skinIndex]);
    presetBrowser->setVisible (true);
    frame->addChildComponent (presetBrowser.get());
    presetBrowser->toFront (false);
    presetBrowser->setBounds (browserArea (*frame));
    popupActive = true;
}

void QUOXComboPreset::closePresetBrowser()
{
    if (presetBrowser == nullptr)
        return;
    if (auto* parent = presetBrowser->getParentComponent())
        parent->removeChildComponent (presetBrowser.get());
    if (popupActive)
    {
        popupActive = false;
        hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
}

/*
 * Draws the side panel's title bar and dresses it in the current skin. The constructor and later
 * look-and-feel changes both go through lookAndFeelChanged(), which styles the label and button
 * and also stores the panel's own colours in the skin. Without a frame or processor, styling and
 * background painting are skipped.
 */
#include "gui/shell/QUOXSidePanelHeader.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/shell/QUOXShellTheme.h"
#include "processor/QUOXAudioProcessor.h"

QUOXSidePanelHeader::QUOXSidePanelHeader (QUOXQuillmothComponent* frame)
    : mainFrame (frame)
{
    setOpaque (true);
    titleLabel.setText ("Modulation Sources", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
    // The click handler keeps a SafePointer, which turns null when the frame is deleted, so a late
    // click does nothing.
    juce::Component::SafePointer<QUOXQuillmothComponent> owner (mainFrame);
    dismissButton.onClick = [owner] {
        if (owner != nullptr && owner->sidePanel != nullptr)
            owner->sidePanel->showOrHide (false);
    };
    addAndMakeVisible (dismissButton);
    lookAndFeelChanged();
}

QUOXSidePanelHeader::~QUOXSidePanelHeader()
{
    // The label was given the skin explicitly, so it lets go of it before being destroyed.
    titleLabel.setLookAndFeel (nullptr);
}

void QUOXSidePanelHeader::lookAndFeelChanged()
{
    if (mainFrame == nullptr || mainFrame->processor == nullptr || mainFrame->processor->lookAndFeels.isEmpty())
        return;
    auto& skin = mainFrame->processor->getCurrentLookAndFeel();
    titleLabel.setLookAndFeel (&skin);
    titleLabel.setFont (skin.boldFont.withHeight (8.0f).withHorizontalScale (1.0f).withExtraKerningFactor (0.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, skin.findThemeColour (1));
    if (mainFrame->sidePanel != nullptr)
        dismissButton.setShape (skin.getSidePanelDismissButtonShape (*mainFrame->sidePanel), false, true, false);
    const auto bar = skin.findThemeColour (59);
    dismissButton.setColours (bar.contrasting (0.4f), bar.contrasting (0.6f), bar.contrasting (0.8f));
    skin.setColour (juce::SidePanel::dismissButtonNormalColour, bar.contrasting (0.4f));
    skin.setColour (juce::SidePanel::dismissButtonOverColour, bar.contrasting (0.6f));
    skin.setColour (juce::SidePanel::dismissButtonDownColour, bar.contrasting (0.8f));
    skin.setColour (juce::SidePanel::backgroundColour, bar);
    repaint();
}

void QUOXSidePanelHeader::paint (juce::Graphics& g)
{
    if (mainFrame != nullptr && mainFrame->processor != nullptr)
        g.fillAll (QUOXShellTheme::colour (*mainFrame->processor, 59));
}

void QUOXSidePanelHeader::resized()
{
    const int W = getWidth(), H = getHeight();
    // At 200 by 50, d is 40 and c is 10: the button starts at x 10 and is 30 wide, and the title
    // starts at x 45, y 15 and measures 155 by 20.
    const int d = juce::jmin ((int) (H * 0.8), W);
    const int c = (int) (H * 0.2);
    dismissButton.setBounds (c, 0, juce::jmax (0, d - c), H);
    titleLabel.setBounds (d + 5, (int) (H * 0.3), W - d - 5, (int) (H * 0.4));
}

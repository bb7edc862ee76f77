#include "gui/wavetableeditor/QUOXFittedComboBox.h"

juce::Label* QUOXFittedComboBox::textLabel() const
{
    for (auto* child : getChildren())
        if (auto* shown = dynamic_cast<juce::Label*> (child))
            return shown;
    return nullptr;
}

float QUOXFittedComboBox::widestItemWidth() const
{
    auto* shown = textLabel();
    if (shown == nullptr)
        return 0.0f;
    const auto font = shown->getLookAndFeel().getLabelFont (*shown);
    float widest = 0.0f;
    for (int i = 0; i < getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (getItemText (i)));
    return widest;
}

float QUOXFittedComboBox::textAreaWidth() const
{
    auto* shown = textLabel();
    if (shown == nullptr)
        return 0.0f;
    const auto text = shown->getLookAndFeel().getLabelBorderSize (*shown).subtractedFrom (shown->getBounds());
    // The shown spans the arrow too, which the skin draws from w - 0.473 h: the text ends a pixel
    // before it, so no letter runs under the arrow.
    const int arrowX = (int) ((float) getWidth() - 0.473f * (float) getHeight());
    return (float) (juce::jmin (text.getRight(), arrowX - 1) - text.getX());
}

void QUOXFittedComboBox::resized()
{
    QUOXComboBox::resized();
    auto* shown = textLabel();
    if (shown == nullptr || shown->getHeight() <= 1 || textAreaWidth() <= 0.0f)
        return;
    // The skin's font follows the shown's height: lower the shown about its centre, a pixel at a
    // time, until the widest item fits (a few steps, only when the box changes size or skin).
    const auto placed = shown->getBounds();
    auto fitted = placed;
    while (fitted.getHeight() > 1 && widestItemWidth() > textAreaWidth())
    {
        fitted = placed.withSizeKeepingCentre (placed.getWidth(), fitted.getHeight() - 1);
        shown->setBounds (fitted);
    }
}

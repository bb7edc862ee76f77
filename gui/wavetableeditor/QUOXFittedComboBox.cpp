#include "gui/wavetableeditor/QUOXFittedComboBox.h"

juce::Label* QUOXFittedComboBox::textLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

float QUOXFittedComboBox::widestItemWidth() const
{
    auto* label = textLabel();
    if (label == nullptr)
        return 0.0f;
    const auto font = label->getLookAndFeel().getLabelFont (*label);
    float widest = 0.0f;
    for (int i = 0; i < getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (getItemText (i)));
    return widest;
}

float QUOXFittedComboBox::textAreaWidth() const
{
    auto* label = textLabel();
    if (label == nullptr)
        return 0.0f;
    const auto text = label->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getBounds());
    // The label spans the arrow too, which the skin draws from w - 0.473 h: the text ends a pixel
    // before it, so no letter runs under the arrow.
    const int arrowX = (int) ((float) getWidth() - 0.473f * (float) getHeight());
    return (float) (juce::jmin (text.getRight(), arrowX - 1) - text.getX());
}

void QUOXFittedComboBox::resized()
{
    QUOXComboBox::resized();
    auto* label = textLabel();
    if (label == nullptr || label->getHeight() <= 1 || textAreaWidth() <= 0.0f)
        return;
    // The skin's font follows the label's height: lower the label about its centre, a pixel at a
    // time, until the widest item fits (a few steps, only when the box changes size or skin).
    const auto placed = label->getBounds();
    auto fitted = placed;
    while (fitted.getHeight() > 1 && widestItemWidth() > textAreaWidth())
    {
        fitted = placed.withSizeKeepingCentre (placed.getWidth(), fitted.getHeight() - 1);
        label->setBounds (fitted);
    }
}

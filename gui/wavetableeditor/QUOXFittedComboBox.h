#pragma once

#include "gui/controls/QUOXComboBox.h"

// A toolbar list whose text shows whole in every skin: the skins size a list's text by the box's
// height alone, and in the narrow lists of the wavetable toolbar the longer items ("SingleBin",
// "DragStretch") ran past the box and were cut. The text label is made just low enough that the
// widest item fits its width; the skin's own drawing stays as it is.
class QUOXFittedComboBox : public QUOXComboBox
{
public:
    using QUOXComboBox::QUOXComboBox;

    void resized() override;

    // The width the widest item needs at the label's present font, and the width it has left of
    // the arrow.
    float widestItemWidth() const;
    float textAreaWidth() const;

private:
    juce::Label* textLabel() const;
};

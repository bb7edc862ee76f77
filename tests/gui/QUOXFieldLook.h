#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QUOXGuiTest
{
// How many pixels inside the outline differ between a field with typed text and one that was
// filled with the same text when its dialog opened: 0 when the typed text has the same font and
// colour. Carets are hidden and neither has a selection; the outline (which shows the focus) is left out.
inline int pixelsDifferingFromPrefilled (juce::TextEditor& typed, juce::TextEditor& prefilled)
{
    for (auto* field : { &typed, &prefilled })
    {
        field->setCaretVisible (false);
        field->setCaretPosition (field->getTotalNumChars());
    }
    const auto inside = typed.getLocalBounds().reduced (4);
    const auto a = typed.createComponentSnapshot (inside), b = prefilled.createComponentSnapshot (inside);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}
} // namespace QUOXGuiTest

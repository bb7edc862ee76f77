#pragma once

#include <juce_core/juce_core.h>

class QUOXParameterSlider;

// The processor's list of bound parameter sliders (not owned), in registration order. A slider
// appears at most once; removing it removes it wherever it stands. Only on the thread that owns
// the editor's objects (QUOXMessageThread): the editor's constructor empties it, sliders add
// themselves when they bind and remove themselves when they go, and the editor's timers walk it.
class QUOXParameterSliderList
{
public:
    // Appends a slider that is not listed yet; null is ignored.
    void add (QUOXParameterSlider* slider);
    void remove (const QUOXParameterSlider* slider);
    void clear();

    bool contains (const QUOXParameterSlider* slider) const;
    int size() const noexcept { return sliders.size(); }
    bool isEmpty() const noexcept { return sliders.isEmpty(); }
    // Null for an index outside the list.
    QUOXParameterSlider* operator[] (int index) const noexcept { return sliders[index]; }

    QUOXParameterSlider* const* begin() const noexcept { return sliders.begin(); }
    QUOXParameterSlider* const* end() const noexcept { return sliders.end(); }

private:
    juce::Array<QUOXParameterSlider*> sliders;
};

/*
 * Divides a strip between panels and lets the user move the split by dragging a header or
 * double-clicking it. PanelSizes does the arithmetic: its const methods return an adjusted copy,
 * which setLayout stores in currentSizes and applyLayout turns into holder bounds. Each
 * PanelHolder wraps one component, draws the header beside it and changes layoutMode on mouse
 * input; applyLayoutMode translates that mode into sizes. Holders and sizes are matched by index,
 * so the two lists must keep the same order.
 */
#include "gui/controls/QUOXConcertinaPanel.h"

#include "processor/QUOXAudioProcessor.h"

//==============================================================================
int QUOXConcertinaPanel::PanelSizes::Panel::expand (int amount) noexcept
{
    // Returns what was really taken, so callers can pass on the rest: at size 95 with maximum 100,
    // a request for 20 takes 5. A panel above its maximum gets a negative amount, shrinks to the
    // maximum and hands the difference back.
    amount = juce::jmin (amount, maxSize - size);
    size += amount;
    return amount;
}

int QUOXConcertinaPanel::PanelSizes::Panel::reduce (int amount) noexcept
{
    amount = juce::jmin (amount, size - minSize);
    size -= amount;
    return amount;
}

int QUOXConcertinaPanel::PanelSizes::getTotalSize (int start, int end) const noexcept
{
    // The range is half open: end itself is not counted, so an empty range gives 0.
    int total = 0;
    for (int i = start; i < end; ++i)
        total += sizes.getReference (i).size;
    return total;
}

int QUOXConcertinaPanel::PanelSizes::getMinimumSize (int start, int end) const noexcept
{
    int total = 0;
    for (int i = start; i < end; ++i)
        total += sizes.getReference (i).minSize;
    return total;
}

int QUOXConcertinaPanel::PanelSizes::getMaximumSize (int start, int end) const noexcept
{
    int total = 0;
    for (int i = start; i < end; ++i)
    {
        const int mx = sizes.getReference (i).maxSize;
        if (mx > 0x100000)
            return mx; // "unlimited" stands alone rather than overflowing the sum
        total += mx;
    }
    return total;
}

void QUOXConcertinaPanel::PanelSizes::growFirst (int start, int end, int amount) noexcept
{
    // Each panel is filled to its maximum before the next gets anything: 30 pixels over panels
    // with room for 10 and 50 become 10 and 20. What no panel can take is dropped.
    for (int round = 0; round < 4 && amount > 0; ++round)
        for (int i = start; i < end && amount > 0; ++i)
            amount -= sizes.getReference (i).expand (amount);
}

void QUOXConcertinaPanel::PanelSizes::growLast (int start, int end, int amount) noexcept
{
    for (int round = 0; round < 4 && amount > 0; ++round)
        for (int i = end; --i >= start && amount > 0;)
            amount -= sizes.getReference (i).expand (amount);
}

void QUOXConcertinaPanel::PanelSizes::growAll (int start, int end, int amount) noexcept
{
    // The pointers refer into sizes, which must not gain or lose elements while they are in use.
    juce::Array<Panel*> expandable;
    for (int i = start; i < end; ++i)
    {
        auto& p = sizes.getReference (i);
        // Panels at their minimum are left out, so a collapsed panel does not open just because
        // the space grew.
        if (p.size < p.maxSize && p.size > p.minSize)
            expandable.add (&p);
    }
    // Dividing by the number of panels still to serve gives even shares and loses no remainder: 90
    // over three gives 30 each, but if the first one served can take only 10, the others get 40
    // each. Later rounds offer what full panels refused to the rest.
    for (int round = 0; round < 4 && amount > 0; ++round)
        for (int k = expandable.size(); --k >= 0 && amount > 0;)
            amount -= expandable.getUnchecked (k)->expand (amount / (k + 1));
    // Takes what is left, including the whole amount when no panel qualified above; here collapsed
    // panels may open too.
    growLast (start, end, amount);
}

void QUOXConcertinaPanel::PanelSizes::shrinkFirst (int start, int end, int amount) noexcept
{
    // One pass is enough, since each panel gives all it can down to its minimum before the next is
    // asked.
    for (int i = start; i < end && amount > 0; ++i)
        amount -= sizes.getReference (i).reduce (amount);
}

void QUOXConcertinaPanel::PanelSizes::shrinkLast (int start, int end, int amount) noexcept
{
    for (int i = end; --i >= start && amount > 0;)
        amount -= sizes.getReference (i).reduce (amount);
}

// A positive amount grows the range and a negative one shrinks it. There is no even shrinking:
// Mode::all takes from the end, as Mode::last does.
void QUOXConcertinaPanel::PanelSizes::stretch (int start, int end, int amount, Mode mode) noexcept
{
    // Callers pass an empty range for the panels before index 0.
    if (end <= start)
        return;
    if (amount > 0)
    {
        if (mode == Mode::all)
            growAll (start, end, amount);
        else if (mode == Mode::first)
            growFirst (start, end, amount);
        else
            growLast (start, end, amount);
    }
    else if (mode == Mode::first)
        shrinkFirst (start, end, -amount);
    else
        shrinkLast (start, end, -amount);
}

QUOXConcertinaPanel::PanelSizes QUOXConcertinaPanel::PanelSizes::fittedInto (int total) const
{
    auto result (*this);
    const int n = sizes.size();
    // Less than the sum of the minimums cannot be met, so the result may be longer than the space
    // asked for.
    total = juce::jmax (total, getMinimumSize (0, n));
    // With minimums of 10 and ample maximums, sizes 100 and 50 fitted into 200 become 125 and 75.
    // If all maximums are reached, the sum stays below total.
    result.stretch (0, n, total - result.getTotalSize (0, n), Mode::all);
    return result;
}

QUOXConcertinaPanel::PanelSizes QUOXConcertinaPanel::PanelSizes::withResizedPanel (int index, int panelSize, int total) const
{
    auto result (*this);
    if (! juce::isPositiveAndBelow (index, sizes.size()))
        return result;
    // Without any space to divide, the size is kept as asked, neither clamped nor balanced against
    // the others.
    if (total <= 0)
    {
        result.sizes.getReference (index).size = panelSize;
        return result;
    }
    const int n = sizes.size();
    total = juce::jmax (total, getMinimumSize (0, n));
    auto& p = result.sizes.getReference (index);
    p.size = juce::jlimit (p.minSize, p.maxSize, panelSize);
    // The panels before this one absorb the difference first, nearest first; the second stretch
    // settles the remainder from the end backwards. Growing the second of two 100-pixel panels to
    // 150 in a total of 200 leaves the first with 50.
    result.stretch (0, index, total - result.getTotalSize (0, n), Mode::last);
    result.stretch (index, n, total - result.getTotalSize (0, n), Mode::last);
    return result.fittedInto (total);
}

QUOXConcertinaPanel::PanelSizes QUOXConcertinaPanel::PanelSizes::withMovedPanel (int index, int target, int total) const
{
    const int n = sizes.size();
    total = juce::jmax (total, getMinimumSize (0, n));
    // The target is the offset at which panel index starts. It may not lie so low that the panels
    // from there on could not fill the rest: with a total of 300 and at most 100 behind it, it is
    // at least 200.
    target = juce::jmax (target, total - getMaximumSize (index, n));
    auto result (*this);
    // Both stretches begin at the moved edge. With two panels of 100 in 200, moving the second to
    // 130 gives 130 and 70. The second stretch measures the first one's actual result, which
    // limits may have kept from reaching the target.
    result.stretch (0, index, target - result.getTotalSize (0, index), Mode::last);
    result.stretch (index, n, total - result.getTotalSize (0, index) - result.getTotalSize (index, n), Mode::first);
    return result;
}

//==============================================================================
QUOXConcertinaPanel::PanelHolder::PanelHolder (QUOXConcertinaPanel& owner, juce::Component& c)
    : component (c), panel (owner)
{
    addAndMakeVisible (component);
    // paint draws a brighter header while the mouse is over the holder, so entering and leaving
    // must repaint it.
    setRepaintsOnMouseActivity (true);
}

int QUOXConcertinaPanel::PanelHolder::index() const
{
    return panel.holders.indexOf (this);
}

int QUOXConcertinaPanel::PanelHolder::headerThickness() const
{
    const int i = index();
    // The header is as thick as the panel's minimum size, so a fully collapsed panel still shows
    // it. The result is 0 until addPanel has entered both the holder and its sizes.
    if (panel.currentSizes == nullptr || ! juce::isPositiveAndBelow (i, panel.currentSizes->sizes.size()))
        return 0;
    return panel.currentSizes->sizes.getReference (i).minSize;
}

void QUOXConcertinaPanel::PanelHolder::resized()
{
    // Capped at the holder's own length, so that the component never gets a negative size.
    const int h = juce::jmin (headerThickness(), panel.vertical ? getHeight() : getWidth());
    if (panel.vertical)
        component.setBounds (0, h, getWidth(), getHeight() - h);
    else
        component.setBounds (h, 0, getWidth() - h, getHeight());
}

void QUOXConcertinaPanel::PanelHolder::paint (juce::Graphics& g)
{
    const int thickness = headerThickness();
    if (thickness <= 0)
        return;
    const auto header = panel.vertical ? juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (thickness, getHeight()))
                                       : juce::Rectangle<int> (0, 0, juce::jmin (thickness, getWidth()), getHeight());
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (header);
    const auto box = header.toFloat();
    const juce::Rectangle<float> inner (0.5f, 0.5f, juce::jmax (box.getWidth() - 1.0f, 0.0f), juce::jmax (box.getHeight() - 1.0f, 0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) (isMouseOver (true) ? 0x66 : 0x33)), 0.0f, inner.getY(),
                                             juce::Colour (0x555555).withAlpha ((juce::uint8) 0x1a), 0.0f, inner.getBottom(), false));
    g.fillRect (inner);

    const int mode = panel.layoutMode;
    // In mode 0 the first panel fills the space and in mode 2 the second does; modes 1 and 3 both
    // show a split. When both panels may fill, either split mode draws both arrows.
    const bool up = mode == 0 || (mode == 3 && ! panel.firstMayFill);
    const bool both = (mode == 1 && panel.secondMayFill) || (mode == 3 && panel.firstMayFill);
    const bool down = mode == 2 || (mode == 1 && ! panel.secondMayFill);
    juce::Path glyph;
    // Shapes for stacked panels; side by side they turn a quarter (left for up, right for down).
    auto addUp = [&glyph, this] (float offset) {
        if (panel.vertical)
            glyph.addTriangle (offset, 1.0f, offset + 1.0f, 1.0f, offset + 0.5f, 0.0f);
        else
            glyph.addTriangle (0.5f, offset, 0.5f, offset + 1.0f, 0.0f, offset + 0.5f);
    };
    auto addDown = [&glyph, this] (float offset) {
        if (panel.vertical)
            glyph.addTriangle (offset, 0.0f, offset + 1.0f, 0.0f, offset + 0.5f, 1.0f);
        else
            glyph.addTriangle (0.0f, offset, 0.0f, offset + 1.0f, 0.5f, offset + 0.5f);
    };
    if (both)
    {
        addDown (0.0f);
        addUp (2.0f);
    }
    else if (up)
        addUp (0.0f);
    else if (down)
        addDown (0.0f);
    if (glyph.isEmpty())
        return;
    // The glyph is fitted into the middle half of the header's height: for 11 pixels it starts at
    // 3 and is 5 high.
    const juce::Rectangle<float> target (2.5f, 0.5f + 0.25f * (box.getHeight() - 1.0f), juce::jmax (box.getWidth() - 5.0f, 0.0f),
                                         0.5f * (box.getHeight() - 1.0f));
    if (target.isEmpty())
        return;
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (glyph, glyph.getTransformToScaleToFit (target, true));
}

void QUOXConcertinaPanel::PanelHolder::mouseDown (const juce::MouseEvent&)
{
    dragStartPosition = getPosition();
    // Every drag event is worked out from these sizes rather than from the previous event, so
    // limits hit on the way do not add up. Fitting them first makes them agree with the current
    // space.
    dragStartSizes = panel.currentSizes->fittedInto (panel.totalSpace());
}

void QUOXConcertinaPanel::PanelHolder::mouseDrag (const juce::MouseEvent& e)
{
    const int distance = panel.vertical ? e.getDistanceFromDragStartY() : e.getDistanceFromDragStartX();
    if (panel.dragResizes)
    {
        const int start = panel.vertical ? dragStartPosition.y : dragStartPosition.x;
        panel.setLayout (dragStartSizes.withMovedPanel (index(), start + distance, panel.totalSpace()), false);
        if (panel.holders.size() == 2)
        {
            // The unanimated layout above has already resized the components, so their lengths
            // without headers tell which mode the drag has reached.
            auto along = [this] (juce::Component& c) { return panel.vertical ? c.getHeight() : c.getWidth(); };
            if (along (panel.holders[1]->component) < 2)
                panel.layoutMode = 0;
            else if (along (panel.holders[0]->component) > 1)
                panel.layoutMode = 1;
            else
                panel.layoutMode = 2;
        }
        return;
    }
    const int before = panel.layoutMode;
    // A reference, so the assignments below change the panel's mode. The distance counts from the
    // press, so a long drag can step from 0 to 1 and, at a later event, on to 2.
    int& mode = panel.layoutMode;
    if (mode == 0 && distance < 0)
        mode = 1;
    else if (mode == 2 && distance > 0)
        mode = 3;
    else if ((mode == 1 || mode == 3) && distance > 0 && panel.firstMayFill)
        mode = 0;
    else if ((mode == 1 || mode == 3) && distance < 0 && panel.secondMayFill)
        mode = 2;
    if (mode != before)
        panel.applyLayoutMode (true);
}

void QUOXConcertinaPanel::PanelHolder::mouseDoubleClick (const juce::MouseEvent&)
{
    const int previous = panel.layoutMode;
    // The full cycle is 0, 1, 2, 3. If only the first panel may fill, it alternates between 1 and
    // 0; if only the second may, between 3 and 2.
    int m = (previous + 1) % 4;
    if (m == 2 && ! panel.secondMayFill)
        m = 0;
    if (! panel.firstMayFill && m == 0 && previous == 3)
        m = 2;
    panel.layoutMode = m;
    panel.applyLayoutMode (true);
}

//==============================================================================
QUOXConcertinaPanel::QUOXConcertinaPanel (QUOXAudioProcessor* p, bool isVertical)
    : processor (p), currentSizes (std::make_unique<PanelSizes>()), vertical (isVertical)
{
}

QUOXConcertinaPanel::~QUOXConcertinaPanel()
{
    // Passing false leaves the holders where they are instead of moving them to their final
    // bounds.
    animator.cancelAllAnimations (false);
    // The panels' own components belong to their creators: take them out before the holders go.
    for (int i = holders.size(); --i >= 0;)
    {
        holders[i]->removeChildComponent (&holders[i]->component);
        holders.remove (i);
    }
    currentSizes.reset();
}

int QUOXConcertinaPanel::indexOfComponent (const juce::Component* component) const
{
    for (int i = 0; i < holders.size(); ++i)
        if (&holders[i]->component == component)
            return i;
    return -1;
}

void QUOXConcertinaPanel::addPanel (juce::Component* component)
{
    if (component == nullptr)
        return;
    component->setVisible (true);
    auto* holder = holders.add (new PanelHolder (*this, *component));
    // A new panel starts collapsed to its header and without a practical maximum.
    currentSizes->sizes.add ({ headerSize, headerSize, 2147483647 });
    addAndMakeVisible (holder);
    resized();
}

void QUOXConcertinaPanel::addPanels (juce::Component* first, juce::Component* second, int firstMaximum, int secondMaximum,
                                     bool mayFillSecond, float ratio, bool mayFillFirst, bool resizesByDrag)
{
    // These must be set before the panels are added: adding the second one runs resized, which
    // applies the layout mode and the split ratio.
    secondMayFill = mayFillSecond;
    firstMayFill = mayFillFirst;
    dragResizes = resizesByDrag;
    layoutMode = firstMayFill ? 1 : 3;
    splitRatio = ratio;

    addPanel (first);
    if (! currentSizes->sizes.isEmpty())
    {
        auto& p = currentSizes->sizes.getReference (currentSizes->sizes.size() - 1);
        p.maxSize = firstMaximum + p.minSize;
        resized();
        // The first panel has no header.
        p.size -= p.minSize;
        // With a minimum of 0 the first panel can vanish completely, and headerThickness gives its
        // holder no header. The minimum had to be subtracted from the size before being cleared.
        p.minSize = 0;
        resized();
    }
    addPanel (second);
    if (currentSizes->sizes.size() == 2)
    {
        auto& p = currentSizes->sizes.getReference (1);
        // secondMaximum covers the content alone while panel sizes include the header: 300 with a
        // header of 10 allows 310.
        p.maxSize = secondMaximum + p.minSize;
        resized();
    }
}

void QUOXConcertinaPanel::applyLayoutMode (bool animate)
{
    if (processor != nullptr)
    {
        // The header scales with the window: at 900 pixels for a default height of 600, the 10
        // becomes 15.
        if (vertical)
            headerSize = processor->pluginDefaultHeight != 0 ? (int) ((float) processor->pluginHeight / (float) processor->pluginDefaultHeight * 10.0f) : 10;
        else
            headerSize = processor->pluginDefaultWidth != 0 ? (int) ((float) processor->pluginWidth / (float) processor->pluginDefaultWidth * 8.0f) : 8;
        if (headerSize <= 0)
            headerSize = vertical ? 10 : 8; // a window whose size was never stored shows the design size
    }
    if (currentSizes->sizes.size() < 2)
        return;
    currentSizes->sizes.getReference (1).minSize = headerSize;

    const int total = totalSpace();
    auto* first = &holders[0]->component;
    auto* second = &holders[1]->component;
    switch (layoutMode)
    {
        case 0:
            // The zero is a content size, to which setPanelSize adds the header. In a total of 300
            // with a header of 10, the panels end at 290 and 10 if the first one's maximum allows
            // it.
            setPanelSize (first, total, animate);
            setPanelSize (second, 0, animate);
            break;
        case 2:
            setPanelSize (second, total, animate);
            setPanelSize (first, 0, animate);
            break;
        case 1:
        case 3:
            // The second panel's header comes out of the first one's share: a total of 400, a
            // ratio of 0.75 and a header of 10 give 290 and 110 when no maximum intervenes.
            setPanelSize (first, (int) ((float) total * splitRatio), animate);
            setPanelSize (second, (int) ((float) total * (1.0f - splitRatio)), animate);
            break;
        default:
            break;
    }
}

void QUOXConcertinaPanel::setPanelSize (juce::Component* component, int size, bool animate)
{
    const int index = indexOfComponent (component);
    if (index < 0)
        return;
    // Callers give the content's size; the layout counts the header as part of the panel.
    size += currentSizes->sizes.getReference (index).minSize;
    setLayout (currentSizes->withResizedPanel (index, size, totalSpace()), animate);

    if (overlayComponent != nullptr && overlayComponent->getParentComponent() == component)
    {
        // Read from the stored sizes, because an animated component has not reached its new length
        // yet.
        const int newSize = currentSizes->sizes.getReference (index).size;
        if (vertical)
            overlayComponent->setSize (component->getWidth(), newSize);
        else
            overlayComponent->setSize (newSize, getHeight());
    }
}

void QUOXConcertinaPanel::setLayout (const PanelSizes& sizes, bool animate)
{
    *currentSizes = sizes;
    // Only a fitted copy reaches the holders; currentSizes keeps the sizes as given.
    applyLayout (currentSizes->fittedInto (totalSpace()), animate);
}

void QUOXConcertinaPanel::applyLayout (const PanelSizes& sizes, bool animate)
{
    // An animation still running would go on moving the holders away from the bounds set below.
    if (! animate)
        animator.cancelAllAnimations (false);
    int offset = 0;
    for (int i = 0; i < holders.size() && i < sizes.sizes.size(); ++i)
    {
        const int size = sizes.sizes.getReference (i).size;
        const auto bounds = vertical ? juce::Rectangle<int> (0, offset, getWidth(), size) : juce::Rectangle<int> (offset, 0, size, getHeight());
        if (animate)
            animator.animateComponent (holders[i], bounds, 1.0f, kAnimationMs, false, 1.0, 0.0);
        else
            holders[i]->setBounds (bounds);
        offset += size;
    }
}

void QUOXConcertinaPanel::resized()
{
    applyLayout (currentSizes->fittedInto (totalSpace()), false);
    // With two panels the mode sets the sizes again, since the header thickness and the shares
    // depend on the new space.
    if (holders.size() == 2)
        applyLayoutMode (false);
}

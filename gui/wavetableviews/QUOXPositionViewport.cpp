/*
 * Draws one thumbnail per wavetable position plus an add cell, and turns mouse, file drop and menu
 * input into edits of the edited bank. Handlers change the selection or the table and then set
 * needsRender; a timer tick calls updateContent, which renders the visible part into stripImage,
 * and paint only scales that image onto the component. Cell sizes are kept in screen pixels and
 * divided by screenScaleX to get component coordinates, so drawing and hit testing both depend on
 * getPitch and firstDrawnCell. After an edit, refreshEditor flags this strip and the controller's
 * other views.
 */
#include "gui/wavetableviews/QUOXPositionViewport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// Moves each channel towards 255 by dividing its distance from white; alpha is kept. With divisor
// 1.15 a channel of 155 is 100 away, 100 / 1.15 is about 86.96, and the result is 168. A divisor
// of 1 changes nothing.
juce::Colour brightened (juce::Colour c, float divisor)
{
    const auto channel = [divisor] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / divisor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Compares with a tolerance relative to the larger value, since a scale worked out again from
// integer sizes may differ in the last bits. Without it updateContent could redo the geometry over
// rounding noise.
bool nearlyEqual (float a, float b)
{
    const float d = std::abs (a - b);
    return d < 1.17549435e-38f || d <= 1.1920929e-7f * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace

QUOXPositionViewport::QUOXPositionViewport()
{
    // An opaque component tells JUCE not to paint what lies behind it, so paint has to fill its
    // area itself, even before the first render.
    setOpaque (true);
    // A starting size only: updateGeometry replaces it once the strip sits in a viewport that has
    // a size.
    setSize (1500, 38);
}

QUOXPositionViewport::~QUOXPositionViewport()
{
    setLookAndFeel (nullptr);
    stopTimer();
}

// Null until both processor and controller are set, which callers use as their test for a wired-up
// strip. The bank index is limited to 0..3, and it is read afresh on each call because the edited
// bank can change between a click and a later callback.
CQUOXOscillatorBank* QUOXPositionViewport::getBank() const
{
    if (processor == nullptr || controller == nullptr)
        return nullptr;
    return &processor->getOscillatorBank (juce::jlimit (0, 3, controller->editedBank.load()));
}

juce::Colour QUOXPositionViewport::colour (int id) const
{
    return QUOXWaveTableViewEdits::themeColour (processor, id);
}

juce::Viewport* QUOXPositionViewport::getPositionsViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

// The part of the strip the viewport shows, in strip coordinates. Without a parent viewport the
// whole strip counts as visible.
juce::Rectangle<int> QUOXPositionViewport::getVisibleArea() const
{
    if (auto* viewport = getPositionsViewport())
        return viewport->getViewArea();
    return getLocalBounds();
}

// Derives the cell size from the viewport's on-screen height, then sizes the strip to 261 pitches.
// At scale 1, height 38 and widthFactor 8: thumbWidth is (38 / 6 - 1 / 3) * 8 = 48, cellWidth 50,
// pitch 51, and the strip is 51 * 261 = 13311 wide. With no viewport, or one without a size, the
// previous values stay.
void QUOXPositionViewport::updateGeometry()
{
    auto* viewport = getPositionsViewport();
    if (viewport == nullptr || viewport->getWidth() <= 0 || viewport->getHeight() <= 0)
        return;
    const auto onScreen = QUOXWaveTableViewEdits::screenArea (*viewport);
    screenScaleX = (float) onScreen.getWidth() / (float) viewport->getWidth();
    screenScaleY = (float) onScreen.getHeight() / (float) viewport->getHeight();
    thumbHeight = screenScaleY * (float) viewport->getMaximumVisibleHeight();
    thumbWidth = (thumbHeight * 0.16666667f - 0.33333334f) * (float) widthFactor;
    cellWidth = thumbWidth + 2.0f * cellGap;
    // The pitch is in screen pixels while setSize takes component units, hence the division by
    // screenScaleX.
    const int width = (int) ((float) (int) (getPitch() * 261.0f) / screenScaleX);
    setSize (juce::jmax (1, width), juce::jmax (1, viewport->getMaximumVisibleHeight()));
}

void QUOXPositionViewport::setZoom (int zoom)
{
    widthFactor = juce::jlimit (1, 16, zoom);
    // Set here as well as in resized, because updateGeometry may return early or arrive at the
    // same size, and then resized is not called.
    needsRender = true;
    updateGeometry();
}

void QUOXPositionViewport::resized()
{
    needsRender = true;
}

void QUOXPositionViewport::startStripTimer (int intervalMs)
{
    viewTimer.start (intervalMs);
}

void QUOXPositionViewport::visibilityChanged()
{
    viewTimer.follow();
}

void QUOXPositionViewport::timerCallback()
{
    if (! viewTimer.tickWanted())
        return;
    updateContent (false);
}

// Counts from the left edge of the visible area and adds firstDrawnCell, because updateContent
// draws that cell flush with the image's left edge. At scale 1 and pitch 51, with the view at x
// 120 and firstDrawnCell 2, x 210 gives 90 / 51 + 2 = 3.76, so cell 3. The result is not limited
// to the table; callers clamp it.
int QUOXPositionViewport::cellAt (int x) const
{
    const auto visible = getVisibleArea();
    return (int) ((float) (x - visible.getX()) * screenScaleX / getPitch() + (float) firstDrawnCell);
}

// Stored positions count from 0 and the label from 1. With nothing selected, selectedWTPos is -1
// and ten positions read "0-0/10".
juce::String QUOXPositionViewport::getPositionLabelText (const CQUOXWaveTable& table)
{
    const int count = QUOXWaveTableViewEdits::lastPosition (table) + 1;
    if (table.multiSelect.load())
        return juce::String (table.multiSelectBegin.load() + 1) + "-" + juce::String (table.multiSelectEnd.load() + 1) + "/" + juce::String (count);
    const auto selected = juce::String (table.selectedWTPos.load() + 1);
    return selected + "-" + selected + "/" + juce::String (count);
}

void QUOXPositionViewport::selectAllPositions (QUOXWaveTableEditorComponent* controller)
{
    if (controller == nullptr || controller->processor == nullptr)
        return;
    auto& bank = controller->processor->getOscillatorBank (juce::jlimit (0, 3, controller->editedBank.load()));
    const auto table = bank.getCurrentWaveTable();
    const int last = table != nullptr ? QUOXWaveTableViewEdits::lastPosition (*table) : -1;
    // Position -1 with the range flag set means a range without a single selected cell. For an
    // empty or absent table last is -1, and jmax turns the range into 0..0.
    QUOXWaveTableViewEdits::setSelection (bank, -1, true, 0, juce::jmax (0, last));
    controller->viewsDirty = true;
}

// Renders the visible cells into stripImage. Unforced calls do work only when the strip is on
// screen and either needsRender or the bank's positionViewChanged is set; force skips these tests
// but not the size and pointer checks.
void QUOXPositionViewport::updateContent (bool force)
{
    auto* viewport = getPositionsViewport();
    if ((! force && ! viewTimer.onScreen()) || getWidth() < 2 || getHeight() < 2 || cellWidth <= 0.0f || processor == nullptr
        || controller == nullptr || viewport == nullptr)
        return;
    // Not null here: processor and controller, the only things getBank tests, were checked above.
    auto* bank = getBank();
    // The exchange both reads and clears the bank's flag. It is skipped when force or needsRender
    // already decides the matter, so a flag set at that time survives and brings one more render
    // on a later tick.
    if (! force && ! needsRender && ! bank->positionViewChanged.exchange (false))
        return;
    // Cleared before the scale check below, which may set it again; clearing it afterwards would
    // lose that request.
    needsRender = false;

    {
        const auto onScreen = QUOXWaveTableViewEdits::screenArea (*viewport);
        const float scale = viewport->getWidth() > 0 ? (float) onScreen.getWidth() / (float) viewport->getWidth() : 1.0f;
        // Catches a changed display scale or viewport height, for which this component need not
        // get a resized call. The new metrics are used for the rest of this render, and
        // needsRender asks for another on the next tick.
        if (! nearlyEqual (scale, screenScaleX) || getHeight() != viewport->getMaximumVisibleHeight())
        {
            needsRender = true;
            updateGeometry();
        }
    }

    const auto table = bank->getCurrentWaveTable();
    if (table == nullptr)
        return;
    // Called before the table lock is taken, so the callback does not run while this function
    // holds it.
    if (onPositionLabel)
        onPositionLabel (getPositionLabelText (*table));

    const auto visible = getVisibleArea();
    // The image is measured in screen pixels, so that thumbnails stay sharp when the interface is
    // scaled: 500 visible units at scale 1.5 give 750 pixels. Rounding outwards covers partly
    // visible pixels at both edges, and jmax keeps each side at least 1.
    const int x0 = (int) std::floor (screenScaleX * (float) visible.getX());
    const int x1 = (int) std::ceil (screenScaleX * (float) visible.getRight());
    const int imageH = juce::jmax (1, (int) std::ceil (screenScaleY * (float) visible.getBottom()) - (int) std::floor (screenScaleY * (float) visible.getY()));
    stripImage = juce::Image (juce::Image::ARGB, juce::jmax (1, x1 - x0), imageH, true);
    stripImage.clear (stripImage.getBounds(), colour (62));
    const float pitch = getPitch();
    // The leftmost cell to draw, placed at image x 0 even when the view begins in the middle of
    // it. At pitch 51 and x0 120 this is cell 2. cellAt relies on the same value.
    firstDrawnCell = (int) ((float) (int) (pitch * (float) (int) ((float) x0 / pitch)) / pitch);

    juce::Graphics g (stripImage);
    const float H = (float) stripImage.getHeight();
    const float midY = H * 0.5f;
    // How far the plugin window is scaled from its default height, for line widths and label
    // sizes; 1 when either height is not known yet.
    const float f = processor->pluginDefaultHeight > 0 && processor->pluginHeight > 0 ? (float) processor->pluginHeight / (float) processor->pluginDefaultHeight : 1.0f;
    if (! processor->lookAndFeels.isEmpty())
        g.setFont (processor->getCurrentLookAndFeel().regularFont.withHeight ((float) stripImage.getWidth() * 0.016f));

    // Held until the function returns, because the loop below reads the cycles' samples and they
    // must not be changed or resized meanwhile.
    const juce::ScopedLock tableLock (table->tableLock);
    const int numPositions = QUOXWaveTableViewEdits::lastPosition (*table) + 1;
    // The extra 1 is the add cell, whose index equals numPositions. With 10 positions, pitch 51
    // and x1 620, the view would allow 12 + 2 = 14, so the table decides: end is 11 and cell 10 is
    // the add cell.
    const int end = juce::jmin (numPositions + 1, (int) ((float) juce::jmin ((int) ((float) getWidth() * screenScaleX), x1) / pitch) + 2);
    const bool solo = bank->followSelection.load();
    const bool multi = table->multiSelect.load();
    const int begin = table->multiSelectBegin.load(), rangeEnd = table->multiSelectEnd.load(), selected = table->selectedWTPos.load();
    for (int i = firstDrawnCell; i < end; ++i)
    {
        const float cx = (float) (i - firstDrawnCell) * pitch, wx = cx + 1.0f;
        g.setColour (i == hoverPosition ? brightened (colour (61), 1.15f) : colour (61));
        g.fillRect (juce::Rectangle<float> (cx, 0.0f, cellWidth, H));
        const bool inSelection = multi ? (i >= begin && i <= rangeEnd) : i == selected;
        if (i < numPositions)
        {
            const auto& s = table->positions[(size_t) i].naiveTable;
            // A position whose cycle is too short gets its background, number and outline but no
            // curve, as the code below reads samples by index.
            if (thumbWidth > 0.0f && (int) s.size() >= CQUOXWaveTable::kCycleLength)
            {
                // Two pixels less than half the height, so a sample of 1 or -1 keeps clear of the
                // cell's border.
                const float amp = midY - 2.0f;
                juce::Path line, area;
                line.startNewSubPath (wx, midY - s[0] * midY);
                line.lineTo (wx, midY - s[0] * amp);
                area.startNewSubPath (wx, midY);
                area.lineTo (wx, midY - s[0] * amp);
                for (int k = 1; (float) k < thumbWidth; ++k)
                {
                    // One sample per pixel column, picked without averaging. At thumbWidth 48,
                    // column 1 reads index 42 and column 47 reads 2005; the cap of 2047 guards
                    // against rounding at the right edge.
                    const float v = s[(size_t) juce::jmin (2047, (int) ((float) k * 2048.0f / thumbWidth))];
                    line.lineTo (wx + (float) k, midY - amp * v);
                    area.lineTo (wx + (float) k, midY - amp * v);
                }
                g.setColour (colour (solo && inSelection ? 64 : 63));
                g.strokePath (line, juce::PathStrokeType (1.5f * f));
                area.lineTo (wx + thumbWidth, midY);
                area.closeSubPath();
                const auto fill = colour (65);
                // The same colour at top and bottom and fully transparent in the middle, so the
                // fill fades out towards the zero line.
                juce::ColourGradient gradient (fill, 0.0f, H, fill, 0.0f, 0.0f, false);
                gradient.addColour (0.5, fill.withAlpha ((juce::uint8) 0));
                g.setGradientFill (gradient);
                g.fillPath (area);
            }
            g.setColour (brightened (colour (84), 1.4f));
            g.drawText (juce::String (i + 1), juce::Rectangle<float> (cx + 3.0f, 2.0f + 2.0f * f, thumbWidth, 14.0f * f),
                        juce::Justification::centredLeft, false);
        }
        else
        {
            g.setColour (colour (85));
            g.drawLine (wx + 0.25f * thumbWidth, midY, wx + 0.75f * thumbWidth, midY, 1.3f);
            g.drawLine (wx + 0.5f * thumbWidth, 0.25f * thumbHeight, wx + 0.5f * thumbWidth, H - 0.25f * thumbHeight, 1.3f);
        }
        // The order of the tests sets the priority: drag source, drag target, selected cell, rest
        // of the range, plain. While source and target are the same cell, it shows the source
        // colour.
        int outline = 90;
        if (isDragging && i == dragStartPosition)
            outline = 86;
        else if (isDragging && i == dragEndPosition)
            outline = 87;
        else if (i == selected)
            outline = 88;
        else if (multi && i >= begin && i <= rangeEnd)
            outline = 89;
        g.setColour (colour (outline));
        g.drawRect (juce::Rectangle<float> (cx, 0.0f, cellWidth, H), f);
    }
    ++renderCount;
    repaint();
}

void QUOXPositionViewport::paint (juce::Graphics& g)
{
    if (! stripImage.isValid())
    {
        g.fillAll (colour (62));
        return;
    }
    const auto visible = getVisibleArea();
    // Scales the screen-pixel image back to the visible area and places it at the current scroll
    // offset. After a scroll the old picture therefore moves along with the view until the next
    // render.
    g.drawImageTransformed (stripImage, juce::AffineTransform::scale ((float) visible.getWidth() / (float) stripImage.getWidth(),
                                                                      (float) visible.getHeight() / (float) stripImage.getHeight())
                                            .translated ((float) visible.getX(), 0.0f));
}

void QUOXPositionViewport::refreshEditor()
{
    needsRender = true;
    if (controller != nullptr)
        controller->viewsDirty = true;
}

void QUOXPositionViewport::mouseMove (const juce::MouseEvent& e)
{
    auto* bank = getBank();
    const auto table = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
    const int count = table != nullptr ? QUOXWaveTableViewEdits::lastPosition (*table) + 1 : 0;
    // The upper limit is count, not count - 1, so the add cell can be highlighted too. Rendering
    // is left to the next tick, which merges quick mouse moves into one redraw.
    hoverPosition = juce::jlimit (0, count, cellAt (juce::roundToInt (e.position.x)));
    needsRender = true;
}

void QUOXPositionViewport::mouseExit (const juce::MouseEvent&)
{
    // No cell has index -1, so nothing is highlighted.
    hoverPosition = -1;
    needsRender = true;
}

void QUOXPositionViewport::mouseDown (const juce::MouseEvent& e)
{
    auto* bank = getBank();
    if (bank == nullptr)
        return;
    const auto table = bank->getCurrentWaveTable();
    if (table == nullptr)
        return;
    const int count = QUOXWaveTableViewEdits::lastPosition (*table) + 1;
    // A click anywhere right of the add cell counts as a click on it.
    const int cell = juce::jlimit (0, count, cellAt (juce::roundToInt (e.mouseDownPosition.x)));
    // withFlags adds the event's flags to the live state, so a key or button reported by either
    // one counts.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime().withFlags (e.mods.getRawFlags());
    // Tested before the left button because on macOS a Ctrl-click is a left click that should open
    // the menu.
    if (mods.isPopupMenu())
    {
        showPositionMenu (cell);
        return;
    }
    if (! mods.isLeftButtonDown())
        return;

    if (cell == count)
    {
        // Adding changes the cycles: one edit of the bank's newest table.
        QUOXWaveTableViewEdits::editTable (*bank, [] (CQUOXWaveTable& edited) {
            // Returning false tells editTable that nothing changed; a full table stays as it is.
            if (edited.numPositions.load() >= CQUOXWaveTable::kMaxPositions)
                return false;
            edited.addPosition();
            return true;
        });
        // The edit may still be waiting as the changed table, so that one is preferred over the
        // current one for counting. With 3 positions and a click on cell 3, newCount is 4 and the
        // new cell 3 is selected; if the table was full, the last position is.
        const auto now = bank->getChangedWaveTable() != nullptr ? bank->getChangedWaveTable() : bank->getCurrentWaveTable();
        const int newCount = now != nullptr ? QUOXWaveTableViewEdits::lastPosition (*now) + 1 : 0;
        QUOXWaveTableViewEdits::setSelection (*bank, juce::jmin (cell, newCount - 1), false, 0, 0);
        // Makes the following drag grow or shrink the table instead of exchanging positions. It is
        // set even when nothing could be added, so a full table can still be shrunk.
        isAddDragging = true;
    }
    else if (mods.isShiftDown())
    {
        const int from = table->selectedWTPos.load();
        const int low = juce::jmin (cell, from), high = juce::jmin (juce::jmax (cell, from), count - 1);
        // The selected position is the anchor and stays selected, so the next shift-click extends
        // from the same cell. With 2 selected, a shift-click on 6 gives the range 2..6. The add
        // cell never gets here, and jlimit pulls in an anchor beyond the end of the table.
        QUOXWaveTableViewEdits::setSelection (*bank, juce::jlimit (low, high, from), true, low, high);
    }
    else
    {
        QUOXWaveTableViewEdits::setSelection (*bank, juce::jmin (cell, count - 1), false, 0, 0);
    }
    refreshEditor();
}

void QUOXPositionViewport::mouseDrag (const juce::MouseEvent& e)
{
    isDragging = true;
    if (! e.mods.isLeftButtonDown())
        return;
    auto* bank = getBank();
    if (bank == nullptr)
        return;
    const int x = juce::roundToInt (e.mouseDownPosition.x) + e.getDistanceFromDragStartX();
    if (isAddDragging)
    {
        // The number of positions the pointer asks for, counted from the strip's start. At scale 1
        // and pitch 51, x 410 gives 8.
        const int target = (int) ((float) x * screenScaleX / getPitch());
        int before = 0;
        const bool changed = QUOXWaveTableViewEdits::editTable (*bank, [target, &before] (CQUOXWaveTable& edited) {
            const int n = QUOXWaveTableViewEdits::lastPosition (edited) + 1;
            before = n;
            // Each drag event adds or removes at most one position, so the table follows the
            // pointer step by step: from 6 positions and a target of 8, two events are needed.
            // Equal numbers change nothing.
            if (n < target && n < CQUOXWaveTable::kMaxPositions)
            {
                edited.addPosition();
                return true;
            }
            // Requiring two positions keeps the first one, however far left the pointer goes.
            if (n >= 2 && n > target)
            {
                edited.deletePosition (n - 1);
                return true;
            }
            return false;
        });
        if (changed)
        {
            if (auto* viewport = getPositionsViewport())
            {
                const auto visible = getVisibleArea();
                viewport->setViewPosition ((int) (getPitch() * (float) (before - (int) ((float) visible.getX() / getPitch())) / screenScaleX
                                                  - (float) visible.getWidth() / 2.0f),
                                           0);
            }
            const auto now = bank->getChangedWaveTable() != nullptr ? bank->getChangedWaveTable() : bank->getCurrentWaveTable();
            const int count = now != nullptr ? QUOXWaveTableViewEdits::lastPosition (*now) + 1 : 0;
            QUOXWaveTableViewEdits::setSelection (*bank, juce::jmax (0, count - 1), false, 0, 0);
            refreshEditor();
        }
        return;
    }
    const auto table = bank->getCurrentWaveTable();
    const int last = table != nullptr ? QUOXWaveTableViewEdits::lastPosition (*table) : -1;
    // Both ends are capped at the last position, so dragging from or to the add cell means the
    // last cycle. On an empty table they become -1 or less, and mouseUp ignores them.
    dragStartPosition = juce::jmin (cellAt (juce::roundToInt (e.mouseDownPosition.x)), last);
    dragEndPosition = juce::jmin (cellAt (x), last);
    // Forced, so the source and target outlines follow the mouse without waiting for a tick.
    updateContent (true);
}

void QUOXPositionViewport::mouseUp (const juce::MouseEvent&)
{
    // The exchange happens only on release and only between two different cells, so a small
    // movement within one cell remains a plain click.
    if (isDragging && ! isAddDragging && dragStartPosition >= 0 && dragEndPosition >= 0 && dragStartPosition != dragEndPosition)
        if (auto* bank = getBank())
        {
            const int a = dragStartPosition, b = dragEndPosition;
            QUOXWaveTableViewEdits::editTable (*bank, [a, b] (CQUOXWaveTable& edited) { return QUOXWaveTableViewEdits::swapPositions (edited, a, b); });
            refreshEditor();
        }
    isDragging = false;
    isAddDragging = false;
    // -1 matches no cell and fails the test above until the next drag sets real positions.
    dragStartPosition = dragEndPosition = -1;
    needsRender = true;
}

// One matching file is enough to accept the drag; filesDropped then passes on the whole list.
bool QUOXPositionViewport::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only what the single-cycle import reads.
    for (auto& f : files)
        if (f.endsWithIgnoreCase (".wav") || f.endsWithIgnoreCase (".aif"))
            return true;
    return false;
}

void QUOXPositionViewport::filesDropped (const juce::StringArray& files, int x, int)
{
    auto* bank = getBank();
    if (bank == nullptr || controller == nullptr)
        return;
    const auto table = bank->getCurrentWaveTable();
    const int count = table != nullptr ? QUOXWaveTableViewEdits::lastPosition (*table) + 1 : 0;
    controller->importSingleCycleFiles (files, juce::jlimit (0, count, cellAt (x)));
    refreshEditor();
}

void QUOXPositionViewport::reportExport (bool success, const juce::String& title, const juce::String& message)
{
    if (onExportDone)
    {
        onExportDone (success, title, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (success ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon, title, message,
                                            "Continue", this);
}

bool QUOXPositionViewport::exportSingleCycle (const CQUOXWaveTable& table, int position, const juce::File& target)
{
    const int last = QUOXWaveTableViewEdits::lastPosition (table);
    bool written = false;
    // An empty table and a cycle that is too short both leave written false and end in the failure
    // report, as a failed write does.
    if (last >= 0)
    {
        const auto& cycle = table.positions[(size_t) juce::jlimit (0, last, position)].naiveTable;
        written = (int) cycle.size() >= CQUOXWaveTable::kCycleLength
                  && QUOXWaveTableViewEdits::writeSingleCycleFile (target, cycle.data(), CQUOXWaveTable::kCycleLength);
    }
    if (written)
        reportExport (true, "Files exported", "Wavetable saved.");
    else
        reportExport (false, "Failed", "Could not write " + target.getFullPathName());
    refreshEditor();
    return written;
}

// The range is first cut to the table. For target "bass.wav" and positions 2..4 the files are
// bass3.wav, bass4.wav and bass5.wav. A failed file is counted and the loop goes on; an empty
// range writes nothing and reports 0 files created.
int QUOXPositionViewport::exportPositions (const CQUOXWaveTable& table, int first, int last, const juce::File& target)
{
    const int lastPosition = QUOXWaveTableViewEdits::lastPosition (table);
    first = juce::jmax (0, first);
    last = juce::jmin (last, lastPosition);
    int written = 0, failed = 0;
    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension(), extension = target.getFileExtension();
    for (int p = first; p <= last; ++p)
    {
        const auto& cycle = table.positions[(size_t) p].naiveTable;
        const auto file = folder.getChildFile (stem + juce::String (p + 1) + extension);
        if ((int) cycle.size() >= CQUOXWaveTable::kCycleLength && QUOXWaveTableViewEdits::writeSingleCycleFile (file, cycle.data(), CQUOXWaveTable::kCycleLength))
            ++written;
        else
            ++failed;
    }
    if (failed == 0)
        reportExport (true, "Files exported", juce::String (written) + " files created.");
    else
        reportExport (false, "Failed", juce::String (written) + " files created, " + juce::String (failed) + " could not be written.");
    refreshEditor();
    return written;
}

// The ids are the contract with handlePositionMenuResult and runPositionCommand, so a changed or
// new id has to be matched there. The keys in the item texts are only text here; this class
// handles no key presses.
juce::PopupMenu QUOXPositionViewport::buildPositionMenu() const
{
    juce::PopupMenu menu, copies, thinOut, files, normalize;
    if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
        menu.setLookAndFeel (&processor->getCurrentLookAndFeel());
    menu.addSectionHeader ("Select");
    menu.addItem (1, "Select all (Ctrl + a)");
    menu.addItem (2, "Unselect all");
    menu.addSeparator();
    menu.addSectionHeader ("Insert & delete");
    menu.addItem (3, "Insert empty wavetable cycle (INS)");
    menu.addItem (4, "Delete selected wavetable cycles (DEL)");
    menu.addSeparator();
    menu.addSectionHeader ("Copy & replace");
    copies.addItem (8, "Copy (Ctrl + c)");
    copies.addItem (9, "Cut (Ctrl + x)");
    copies.addItem (10, "Replace with copied / cutted wavetable cycles (Ctrl + v)");
    copies.addItem (11, "Insert copied / cutted wavetable cycles (Ctrl + insert)");
    copies.addItem (12, "Delete all but selection");
    copies.addItem (22, "Duplicate (Ctrl + d)");
    menu.addSubMenu ("Copy and replace selected wavetable cycles", copies);
    menu.addSeparator();
    menu.addSectionHeader ("Thin-out & interpolate");
    thinOut.addItem (23, "Thin-out selected cycles (every 2nd) (Ctrl + t)");
    thinOut.addItem (24, "Stretch and interpolate selected cycles (Ctrl + s)");
    thinOut.addItem (25, "Reverse order of selected cycles (Ctrl + r)");
    menu.addSubMenu ("Thin-out, interpolate and reverse", thinOut);
    menu.addSeparator();
    menu.addSectionHeader ("Export & import");
    files.addItem (36, "Export single cycle waveform as .wav");
    files.addItem (37, "Export selected wavetable positions as single cycle .wav");
    files.addItem (38, "Import and resample wav / aiff files as single cycles at position");
    menu.addSubMenu ("Export and import wavetables & samples", files);
    menu.addSeparator();
    menu.addSectionHeader ("Normalize");
    normalize.addItem (40, "Normalize to global gain maximum (Ctrl + n)");
    normalize.addItem (41, "Normalize inidividually");
    menu.addSubMenu ("Normalize selected cycles", normalize);
    return menu;
}

void QUOXPositionViewport::showPositionMenu (int cell)
{
    auto* bank = getBank();
    if (bank == nullptr)
        return;
    // Holds the table that was shown at the click, so a single export still writes that one if the
    // bank has moved on to another while the menu was open.
    const auto kept = bank->getCurrentWaveTable();
    // The menu returns at once and answers later, when the strip may be gone; the SafePointer is
    // then null and the choice is dropped.
    juce::Component::SafePointer<QUOXPositionViewport> safeThis (this);
    buildPositionMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [safeThis, kept, cell] (int id) {
        if (auto* strip = safeThis.getComponent())
            strip->handlePositionMenuResult (id, kept, cell);
    });
}

void QUOXPositionViewport::runPositionCommand (int id)
{
    auto* bank = getBank();
    if (bank == nullptr || controller == nullptr)
        return;
    juce::Component::SafePointer<QUOXPositionViewport> safeThis (this);
    QUOXWaveTableViewEdits::runUnderEditLock (*this, [safeThis, id] {
        // Strip, bank and controller are looked up again inside the lambda instead of relying on
        // the checks made before the lock was requested.
        auto* strip = safeThis.getComponent();
        auto* b = strip != nullptr ? strip->getBank() : nullptr;
        if (b == nullptr || strip->controller == nullptr)
            return;
        auto& c = *strip->controller;
        // A selection left from a longer table (or a table without positions) is brought inside
        // the table first, so no command reads or writes a position that is not there.
        QUOXWaveTableViewEdits::clampSelection (*b);
        switch (id)
        {
            case 3: c.insertEmptyPosition(); break;
            case 4: c.deletePositions (false); break;
            // Copying changes neither table nor selection, so it leaves without the clamp and
            // refresh at the end.
            case 8: c.copyPositions(); return;
            case 9:
                c.stopSingleCycleRecording();
                // Copy has to come before delete, which would otherwise remove the cycles that
                // belong in the copy buffer.
                c.copyPositions();
                c.deletePositions (false);
                break;
            case 10: c.pastePositions(); break;
            case 11: c.insertCopiedPositions (false, false); break;
            case 12:
            {
                // Only when the selection was copied: an empty or reversed selection copies
                // nothing, and the older copy buffer must not replace the whole table.
                const auto before = c.getCopyBuffer();
                c.copyPositions();
                if (c.getCopyBuffer() != before)
                    c.insertCopiedPositions (true, true);
                break;
            }
            case 22: c.duplicatePositions(); break;
            case 23: c.deletePositions (true); break;
            case 24: c.interpolatePositions(); break;
            case 25: c.reversePositions(); break;
            default: return;
        }
        // Commands that fill an empty table leave its "none selected" behind: the first position then.
        QUOXWaveTableViewEdits::clampSelection (*b);
        strip->refreshEditor();
    });
}

void QUOXPositionViewport::handlePositionMenuResult (int id, const std::shared_ptr<CQUOXWaveTable>& kept, int cell)
{
    // Id 0 is what JUCE reports when the menu is closed without a choice.
    if (id == 0 || controller == nullptr)
        return;
    auto* stripBank = getBank();
    if (stripBank == nullptr)
        return;
    juce::Component::SafePointer<QUOXPositionViewport> safeThis (this);
    if (id == 1)
        selectAllPositions (controller);
    else if (id == 2)
        QUOXWaveTableViewEdits::setSelection (*stripBank, -1, false, 0, 0);
    else if (id == 3 || id == 4 || (id >= 8 && id <= 12) || (id >= 22 && id <= 25))
    {
        // Returns here because the command does its own refresh when it is finished.
        runPositionCommand (id);
        return;
    }
    else if (id == 40 || id == 41)
        controller->startEditorOperation (id == 40 ? 12 : 13, 0.0, 0, 0);
    else if (id == 36 || id == 37 || id == 38)
    {
        // processor is not null here, since getBank returned a bank.
        const auto folder = juce::File (processor->wavetableRootFolder);
        const bool save = id != 38;
        // Kept as a member because the chooser has to stay alive until its callback runs; a local
        // one would be destroyed when this method returns.
        fileChooser = std::make_unique<juce::FileChooser> (
            save ? "Please specify name and location of the WAV wavetable file you want to save ..."
                 : "Select wav / aiff files to import and resample as single cycles ...",
            folder, "*.wav", false);
        const int chooserFlags = save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting)
                               : (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems);
        fileChooser->launchAsync (chooserFlags, [safeThis, kept, cell, id] (const juce::FileChooser& chooser) {
            auto* s = safeThis.getComponent();
            if (s == nullptr)
                return;
            if (id == 38)
            {
                juce::StringArray paths;
                for (auto& f : chooser.getResults())
                    paths.add (f.getFullPathName());
                auto* b = s->getBank();
                const auto current = b != nullptr ? b->getCurrentWaveTable() : nullptr;
                // Imports at the position selected when the dialog closes, not at the clicked
                // cell; with none selected (-1), or no table, at 0.
                s->controller->importSingleCycleFiles (paths, current != nullptr ? juce::jmax (0, current->selectedWTPos.load()) : 0);
                s->refreshEditor();
                return;
            }
            const auto file = chooser.getResult();
            // An empty File means the dialog was cancelled.
            if (file == juce::File())
                return;
            if (id == 36 && kept != nullptr)
            {
                const int count = QUOXWaveTableViewEdits::lastPosition (*kept) + 1;
                // The add cell has no cycle of its own, so a menu opened there exports position 0.
                s->exportSingleCycle (*kept, cell >= count ? 0 : cell, file);
            }
            else if (id == 37 && file.getFileExtension().isNotEmpty())
            {
                auto* b = s->getBank();
                if (const auto current = b != nullptr ? b->getCurrentWaveTable() : nullptr)
                {
                    const bool multi = current->multiSelect.load();
                    const int first = multi ? current->multiSelectBegin.load() : current->selectedWTPos.load();
                    const int last = multi ? current->multiSelectEnd.load() : current->selectedWTPos.load();
                    s->exportPositions (*current, first, last, file);
                }
            }
        });
    }
    // Runs while a file dialog is still open; its callback refreshes again once files were written
    // or imported.
    refreshEditor();
}

/*
 * Draws the harmonics of the selected wavetable position as magnitude bars above phase bars and
 * turns mouse gestures, menu filters and typed values into spectrum edits. A press copies the
 * selected positions' spectra, each drag step changes those copies, and startWorker sends them to
 * a background job that writes them into an editable table and hands it to the bank. One job runs
 * per view at a time, with later lists waiting in order. A timer redraws the visible part into
 * binImage, which paint merely scales. Reads of a table's positions happen under its tableLock.
 */
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/wavetableeditor/QUOXSpectrumDisplayScale.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXManualFreqdomainValueEditor.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

#include <algorithm>
#include <cmath>

// Shared by all views of this class and used as a guard, not a tally: 0 is free and 1 means a
// worker is changing a table.
std::atomic<int> QUOXFreqDomainViewport::spectrumEditCounter { 0 };

namespace
{
// Highest bin drawn on by edits. Bin 0 has no column, and applyEditMode leaves it as it is.
constexpr int kTopBin = 1023;

// The selected positions of a table, clamped to what exists; empty for a reversed range.
juce::Range<int> selectedRange (const CQUOXWaveTable& table)
{
    const int last = QUOXWaveTableViewEdits::lastPosition (table);
    if (last < 0)
        return {};
    if (table.multiSelect.load())
    {
        const int begin = table.multiSelectBegin.load(), end = table.multiSelectEnd.load();
        if (end < begin)
            return {};
        // The stored end is inclusive while a juce::Range excludes its end, hence the 1. Begin 2
        // and end 5 give [2, 6), or [2, 4) when the last position is 3.
        return { juce::jlimit (0, last, begin), juce::jlimit (0, last, end) + 1 };
    }
    const int p = juce::jlimit (0, last, table.selectedWTPos.load());
    return { p, p + 1 };
}

// The bank's newest table: an edit handed in or fading in is what the next step builds on.
std::shared_ptr<CQUOXWaveTable> newestTable (CQUOXOscillatorBank& bank)
{
    // One lock spans the three lookups, so a table that moves from one stage to the next cannot
    // slip between them.
    const juce::ScopedLock lock (bank.bankLock);
    if (auto changed = bank.getChangedWaveTable())
        return changed;
    if (auto pending = bank.getPendingWaveTable())
        return pending;
    return bank.getCurrentWaveTable();
}
} // namespace

QUOXFreqDomainViewport::QUOXFreqDomainViewport()
{
    setOpaque (true);
    setName ("freqDomainViewport");
    binImage = juce::Image (juce::Image::ARGB, 400, 300, true);
    binImage.clear (binImage.getBounds(), juce::Colour (0xff1a1a1f));
    setBounds (0, 0, 1500, 100);
}

QUOXFreqDomainViewport::~QUOXFreqDomainViewport()
{
    setLookAndFeel (nullptr);
    stopTimer();
    // Finished jobs call back with this view, so its jobs are cancelled before it goes away.
    if (processor != nullptr)
        processor->workerService.cancelJobsOf (this, false);
}

double QUOXFreqDomainViewport::binDisplayValue (std::complex<float> bin)
{
    return QUOXSpectrumDisplayScale::binDisplayValue (bin);
}

// Maps the angle from -pi to pi onto 0 to 1: angle 0 reads 0.5 and pi / 2 reads 0.75. Values next
// to either end read 0, since both ends are the same angle.
double QUOXFreqDomainViewport::binPhaseValue (std::complex<float> bin)
{
    const double q = std::atan2 ((double) bin.imag(), (double) bin.real()) / (2.0 * M_PI) + 0.5;
    return q < 0.001 || q > 0.95 ? 0.0 : q;
}

void QUOXFreqDomainViewport::setBinMagnitude (std::complex<float>& bin, double displayValue)
{
    QUOXSpectrumDisplayScale::setBinDisplayValue (bin, displayValue);
}

// The inverse of binPhaseValue, keeping the magnitude: 0.75 gives 0.75 * 2 pi - pi = pi / 2. A bin
// of magnitude zero stays zero and cannot hold a phase.
void QUOXFreqDomainViewport::setBinPhase (std::complex<float>& bin, double phaseValue)
{
    const float angle = (float) (juce::jlimit (0.0, 1.0, phaseValue) * 2.0 * M_PI - M_PI);
    bin = std::polar (std::abs (bin), angle);
}

// Changes s in place for one step of a gesture: b is the bin under the mouse, dragStart the bin of
// the press and v the value from 0 to 1. Spectra with fewer than 1024 bins are left alone. Modes 4
// and 5 ignore v and phase and move whole bins instead.
void QUOXFreqDomainViewport::applyEditMode (Spectrum& s, const Spectrum* saved, int mode, bool phase, int b, int dragStart, double v)
{
    if ((int) s.size() <= kTopBin)
        return;
    // Checks the bin range in one place, so callers may pass bins outside 1 to 1023.
    const auto apply = [&s, phase] (int k, double x) {
        if (k >= 1 && k <= kTopBin)
            phase ? setBinPhase (s[(size_t) k], x) : setBinMagnitude (s[(size_t) k], x);
    };
    switch (mode)
    {
        case 1:
            // Every second bin gets a falling share of v. With b = 10 and v = 0.6, bins 10, 12 and
            // 14 get 0.6, 0.4 and 0.3. Bins whose share is 0.001 or less keep their value.
            for (int j = 0; b + j <= kTopBin; j += 2)
                if (const double x = 2.0 * v / ((double) (j / 2) + 2.0); x > 0.001)
                    apply (b + j, x);
            break;
        case 2:
            for (int i = 0; b + i <= kTopBin; i += 3)
                if (const double x = 2.0 * v / ((double) (i / 3) + (phase ? 21.0 : 2.0)); x > 0.001)
                    apply (b + i, x);
            break;
        case 3:
            // A pile around b, reaching nine bins to each side: with v = 1 the direct neighbours
            // get 0.667, the next ones 0.5 and the outermost 0.18. At l = 0 both calls set bin b
            // to the same value.
            for (int l = 0; l <= 9; ++l)
                if (const double x = 2.0 * v / ((double) l + 2.0); x > 0.05)
                {
                    if (b + l <= kTopBin)
                        apply (b + l, x);
                    if (b - l > 0)
                        apply (b - l, x);
                }
            break;
        case 4:
        case 5:
        {
            // Shift and stretch rebuild s from the spectrum saved at the press. Working on s
            // itself would add up the steps of a drag, and bins pushed off an end could not return
            // when the mouse goes back.
            if (saved == nullptr || (int) saved->size() <= kTopBin)
                return;
            const int d = b - dragStart;
            // A stretch by zero bins also takes this branch, which then copies the saved bins
            // unchanged.
            if (mode == 4 || d == 0)
            {
                // With d = 3 bin 10 takes saved bin 7 and bins 1 to 3 become empty; with d = -2 it
                // takes bin 12 and the top two become empty.
                for (int k = 1; k <= kTopBin; ++k)
                    s[(size_t) k] = (k - d >= 1 && k - d <= kTopBin) ? (*saved)[(size_t) (k - d)] : std::complex<float>();
                break;
            }
            // Stretching fills some targets and skips others, so the old contents must go first.
            for (int k = 1; k <= kTopBin; ++k)
                s[(size_t) k] = {};
            // In floating point: an integer 1 + d / 8 would stretch nothing for drags under 8 bins.
            const double f = d > 0 ? 1.0 + (double) d / 8.0 : 1.0 / (1.0 - (double) d / 8.0);
            for (int l = 1; l <= kTopBin; ++l)
            {
                // With f = 2, bin 5 moves to 10 and odd bins stay empty. With f = 0.5, bins 4 and
                // 5 both land on 2, where the later one wins, and bin 1 lands on 0 and is dropped.
                const int t = (int) (f * (double) l);
                if (t >= 1 && t <= kTopBin)
                    s[(size_t) t] = (*saved)[(size_t) l];
            }
            break;
        }
        default:
            apply (b, v);
            break;
    }
}

// Returns null until both processor and controller are set; the edited bank index is limited to 0
// to 3.
CQUOXOscillatorBank* QUOXFreqDomainViewport::getBank() const
{
    if (processor == nullptr || controller == nullptr)
        return nullptr;
    return &processor->getOscillatorBank (juce::jlimit (0, 3, controller->editedBank.load()));
}

juce::Colour QUOXFreqDomainViewport::colour (int id) const
{
    return QUOXWaveTableViewEdits::themeColour (processor, id);
}

juce::Viewport* QUOXFreqDomainViewport::getViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

// Works out how many screen pixels a component unit covers and, from that, the column sizes in
// screen pixels. Without a viewport that has a size, the former values stay, which avoids a
// division by zero.
void QUOXFreqDomainViewport::measure()
{
    auto* viewport = getViewport();
    if (viewport == nullptr || viewport->getWidth() <= 0 || viewport->getHeight() <= 0)
        return;
    const auto onScreen = QUOXWaveTableViewEdits::screenArea (*viewport);
    screenScaleX = (float) onScreen.getWidth() / (float) viewport->getWidth();
    screenScaleY = (float) onScreen.getHeight() / (float) viewport->getHeight();
    sizeFactor = processor != nullptr && processor->pluginDefaultWidth > 0 && processor->pluginWidth > 0
                     ? (float) processor->pluginWidth / (float) processor->pluginDefaultWidth : 1.0f;
    binWidth = sizeFactor * (float) zoomFactor * screenScaleX;
    // A column is its bar plus two scaled units for the frame: with scale 2, size factor 1 and
    // zoom 4 the bar is 8 wide and the pitch 12.
    binPitch = screenScaleX * 2.0f * sizeFactor + binWidth;
}

void QUOXFreqDomainViewport::setZoomFactor (int zoom)
{
    auto* viewport = getViewport();
    if (controller == nullptr || viewport == nullptr || viewport->getWidth() == 0)
        return;
    zoomFactor = juce::jmax (1, zoom);
    // The width set next depends on binPitch, which must already reflect the new zoom.
    measure();
    setSize ((int) ((float) (int) (binPitch * (float) maxBin + 50.0f) / screenScaleX), viewport->getMaximumVisibleHeight());
}

void QUOXFreqDomainViewport::resized()
{
    measure();
    needsRender = true;
}

void QUOXFreqDomainViewport::startViewTimer (int intervalMs)
{
    viewTimer.start (intervalMs);
}

void QUOXFreqDomainViewport::visibilityChanged()
{
    viewTimer.follow();
}

void QUOXFreqDomainViewport::timerCallback()
{
    if (! viewTimer.tickWanted())
        return;
    updateContent (false);
}

// Turns a component x into a bin from 1 to 1023. updateContent draws the first visible column
// flush with the view's left edge, so whole scrolled columns are added instead of the scroll
// offset. At scale 1 with pitch 6 and a scroll of 20, three columns are hidden; x = 33 gives 13 +
// 18 = 31, column 5, and thus bin 6.
int QUOXFreqDomainViewport::binAt (int x) const
{
    auto* viewport = getViewport();
    const int vx = viewport != nullptr ? viewport->getViewPositionX() : 0;
    const int c = (int) ((float) (int) ((float) (x - vx) + binPitch * (float) (int) ((float) vx / binPitch)) * screenScaleX / binPitch);
    return c < 0 ? 1 : (c < kTopBin ? c + 1 : kTopBin);
}

// Renders the visible bins of the bank's current table into binImage. Without force it does so
// only on screen and when something changed.
void QUOXFreqDomainViewport::updateContent (bool force)
{
    auto* viewport = getViewport();
    if ((! force && ! viewTimer.onScreen()) || getWidth() <= 1 || getHeight() <= 1 || processor == nullptr || controller == nullptr || viewport == nullptr)
        return;
    auto* bank = getBank();
    // The exchange is the last test, so a forced or already wanted render leaves the bank's flag
    // set and the next timer tick can draw once more.
    if (! force && ! needsRender && ! bank->freqViewChanged.exchange (false))
        return;
    needsRender = false;
    if (applyZoomOnRender)
    {
        // Cleared before the call so that the zoom is applied once. A resize inside it sets
        // needsRender again, which brings another render.
        applyZoomOnRender = false;
        setZoomFactor (zoomFactor);
    }
    const auto table = bank->getCurrentWaveTable();
    if (table == nullptr || QUOXWaveTableViewEdits::lastPosition (*table) < 0)
        return;

    const auto visible = viewport->getViewArea();
    // The image covers the visible area in screen pixels; rounding outwards keeps partly visible
    // pixels inside it.
    const int x0 = (int) std::floor (screenScaleX * (float) visible.getX()), x1 = (int) std::ceil (screenScaleX * (float) visible.getRight());
    const int y0 = (int) std::floor (screenScaleY * (float) visible.getY()), y1 = (int) std::ceil (screenScaleY * (float) visible.getBottom());
    binImage = juce::Image (juce::Image::ARGB, juce::jmax (1, x1 - x0), juce::jmax (1, y1 - y0), true);
    binImage.clear (binImage.getBounds(), colour (98));
    measure();
    const float H = (float) binImage.getHeight();
    magnitudeTop = 0.0f;
    // Magnitudes take the upper 64 percent and phases the rest: a height of 200 splits into 0 to
    // 128 and 128 to 200. The mouse handlers use these same bounds to tell the areas apart.
    magnitudeBottom = phaseTop = 0.64f * H;
    phaseBottom = H;

    // Hidden columns left of the view are skipped. With pitch 12 and pixels 120 to 600, Q is 10
    // and R is 50, so bins 11 to 50 are drawn.
    const int Q = (int) ((float) x0 / binPitch), R = juce::jmin (maxBin, (int) ((float) x1 / binPitch));
    const float t = sizeFactor;
    juce::Graphics g (binImage);
    // Held through the whole loop because spectrum refers into the table rather than to a copy.
    const juce::ScopedLock tableLock (table->tableLock);
    const int last = QUOXWaveTableViewEdits::lastPosition (*table);
    const int shown = juce::jlimit (0, last, table->selectedWTPos.load());
    const auto& spectrum = table->positions[(size_t) shown].spectrum;
    for (int s = 0; s < R - Q; ++s)
    {
        const int b = Q + s + 1;
        const float cx = (float) s * binPitch;
        g.setColour (colour (b == hoverBin ? 100 : 99));
        g.drawRect (juce::Rectangle<float> (cx, magnitudeTop, binPitch, magnitudeBottom - magnitudeTop), t);
        g.drawRect (juce::Rectangle<float> (cx, phaseTop, binPitch, phaseBottom - phaseTop), t);
        // Bins 1, 2, 4, 8 and so on lie an octave apart. Their background is filled before the
        // bars so that the bars stay on top.
        if (juce::isPowerOfTwo (b))
        {
            g.setColour (colour (101));
            g.fillRect (juce::Rectangle<float> (cx + sizeFactor, magnitudeTop, binWidth, magnitudeBottom - magnitudeTop));
            g.fillRect (juce::Rectangle<float> (cx + sizeFactor, phaseTop, binWidth, phaseBottom - phaseTop));
        }
        if (b >= (int) spectrum.size())
            continue;
        // Bars grow upwards from the bottom of their area: a display value of 0.5 over 128 pixels
        // gives a bar of 64.
        const float h = magnitudeBottom * (float) binDisplayValue (spectrum[(size_t) b]);
        g.setColour (colour (102));
        g.fillRect (juce::Rectangle<float> (cx + sizeFactor, magnitudeBottom - h, binWidth, h));
        // An empty bin has angle 0, which reads as phase 0.5, so without this test silent bins
        // would show half-high phase bars.
        if (h > 0.01f)
        {
            const float q = (float) binPhaseValue (spectrum[(size_t) b]);
            g.setColour (colour (103));
            g.fillRect (juce::Rectangle<float> (cx + sizeFactor, phaseBottom - 0.36f * phaseBottom * q, binWidth, 0.36f * phaseBottom * q));
        }
    }
    ++renderCount;
    repaint();
}

// Stretches the image, which is in screen pixels, onto the visible area in component units and
// moves it along with the scroll position.
void QUOXFreqDomainViewport::paint (juce::Graphics& g)
{
    auto* viewport = getViewport();
    if (! binImage.isValid() || viewport == nullptr)
    {
        g.fillAll (colour (98));
        return;
    }
    const auto visible = viewport->getViewArea();
    g.drawImageTransformed (binImage, juce::AffineTransform::scale ((float) visible.getWidth() / (float) binImage.getWidth(),
                                                                    (float) visible.getHeight() / (float) binImage.getHeight())
                                          .translated ((float) visible.getX(), 0.0f));
}

void QUOXFreqDomainViewport::mouseMove (const juce::MouseEvent& e)
{
    // The highlight is only noted here; the next timer tick redraws it, so quick mouse moves do
    // not each cost a render.
    hoverBin = binAt (juce::roundToInt (e.position.x));
    needsRender = true;
}

void QUOXFreqDomainViewport::mouseExit (const juce::MouseEvent&)
{
    hoverBin = -1;
    needsRender = true;
}

// Starts a gesture: it fixes the bank and copies the spectra that later drag steps build on, then
// opens the menu or makes the first edit.
void QUOXFreqDomainViewport::mouseDown (const juce::MouseEvent& e)
{
    pressBank = getBank();
    if (pressBank == nullptr)
        return;
    takeWorkingSpectra (*pressBank);
    dragStartBin = binAt (juce::roundToInt (e.mouseDownPosition.x));
    const int mode = processor->wtEditorBinEditMode;
    if (mode == 4 || mode == 5)
    {
        // Must follow takeWorkingSpectra, since these copies are the untouched start that shift
        // and stretch return to at each step.
        savedSpectra.clear();
        for (auto& entry : workingSpectra)
            savedSpectra.emplace_back (entry.position, entry.spectrum);
    }
    if (e.mods.isPopupMenu())
    {
        showBinMenu (dragStartBin, juce::roundToInt (e.mouseDownPosition.y));
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;
    const int y = juce::roundToInt (e.mouseDownPosition.y);
    // The area bounds are in image pixels while the mouse comes in component units, so they are
    // divided by the screen scale.
    const float mb = magnitudeBottom / screenScaleY, pt = phaseTop / screenScaleY, pb = phaseBottom / screenScaleY;
    if ((float) y < mb)
    {
        // The top of the area is 1 and its bottom 0. With mb = 128, y = 32 gives 0.75, and y = 120
        // gives 0.0625, which snaps to 0 so that a bin can easily be cleared.
        double v = (mb - (float) y) / mb;
        editMagnitude (dragStartBin, v < 0.08 ? 0.0 : v);
    }
    else if ((float) y > pt)
    {
        // Measured from the bottom of the phase area: with pb = 200 it is 72 high, so y = 164
        // gives 0.5. The top end snaps to 1.
        double v = (pb - (float) y) / (0.36f * pb);
        v = v > 0.99 ? 1.0 : v;
        editPhase (dragStartBin, v < 0.08 ? 0.0 : v);
    }
}

void QUOXFreqDomainViewport::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || pressBank == nullptr)
        return;
    const int downY = juce::roundToInt (e.mouseDownPosition.y);
    // A drag may leave the component; limiting x and y to its size keeps the edit at the nearest
    // edge.
    const int x = juce::jlimit (0, getWidth(), juce::roundToInt (e.mouseDownPosition.x) + e.getDistanceFromDragStartX());
    const int y = juce::jlimit (0, getHeight(), downY + e.getDistanceFromDragStartY());
    const int b = binAt (x);
    const float mb = magnitudeBottom / screenScaleY, pt = phaseTop / screenScaleY, pb = phaseBottom / screenScaleY;
    // The press and the current point must lie in the same area, so a drag begun on magnitudes
    // does not change phases when it crosses the border.
    if ((float) y < mb && (float) downY < mb)
    {
        const double v = (mb - (float) y) / mb;
        editMagnitude (b, v < 0.08 ? 0.0 : v);
    }
    else if ((float) y > pt && (float) downY > pt)
    {
        double v = (pb - (float) y) / (0.36f * pb);
        v = v > 0.99 ? 1.0 : v;
        editPhase (b, v < 0.08 ? 0.0 : v);
    }
}

void QUOXFreqDomainViewport::editMagnitude (int bin, double value)
{
    edit (bin, value, false);
}

void QUOXFreqDomainViewport::editPhase (int bin, double value)
{
    edit (bin, value, true);
}

// Copies the selected positions' spectra from the bank's newest table and brings them up to date
// with edits not yet handed in. The list is empty without a table or selection.
QUOXFreqDomainViewport::EditList QUOXFreqDomainViewport::spectraToEdit (CQUOXOscillatorBank& bank) const
{
    EditList list;
    if (const auto table = newestTable (bank))
    {
        const juce::ScopedLock lock (table->tableLock);
        const auto range = selectedRange (*table);
        for (int p = range.getStart(); p < range.getEnd(); ++p)
            list.push_back ({ p, table->positions[(size_t) p].spectrum });
    }
    overlayEditsInFlight (bank, list);
    return list;
}

void QUOXFreqDomainViewport::overlayEditsInFlight (const CQUOXOscillatorBank& bank, EditList& list) const
{
    // The edits still on their way to the bank, oldest first, so the newest spectrum of a
    // position wins: an edit that starts from the bank's table alone would undo them.
    const auto overlay = [&list] (const EditList& sent) {
        for (auto& entry : list)
            for (const auto& s : sent)
                if (s.position == entry.position)
                    entry.spectrum = s.spectrum;
    };
    // The running list is laid over first and the waiting ones after it, in queue order; the other
    // way round an older spectrum would win.
    if (workerRunning && runningEdit != nullptr && runningBank == &bank)
        overlay (*runningEdit);
    for (const auto& waiting : waitingEdits)
        if (waiting.bank == &bank)
            overlay (waiting.list);
}

void QUOXFreqDomainViewport::takeWorkingSpectra (CQUOXOscillatorBank& bank)
{
    workingSpectra = spectraToEdit (bank);
}

void QUOXFreqDomainViewport::edit (int bin, double value, bool phase)
{
    auto* bank = pressBank != nullptr ? pressBank : getBank();
    if (bank == nullptr || processor == nullptr)
        return;
    // Covers an edit without spectra from a press, for example after a menu filter or typed values
    // cleared them.
    if (pressBank != bank || workingSpectra.empty())
        takeWorkingSpectra (*bank);
    pressBank = bank;
    // Every step of a drag changes the spectra the press took and the steps before it changed, so
    // each list sent holds them all and a step that waits may be replaced by the next one.
    for (auto& entry : workingSpectra)
    {
        const Spectrum* saved = nullptr;
        for (const auto& s : savedSpectra)
            if (s.first == entry.position)
                saved = &s.second;
        // saved stays null when no shift or stretch drag has stored this position, and
        // applyEditMode then leaves the spectrum alone in those modes.
        applyEditMode (entry.spectrum, saved, processor->wtEditorBinEditMode, phase, bin, dragStartBin, value);
    }
    if (workingSpectra.empty())
        return;
    // Passes a copy, because the next drag step goes on changing workingSpectra.
    startWorker (workingSpectra);
}

void QUOXFreqDomainViewport::startWorker (EditList list)
{
    startWorker (pressBank, std::move (list));
}

// Starts a job for the list, or queues it while one is running. The running job's completion
// starts the next, so edits reach the banks in the order they were made.
void QUOXFreqDomainViewport::startWorker (CQUOXOscillatorBank* bank, EditList list)
{
    if (bank == nullptr || processor == nullptr)
        return;
    if (workerRunning)
    {
        // Each list holds whole spectra that already carry the edits before it (see
        // overlayEditsInFlight), so a newer list for the same bank takes the place of the waiting
        // one's positions; positions only the waiting one holds stay in it.
        if (! waitingEdits.empty() && waitingEdits.back().bank == bank)
        {
            auto& waiting = waitingEdits.back().list;
            for (auto& entry : list)
            {
                auto same = std::find_if (waiting.begin(), waiting.end(), [&entry] (const SpectrumEdit& w) { return w.position == entry.position; });
                if (same != waiting.end())
                    same->spectrum = std::move (entry.spectrum);
                else
                    waiting.push_back (std::move (entry));
            }
        }
        else
            waitingEdits.push_back ({ bank, std::move (list) });
        return;
    }
    workerRunning = true;
    // Both modes are read when the job starts, so a list that waited uses the settings of that
    // moment, not those of its mouse step.
    const bool clip = processor->wtEditorBinMode == 0;
    const int frequencyMode = processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    // The worker and overlayEditsInFlight read the same list, possibly at once. It is const, so
    // neither needs a lock, and sharing keeps it alive for both.
    auto shared = std::make_shared<const EditList> (std::move (list));
    runningEdit = shared;
    runningBank = bank;
    processor->workerService.run<bool, QUOXFreqDomainViewport> (
        this,
        [shared, clip, bank, frequencyMode] (QUOXWorkerService::Job& job) {
            // A worker of another view may hold the guard for a moment: wait for it within reason.
            for (int attempt = 0; attempt < 500 && ! job.shouldExit(); ++attempt)
            {
                if (recomputeFromSpectra (*shared, clip, *bank, frequencyMode))
                    return true;
                // 500 attempts with 2 ms between them wait for about a second, after which the job
                // returns false without having applied the list.
                juce::Thread::sleep (2);
            }
            return false;
        },
        [] (QUOXFreqDomainViewport& view, QUOXWorkerService::JobResult<bool>&) {
            // The running state is reset before the next list starts; otherwise startWorker would
            // find a job running and queue the list again.
            view.workerRunning = false;
            view.runningEdit.reset();
            view.runningBank = nullptr;
            view.needsRender = true;
            if (view.controller != nullptr)
                view.controller->viewsDirty = true;
            if (! view.waitingEdits.empty())
            {
                // The entry is moved out and removed first, so the queue no longer holds it once
                // it becomes the running edit.
                auto next = std::move (view.waitingEdits.front());
                view.waitingEdits.pop_front();
                view.startWorker (next.bank, std::move (next.list));
            }
        });
}

// Runs on the worker and writes the list into a table taken from the bank. It returns false only
// when the guard is busy, in which case nothing was touched and the caller may try again.
bool QUOXFreqDomainViewport::recomputeFromSpectra (const EditList& list, bool clip, CQUOXOscillatorBank& bank, int frequencyMode)
{
    int expected = 0;
    // From 0 to 1 or not at all: a busy guard is left as it is and comes down with its owner.
    if (! spectrumEditCounter.compare_exchange_strong (expected, 1))
        return false;
    auto table = bank.takeWaveTableForEditing (false, false);
    if (table != nullptr)
    {
        const juce::ScopedLock lock (table->tableLock);
        const int last = QUOXWaveTableViewEdits::lastPosition (*table);
        for (const auto& entry : list)
            if (entry.position >= 0 && entry.position <= last && (int) entry.spectrum.size() >= CQUOXWaveTable::kSpectrumLength)
            {
                // The call gets a copy of its own, which keeps the shared list unchanged for its
                // other readers.
                auto spectrum = entry.spectrum;
                table->setPositionFromSpectrum (entry.position, spectrum, true, clip, frequencyMode);
            }
    }
    bank.handInEditedWaveTable (table);
    // The guard is released after the table is handed in, so the next worker using it starts from
    // a bank that has this edit. A return added above would have to release it too.
    spectrumEditCounter.store (0);
    return true;
}

// Collects what the menu shows about one bin. The bank index and mouse height are kept because the
// answer arrives later; hasPosition stays false when there is no bin to read.
QUOXFreqDomainViewport::BinMenuInfo QUOXFreqDomainViewport::binMenuInfo (int bin, int mouseY) const
{
    BinMenuInfo info;
    info.bin = juce::jlimit (1, kTopBin, bin);
    info.mouseY = mouseY;
    info.bank = controller != nullptr ? juce::jlimit (0, 3, controller->editedBank.load()) : 0;
    auto* bank = getBank();
    const auto table = bank != nullptr ? newestTable (*bank) : nullptr;
    if (table == nullptr)
        return info;
    const juce::ScopedLock lock (table->tableLock);
    const int last = QUOXWaveTableViewEdits::lastPosition (*table);
    if (last < 0)
        return info;
    // A selection beyond the table reads position 0.
    const int selected = table->selectedWTPos.load();
    const auto& spectrum = table->positions[(size_t) (selected >= 0 && selected <= last ? selected : 0)].spectrum;
    if ((int) spectrum.size() <= info.bin)
        return info;
    info.hasPosition = true;
    info.displayValue = binDisplayValue (spectrum[(size_t) info.bin]);
    info.phaseValue = binPhaseValue (spectrum[(size_t) info.bin]);
    return info;
}

juce::PopupMenu QUOXFreqDomainViewport::buildBinMenu (const BinMenuInfo& info) const
{
    const int clipMode = processor != nullptr ? processor->wtEditorBinMode : 0;
    const int editMode = processor != nullptr ? processor->wtEditorBinEditMode : 0;
    juce::PopupMenu menu, clip, modes, filters;
    if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
        menu.setLookAndFeel (&processor->getCurrentLookAndFeel());
    menu.addSectionHeader ("Bin (harmonics) data");
    menu.addItem (1, "Bin number: " + juce::String (info.bin), false);
    menu.addItem (2, "Cur. magnitude value: " + juce::String (info.displayValue), false);
    menu.addItem (3, "Cur. phase value: " + juce::String (info.phaseValue), false);
    menu.addItem (4, "Type in values");
    menu.addSeparator();
    menu.addSectionHeader ("Clip mode");
    clip.addItem (11, "Clip", true, clipMode == 0);
    clip.addItem (12, "Normalize", true, clipMode == 1);
    menu.addSubMenu ("Clip mode types", clip);
    menu.addSeparator();
    menu.addSectionHeader ("Edit mode");
    const char* modeNames[] = { "Single bin", "Every 2nd", "Every third", "Pile", "Drag & Shift", "Drag & Stretch" };
    // The order of the names is the edit mode number used by applyEditMode, and
    // handleBinMenuResult takes 14 off the id to get it back: "Pile" is 17 and so mode 3.
    for (int m = 0; m < 6; ++m)
        modes.addItem (14 + m, modeNames[m], true, editMode == m);
    menu.addSubMenu ("Edit mode types", modes);
    menu.addSeparator();
    menu.addSectionHeader ("Filter");
    filters.addItem (20, "Clear on left (high pass filter)");
    filters.addItem (21, "Clear on right (low pass filter)");
    menu.addSubMenu ("Filter types", filters);
    return menu;
}

void QUOXFreqDomainViewport::showBinMenu (int bin, int mouseY)
{
    const auto info = binMenuInfo (bin, mouseY);
    // The menu answers asynchronously and the view may be gone by then; the safe pointer turns
    // null in that case.
    juce::Component::SafePointer<QUOXFreqDomainViewport> safeThis (this);
    buildBinMenu (info).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [safeThis, info] (int id) {
        if (auto* view = safeThis.getComponent())
            view->handleBinMenuResult (id, info);
    });
}

// Clears the bins on one side of the given bin, which itself stays: bin 5 clears 0 to 4 on the
// left or 6 to 1023 on the right. In the magnitude area audible bins become zero; in the phase
// area magnitudes stay.
void QUOXFreqDomainViewport::clearBins (Spectrum& spectrum, int bin, bool left, bool magnitudeArea)
{
    if ((int) spectrum.size() <= kTopBin)
        return;
    const int from = left ? 0 : bin + 1, to = left ? bin - 1 : kTopBin;
    for (int k = juce::jmax (0, from); k <= juce::jmin (kTopBin, to); ++k)
    {
        auto& b = spectrum[(size_t) k];
        if (magnitudeArea && binDisplayValue (b) != 0.0)
            b = {};
        else
            b = std::polar (std::abs (b), (float) M_PI);
    }
}

void QUOXFreqDomainViewport::handleBinMenuResult (int id, const BinMenuInfo& info)
{
    // The menu returns 0 when it is dismissed without a choice.
    if (processor == nullptr || controller == nullptr || id == 0)
        return;
    if (id == 4)
    {
        if (info.hasPosition)
            showValueDialog (info);
        return;
    }
    if (id == 11 || id == 12 || (id >= 14 && id <= 19))
    {
        // Undoes the offsets of buildBinMenu: 11 and 12 become clip modes 0 and 1, and 14 to 19
        // become edit modes 0 to 5.
        if (id <= 12)
            processor->wtEditorBinMode = id - 11;
        else
            processor->wtEditorBinEditMode = id - 14;
        updateContent (true);
        processor->writeSettingsToFileAsync();
        controller->viewsDirty = true;
        return;
    }
    if (id != 20 && id != 21)
        return;
    const float mb = magnitudeBottom / screenScaleY, pt = phaseTop / screenScaleY;
    // The height of the original click decides whether the filter works on magnitudes or phases; a
    // click exactly on the border does neither.
    const bool magnitudeArea = (float) info.mouseY < mb, phaseArea = (float) info.mouseY > pt;
    if (! magnitudeArea && ! phaseArea)
        return;
    // The bank of the click, also when another bank is edited by the time the menu returns.
    pressBank = &processor->getOscillatorBank (info.bank);
    auto list = spectraToEdit (*pressBank);
    for (auto& entry : list)
        clearBins (entry.spectrum, info.bin, id == 20, magnitudeArea);
    // The next press takes the spectra afresh, with this edit in them.
    workingSpectra.clear();
    if (! list.empty())
        startWorker (std::move (list));
}

void QUOXFreqDomainViewport::showValueDialog (const BinMenuInfo& info)
{
    auto dialog = std::make_unique<QUOXManualFreqdomainValueEditor> (processor, controller, this, info.bin, info.displayValue, info.phaseValue);
    // The clicked column, reaching from half a view height above the view down its height.
    const float columnWidth = binPitch / screenScaleX;
    auto* viewport = getViewport();
    const float vx = viewport != nullptr ? (float) viewport->getViewPositionX() : 0.0f;
    const float firstColumn = binPitch * (float) (int) (vx * screenScaleX / binPitch) / screenScaleX;
    const juce::Rectangle<int> column (juce::roundToInt (firstColumn + (float) (info.bin - 1) * columnWidth), -getHeight() / 2,
                                       juce::jmax (1, juce::roundToInt (columnWidth)), getHeight());
    // When a handler is set it takes over the dialog, and no call-out box is opened.
    if (onShowValueDialog)
    {
        onShowValueDialog (std::move (dialog), column);
        return;
    }
    auto* frame = QUOXControlServices::mainFrameOf (this);
    if (frame == nullptr)
        frame = getTopLevelComponent();
    // The call-out box takes ownership of the dialog and needs the column in the coordinates of
    // the frame that holds it.
    juce::CallOutBox::launchAsynchronously (std::move (dialog), frame->getLocalArea (this, column), frame);
}

// Applies typed values to one bin of one position, even when several positions are selected; a
// selection beyond the table falls back to position 0, as in binMenuInfo.
void QUOXFreqDomainViewport::applyTypedValues (int bin, double magnitude, double phase)
{
    if (processor == nullptr || bin < 1 || bin > kTopBin)
        return;
    auto* bank = getBank();
    const auto table = bank != nullptr ? newestTable (*bank) : nullptr;
    if (table == nullptr)
        return;
    EditList list;
    {
        const juce::ScopedLock lock (table->tableLock);
        const int last = QUOXWaveTableViewEdits::lastPosition (*table);
        if (last < 0)
            return;
        const int selected = table->selectedWTPos.load();
        const int position = selected >= 0 && selected <= last ? selected : 0;
        list.push_back ({ position, table->positions[(size_t) position].spectrum });
    }
    // Lists still on their way are laid over here too, since sending the bare table spectrum would
    // undo them.
    overlayEditsInFlight (*bank, list);
    auto& spectrum = list.back().spectrum;
    if ((int) spectrum.size() <= bin)
        return;
    // The magnitude goes first: setBinPhase keeps the magnitude it finds, so on an empty bin a
    // phase set earlier would be lost.
    setBinMagnitude (spectrum[(size_t) bin], juce::jlimit (0.0, 1.0, magnitude));
    setBinPhase (spectrum[(size_t) bin], juce::jlimit (0.0, 1.0, phase));
    pressBank = bank;
    // The spectra of the last press lack this edit and would overwrite it, so the next edit has to
    // take new ones.
    workingSpectra.clear();
    startWorker (std::move (list));
}

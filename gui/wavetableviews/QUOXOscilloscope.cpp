/*
 * Draws a bank's waveform, flat or as a stack of all positions, and in the wavetable editor also
 * lets the mouse select and draw samples. The view timer calls updateContent(), which picks table,
 * position and phase and calls render() only when something changed. render() paints into
 * contentImage, drawOverlay() copies that to frameImage and adds border and selection, and paint()
 * scales the finished frame to the component. Which bank is shown depends on the parent's
 * component ID. Edits go through editTable or the controller, then flag the views for a redraw.
 */
#include "gui/wavetableviews/QUOXOscilloscope.h"

#include "engine/modulation/CQUOXSettings.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXMSEGCycle.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// Both lists are indexed by bank number, 0 to 3: the first is matched against the parent's
// component ID, the second ends the bank's parameter names. Their order must stay the same.
const char* const kBankIDs[] = { "OscA", "OscB", "OscC", "OscD" };
const char* const kSuffixes[] = { "_OscA", "_OscB", "_OscC", "_OscD" };

// Darkens the colour channels and keeps the alpha. The factor must lie within 0 to 1, or a channel
// could leave the byte range; 200 at 0.625 becomes 125.
juce::Colour scaled (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) (int) (c.getRed() * factor), (juce::uint8) (int) (c.getGreen() * factor),
                         (juce::uint8) (int) (c.getBlue() * factor), c.getAlpha());
}

// A sample position on the grid of `step` samples; unchanged without a grid (step 0).
int snapToStep (int x, int step)
{
    // Rounds to the nearest grid line for x from 0 up: with step 256, 300 goes to 256 and 400 to
    // 512. Near the end, 2047 goes to 2048, one past the last sample, so callers have to limit the
    // result.
    return step > 0 ? step * (int) ((float) x / (float) step + 0.5f) : x;
}

int wrapIndex (int k)
{
    // The remainder keeps the sign of k in C++, so -1 stays -1 and needs one cycle length added to
    // become the last index.
    k %= CQUOXWaveTable::kCycleLength;
    return k < 0 ? k + CQUOXWaveTable::kCycleLength : k;
}
} // namespace

float QUOXOscilloscope::cachedValue (CachedParameter which, int bank)
{
    // Without a processor or a valid bank the value is 0. The parameter pointers are looked up
    // once per processor and bank and then only read, which spares the timer six lookups by name
    // on each tick.
    if (processor == nullptr || bank < 0 || bank >= (int) std::size (kSuffixes))
        return 0.0f;
    if (cachedFor != processor || cachedBank != bank)
    {
        // The order must match CachedParameter, because its values index the array filled from
        // this list.
        static const char* const stems[numCachedParameters] = { "m_fOscPhase", "m_fOscWTPos", "m_uWTFX", "m_fWTFXVal", "m_iNumOscs", "m_bOscOnOff" };
        for (size_t i = 0; i < cachedValues.size(); ++i)
            cachedValues[i] = processor->parameterState.getRawParameterValue (juce::String (stems[i]) + kSuffixes[bank]);
        cachedFor = processor;
        cachedBank = bank;
    }
    auto* value = cachedValues[(size_t) which];
    // A parameter the processor does not have reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

QUOXOscilloscope::QUOXOscilloscope()
{
    // Opaque means that paint() has to cover the whole component, which is why it falls back to a
    // plain fill when no image exists.
    setOpaque (true);
    setComponentID ("audioOscilloscope");
    resized();
}

QUOXOscilloscope::~QUOXOscilloscope()
{
    // The look and feel is let go and the timer stopped before the members are destroyed, so no
    // tick meets a half-destroyed display.
    setLookAndFeel (nullptr);
    stopTimer();
}

juce::Colour QUOXOscilloscope::colour (int id) const
{
    return QUOXWaveTableViewEdits::themeColour (processor, id);
}

int QUOXOscilloscope::getBankNumber() const
{
    // The result is -1 without a parent or with an unknown ID, and callers must check for it.
    // Under "WTEditorView" the answer follows the controller's edited bank, so it can change while
    // the component lives.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return -1;
    const auto id = parent->getComponentID();
    for (int b = 0; b < 4; ++b)
        if (id == kBankIDs[b])
            return b;
    if (id == "WTEditorView")
        return controller != nullptr ? juce::jlimit (0, 3, controller->editedBank.load()) : 0;
    return -1;
}

CQUOXOscillatorBank* QUOXOscilloscope::getBank() const
{
    const int bank = getBankNumber();
    return processor != nullptr && bank >= 0 ? &processor->getOscillatorBank (bank) : nullptr;
}

juce::Rectangle<int> QUOXOscilloscope::getScreenSize() const
{
    return QUOXWaveTableViewEdits::screenArea (*this);
}

float QUOXOscilloscope::getRenderScale() const
{
    // Device pixels per component unit. It relies on screenScaleX, so that has to be updated from
    // the current screen size before this is used to size an image.
    return screenScaleX * juce::Desktop::getInstance().getGlobalScaleFactor();
}

void QUOXOscilloscope::startDisplayTimer (int intervalMs)
{
    viewTimer.start (intervalMs);
}

void QUOXOscilloscope::visibilityChanged()
{
    viewTimer.follow();
}

void QUOXOscilloscope::timerCallback()
{
    if (! viewTimer.tickWanted())
        return;
    // A time of 0 means no delayed render is waiting. Once the time has passed, renderPending
    // makes updateContent() draw even though no value changed.
    if (renderAfterResizeAt != 0 && juce::Time::getMillisecondCounter() >= renderAfterResizeAt)
    {
        renderAfterResizeAt = 0;
        renderPending = true;
    }
    updateContent (false);
}

void QUOXOscilloscope::updateContent (bool force)
{
    // force skips the on-screen test only. Without a size or a processor, before initialisation is
    // complete or while the engine is suspended, nothing is drawn in either case.
    if (! (force || viewTimer.onScreen()) || getWidth() <= 1 || getHeight() <= 1 || processor == nullptr
        || ! processor->initCompleted.load() || processor->engineSuspend.isSuspended())
        return;
    if (force)
        stackImageValid = false;

    const auto screen = getScreenSize();
    if (backgroundImage.isNull())
    {
        // The scale has to be set before getRenderScale() is called on the next line.
        screenScaleX = (float) screen.getWidth() / (float) getWidth();
        const float s = getRenderScale();
        backgroundImage = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) (s * screen.getWidth())),
                                       juce::jmax (1, (int) (s * screen.getHeight())), true);
        backgroundImage.clear (backgroundImage.getBounds(), colour (62));
    }

    const int bankNumber = getBankNumber();
    if (bankNumber < 0)
    {
        repaint();
        return;
    }
    auto& bank = processor->getOscillatorBank (bankNumber);
    auto& voices = processor->engine.poly.synthesiser.voices;
    if (voices.empty())
        return;
    const int newest = processor->engine.poly.synthesiser.newestVoiceNumber.load();
    // A newest voice below 0 means voice 0 is used. The index is limited to the list, so a number
    // out of range cannot read past it.
    auto* displayVoice = dynamic_cast<CQUOXSingleNote*> (voices[(size_t) juce::jlimit (0, (int) voices.size() - 1, newest < 0 ? 0 : newest)].get());
    if (displayVoice == nullptr)
        return;

    auto table = bank.getCurrentWaveTable();
    if (table == nullptr)
        return;

    if (isEditorInstance())
    {
        const int last = QUOXWaveTableViewEdits::lastPosition (*table);
        if (last < 0)
        {
            renderPending = false;
            return;
        }
        // Checked before the change flag is taken below: a change announced during a rebuild keeps
        // its flag and is drawn on a later tick.
        if (table->rebuildingTable.load() != 0)
            return;
        // The editor shows the stored cycle of the selected position as it is: no phase offset, no
        // transform and no modulation by a voice.
        const int selected = juce::jlimit (0, last, table->selectedWTPos.load());
        displayedPosition = (float) selected;
        displayedPhase = 0.0f;
        const bool changed = bank.oscilloscopePositionChanged.exchange (false);
        if (! (changed || force || renderPending))
            return;
        // A copy, so the drawing does not read the table's own vector.
        const std::vector<float> cycle = table->positions[(size_t) selected].naiveTable;
        render (table, &cycle, nullptr, false, false, 0, last);
        return;
    }

    const bool solo = bank.followSelection.load();
    // The cached stack is drawn in other colours and over another range when solo changes, so it
    // cannot be used again.
    if (solo != lastSoloSelection)
        stackImageValid = false;
    lastSoloSelection = solo;
    if (table->rebuildingTable.load() != 0)
        return;

    const int last = QUOXWaveTableViewEdits::lastPosition (*table);
    const int numPositions = last + 1;
    float phase = 0.0f, wtPos = 0.0f, value = 0.0f;
    int type = 0;
    if (numPositions > 0)
    {
        // Phase and position are stored as percentages: 50 becomes 0.5.
        phase = cachedValue (phaseValue, bankNumber) * 0.01f;
        wtPos = cachedValue (positionValue, bankNumber) * 0.01f;
        type = (int) cachedValue (transformType, bankNumber);
        value = cachedValue (transformValue, bankNumber);
    }
    // The range of positions that modulation travels through. By default it is the whole table;
    // solo narrows it to the multiple selection or to the one selected position. The limits also
    // cover a selection left over from a longer table.
    int first = 0, lastPlayed = juce::jmax (0, last);
    if (solo && numPositions > 0)
    {
        if (table->multiSelect.load())
        {
            first = juce::jlimit (0, last, table->multiSelectBegin.load());
            lastPlayed = juce::jlimit (first, last, table->multiSelectEnd.load());
        }
        else
            first = lastPlayed = juce::jlimit (0, last, table->selectedWTPos.load());
    }
    const bool voiceActive = displayVoice->isVoiceActive();
    // A sounding voice supplies its own modulated position; otherwise the parameter is shown.
    const float modPosition = juce::jlimit (0.0f, 1.0f, voiceActive ? displayVoice->bankWTPosition[bankNumber].load() : wtPos);
    // p is a fractional position. With 64 positions, 0.5 gives 63 * 0.5 = 31.5, halfway between
    // indices 31 and 32. In solo over 4 to 8 it gives 4 + 4 * 0.5 = 6.
    const float p = solo ? (float) first + (float) (lastPlayed - first) * modPosition : (float) juce::jmax (0, numPositions - 1) * modPosition;
    if ((voiceActive && ! showingVoice) || p != displayedPosition)
        renderPending = true;

    // displayedPhase holds the voice's phase offset while a voice sounds. As long as that differs
    // from the parameter, this comparison stays true and the display is drawn again on each tick.
    bool changed = force || phase != displayedPhase || type != lastTransformType || value != lastTransformValue;
    lastTransformType = type;
    lastTransformValue = value;
    // exchange() takes the flag and clears it in one step, so a publication arriving just
    // afterwards is not lost. This flag only drops the cached stack; whether to draw is decided by
    // the other conditions.
    if (bank.tablePublished.exchange (false))
        stackImageValid = false;
    if (bank.oscilloscopeChanged.exchange (false))
        changed = true;
    if (! (changed || renderPending))
        return;
    if (numPositions <= 0)
    {
        renderPending = false;
        return;
    }

    // The oscillator counts as off with no voices set to it or with its switch at anything but 1.
    const bool off = cachedValue (numOscillators, bankNumber) <= 0.0f || cachedValue (oscillatorOn, bankNumber) != 1.0f;
    displayedPosition = p;
    showingVoice = voiceActive;
    displayedPhase = voiceActive ? juce::jlimit (0.0f, 1.0f, displayVoice->bankPhaseOffset[bankNumber].load()) : phase;
    const int i = juce::jlimit (0, last, (int) displayedPosition);

    if (off)
    {
        const float s = getRenderScale();
        contentImage = backgroundImage.rescaled (juce::jmax (1, (int) (s * screen.getWidth())), juce::jmax (1, (int) (s * screen.getHeight())),
                                                 juce::Graphics::mediumResamplingQuality);
        // rescaled() can hand back the same pixels when the size already fits. Separate ones keep
        // contentImage independent of the background.
        contentImage.duplicateIfShared();
        drawOverlay();
        repaint();
        lastFrameImage = frameImage.createCopy();
        renderPending = false;
        return;
    }

    // A table with a single position has nothing to stack, so it is drawn flat even when
    // perspective is on.
    const bool perspective = processor->togglePerspectiveDisplay[(size_t) bankNumber] && numPositions != 1;
    if (perspective)
    {
        render (table, nullptr, nullptr, true, solo, first, lastPlayed);
        return;
    }
    std::vector<float> cycle, next;
    {
        const juce::ScopedLock lock (table->tableLock);
        // The table may have shrunk since last was read without the lock, so the position is
        // checked again under it. renderPending is left as it was.
        if (QUOXWaveTableViewEdits::lastPosition (*table) < i)
            return;
        cycle = table->getTransformedCycle (i, type, ! showingVoice, value);
        // The neighbour is needed for blending between two positions. At the last position next
        // stays empty and render() gets a null pointer, which means no blending.
        if (i < QUOXWaveTableViewEdits::lastPosition (*table))
            next = table->getTransformedCycle (i + 1, type, ! showingVoice, value);
    }
    render (table, &cycle, next.empty() ? nullptr : &next, false, solo, first, lastPlayed);
}

// Draws one complete frame. The flat view needs a cycle, with next optional; the perspective view
// ignores both and reads the table itself. first and last bound the stack. renderPending is set at
// the start and cleared on each way out.
void QUOXOscilloscope::render (const std::shared_ptr<CQUOXWaveTable>& table, const std::vector<float>* cycle, const std::vector<float>* next,
                               bool perspective, bool solo, int first, int last)
{
    renderPending = true;
    if (! perspective && (cycle == nullptr || cycle->empty()))
    {
        renderPending = false;
        return;
    }
    const auto screen = getScreenSize();
    screenScaleX = (float) screen.getWidth() / (float) getWidth();
    const float s = getRenderScale();
    const int w = juce::jmax (1, (int) (s * juce::jmax (1, screen.getWidth())));
    const int h = juce::jmax (1, (int) (s * juce::jmax (1, screen.getHeight())));
    contentImage = juce::Image (juce::Image::ARGB, w, h, true);
    contentImage.clear (contentImage.getBounds(), colour (61));
    frameImage = juce::Image (juce::Image::ARGB, w, h, true);
    frameImage.clear (frameImage.getBounds(), colour (61));
    {
        // The block ends the drawing context before drawOverlay() reads contentImage.
        juce::Graphics g (contentImage);
        if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
            g.setFont (processor->getCurrentLookAndFeel().regularFont.withHeight (0.053333335f * (float) w));
        if (perspective)
            drawPerspective (g, table, solo, first, last);
        else
        {
            // drawCycle() reads next at the same indices as cycle, so a neighbour of another
            // length is refused rather than read past its end.
            if (next != nullptr && (int) next->size() != CQUOXWaveTable::kCycleLength)
            {
                renderPending = false;
                return;
            }
            drawCycle (g, *cycle, next, solo);
        }
        if (! isEditorInstance())
            drawPositionLabel (g, QUOXWaveTableViewEdits::lastPosition (*table) + 1);
    }
    drawOverlay();
    // Image objects share their pixels when assigned. The real copy keeps this finished frame
    // unchanged when a later hover or selection redraws frameImage.
    lastFrameImage = frameImage.isValid() ? frameImage.createCopy() : juce::Image();
    renderPending = false;
    ++renderCount;
    repaint();
}

int QUOXOscilloscope::gridStep() const
{
    const int g = processor != nullptr ? juce::jlimit (0, 6, processor->wtEditorGridMode) : 0;
    // Mode g stands for 2^(g + 1) cells across the cycle: mode 1 gives 2048 / 4 = 512 samples,
    // mode 6 gives 2048 / 128 = 16. Mode 0 returns 0, which callers read as no grid.
    return g == 0 ? 0 : CQUOXWaveTable::kCycleLength / (1 << (g + 1));
}

void QUOXOscilloscope::drawCycle (juce::Graphics& g, const std::vector<float>& cycle, const std::vector<float>* next, bool solo)
{
    const float W = (float) contentImage.getWidth(), H = (float) contentImage.getHeight();
    const float halfH = 0.5f * H, m = 0.02f * (float) getHeight();
    const float s = getRenderScale();
    if (isEditorInstance() && gridStep() > 0)
    {
        const int n = CQUOXWaveTable::kCycleLength / gridStep();
        g.setColour (juce::Colour (0x4080B280));
        for (int j = 0; j <= n; ++j)
        {
            // The two outer vertical lines are left out, while the horizontal ones include the top
            // and bottom.
            if (j > 0 && j < n)
                g.drawLine (W * (float) j / (float) n, m, W * (float) j / (float) n, m + 0.96f * H, s);
            g.drawLine (0.0f, m + 0.96f * (float) j * H / (float) n, W, m + 0.96f * (float) j * H / (float) n, s);
        }
    }
    const bool soloColours = solo && ! isEditorInstance();
    const auto waveColour = colour (soloColours ? 66 : 65);
    const auto lineColour = colour (soloColours ? 64 : 63);
    // The share of the next position in the blend: at 31.5 half of each cycle is used.
    const float frac = displayedPosition - (float) (int) displayedPosition;
    const int N = (int) cycle.size();
    juce::Path outline, area;
    area.startNewSubPath (0.0f, halfH);
    for (int x = 0; x < (int) W; ++x)
    {
        // Spreads the cycle over the width, starting at the phase offset. At 512 pixels each pixel
        // advances 4 samples, and a phase of 0.25 starts at sample 512. Wrapping brings indices
        // past the end back to the start.
        const int k = wrapIndex ((int) (2048.0f * displayedPhase + (float) x * (float) N / W)) % juce::jmax (1, N);
        float v = cycle[(size_t) k];
        if (next != nullptr)
            v += ((*next)[(size_t) k] - v) * frac;
        // Value 1 lands at m, 0 at m + 0.48 H and -1 at m + 0.96 H. valueOfY() has to stay the
        // inverse of this mapping, or drawn points would miss the pointer.
        const float y = (halfH - halfH * v) * 0.96f + m;
        if (x == 0)
            outline.startNewSubPath (0.0f, y);
        else
            outline.lineTo ((float) x, y);
        area.lineTo ((float) x, y);
    }
    // Returns to the height of value 0, so the fill lies between the curve and the zero line.
    area.lineTo (W, m + 0.48f * H);
    area.closeSubPath();
    juce::ColourGradient gradient (waveColour, 0.0f, H, waveColour, 0.0f, 0.0f, false);
    // The fill is strongest at the top and bottom edges and fades to about a tenth of full opacity
    // at mid-height.
    gradient.addColour (0.5, waveColour.withAlpha ((juce::uint8) 0x1A));
    g.setGradientFill (gradient);
    g.fillPath (area);
    g.setColour (lineColour);
    g.strokePath (outline, juce::PathStrokeType (1.8f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Draws the positions as a slanted stack of faint lines and the playing ones brightly on top. The
// faint stack is kept in stackImage, so a moving position costs only its own trace per frame.
void QUOXOscilloscope::drawPerspective (juce::Graphics& g, const std::shared_ptr<CQUOXWaveTable>& table, bool solo, int first, int last)
{
    const float W = (float) contentImage.getWidth(), H = (float) contentImage.getHeight();
    const float halfH = 0.5f * H, m = 0.02f * (float) getHeight();
    const float s = getRenderScale();
    // Used without a check: the perspective path starts in updateContent(), after the processor
    // and the bank number have been found valid.
    auto* bank = getBank();
    {
        // The cycles are copied under the bank lock, as the renderer hands tables over under it.
        const juce::ScopedLock lock (bank->bankLock);
        // Taken inside the bank lock, and code that needs both has to keep this order to avoid a
        // deadlock. Both are released before any path is drawn.
        const juce::ScopedLock tableLock (table->tableLock);
        const int count = juce::jmin (CQUOXWaveTable::kMaxPositions, QUOXWaveTableViewEdits::lastPosition (*table) + 1);
        stackCycles.resize ((size_t) count);
        for (int j = 0; j < count; ++j)
            stackCycles[(size_t) j] = table->positions[(size_t) j].naiveTable;
    }
    if (stackCycles.empty())
        return;
    // The range was worked out before the locks were taken, so it is limited again to the cycles
    // actually copied.
    last = juce::jmin (last, (int) stackCycles.size() - 1);
    first = juce::jlimit (0, last, first);
    const int count = last - first + 1;
    // The stack shifts by up to a fifth of the width, which leaves four fifths for each trace; a
    // single position uses the full width. At W = 640, Q is 512 and each pixel advances 4 samples.
    const float D = 0.2f * W, Q = count > 1 ? 0.8f * W : W, spp = 2048.0f / Q;

    // k counts from the first position shown. With five positions, k = 0 sits at the left and 0.3
    // H below the middle, k = 4 is 0.2 W to the right and 0.3 H above it. The count test avoids
    // dividing by zero.
    const auto offsets = [&] (float k, float& xOff, float& yOff) {
        xOff = count >= 2 ? k * D / (float) (count - 1) : 0.0f;
        yOff = count >= 2 ? 0.3f * H - k * 0.6f * H / (float) (count - 1) : 0.0f;
    };
    // sample is called with a wrapped index within the cycle, so the same code traces a stored
    // cycle and a blend of two.
    const auto trace = [&] (float xOff, float yOff, const std::function<float (int)>& sample) {
        juce::Path path;
        const float baseY = (yOff + halfH) * 0.96f;
        for (int u = 0; (float) u < Q; ++u)
        {
            const int k = wrapIndex ((int) (2048.0f * displayedPhase + (float) u * spp));
            const juce::Point<float> point (xOff + (float) u, (baseY + m - 0.1f * H * sample (k)) * 0.96f + m);
            if (u == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    };
    const juce::PathStrokeType stroke (1.8f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // The cached picture counts only for the same image size. Whatever changes the table, theme or
    // range has to clear stackImageValid.
    if (stackImage.isValid() && stackImageValid && stackImage.getBounds() == contentImage.getBounds())
        g.drawImageAt (stackImage, 0, 0);
    else
    {
        const auto base = colour (solo ? 66 : 65);
        g.setColour (base.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (base.getAlpha() * 0.3f))));
        float lastY = -100000000.0f;
        // Drawn from the back to the front, so nearer lines cover farther ones.
        for (int j = last; j >= first; --j)
        {
            float xOff, yOff;
            offsets ((float) (j - first), xOff, yOff);
            // Lines within 4 pixels of the last one drawn are skipped. At H = 400 with 256
            // positions they are 0.94 pixels apart, so about every fifth is drawn; the rearmost
            // one is not skipped.
            if (j != last && std::abs (yOff - lastY) <= 4.0f)
                continue;
            lastY = yOff;
            const auto& c = stackCycles[(size_t) j];
            g.strokePath (trace (xOff, yOff, [&c] (int k) { return c[(size_t) k]; }), stroke);
        }
        // Copied now, before the bright traces are added. Otherwise old playing positions would
        // stay in the cached picture.
        stackImage = contentImage.createCopy();
        stackImageValid = true;
    }

    // p is relative to first. At 1.25 the trace blends three quarters of position first + 1 with
    // one quarter of the one after it. On the last position there is no neighbour, so that cycle
    // is used alone.
    const auto playedTrace = [&] (float p, juce::Colour c) {
        float xOff, yOff;
        offsets (p, xOff, yOff);
        const int r = juce::jlimit (first, last, first + (int) p);
        const float frac = p - (float) (int) p;
        const auto& a = stackCycles[(size_t) r];
        const auto& b = stackCycles[(size_t) juce::jmin (last, r + 1)];
        const bool interpolate = p < (float) (count - 1);
        g.setColour (c);
        const float widthFactor = processor->pluginDefaultWidth > 0 && processor->pluginWidth > 0
                                      ? (float) processor->pluginWidth / (float) processor->pluginDefaultWidth : 1.0f;
        g.strokePath (trace (xOff, yOff, [&] (int k) { return interpolate ? a[(size_t) k] + (b[(size_t) k] - a[(size_t) k]) * frac : a[(size_t) k]; }),
                      juce::PathStrokeType (1.8f * screenScaleX * widthFactor, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    bool anyVoice = false;
    auto& voices = processor->engine.poly.synthesiser.voices;
    const int bankNumber = getBankNumber();
    // At most 16 voices, from the highest index down, so voice 0 ends up on top. Outside solo,
    // higher voices get more contrast and are darkened: voice 15 is scaled by 1 / 1.9375, about
    // 0.52.
    for (int v = juce::jmin (15, (int) voices.size() - 1); v >= 0; --v)
    {
        auto* voice = dynamic_cast<CQUOXSingleNote*> (voices[(size_t) v].get());
        if (voice == nullptr || ! voice->isVoiceActive())
            continue;
        anyVoice = true;
        auto c = solo ? colour (64) : colour (63).contrasting (0.0625f * (float) v);
        if (! solo)
            c = scaled (c, 1.0f / (1.0f + 0.0625f * (float) v));
        playedTrace (juce::jlimit (0.0f, 1.0f, voice->bankWTPosition[bankNumber].load()) * (float) (count - 1), c);
    }
    // With nothing sounding, one trace marks the position from the parameter. displayedPosition
    // counts from the table's start, so first is taken off.
    if (! anyVoice)
        playedTrace (juce::jlimit (0.0f, (float) (count - 1), displayedPosition - (float) first), colour (solo ? 64 : 63));
}

void QUOXOscilloscope::drawPositionLabel (juce::Graphics& g, int numPositions)
{
    const auto c = colour (84);
    // Moves each channel towards white: 0 becomes 72 and 255 stays 255.
    const auto lighten = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) * 0.71428573f); };
    g.setColour (juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha()));
    // Shown counting from 1 and without the fraction: position 31.5 of 64 reads "32/64".
    const int i = (int) displayedPosition;
    g.drawText (juce::String (i + 1) + "/" + juce::String (numPositions),
                juce::Rectangle<int> (0, 0, contentImage.getWidth() - 6, contentImage.getHeight() - 3), juce::Justification::bottomRight, false);
}

void QUOXOscilloscope::drawOverlay()
{
    // Adds the border and, in the editor, the selection to a fresh copy of contentImage. Hovering
    // or selecting therefore needs no new render.
    if (getWidth() <= 1 || getHeight() <= 1 || processor == nullptr || ! processor->initCompleted.load()
        || processor->engineSuspend.isSuspended() || ! contentImage.isValid())
        return;
    if (! frameImage.isValid() || frameImage.getBounds() != contentImage.getBounds())
        frameImage = contentImage.createCopy();
    juce::Graphics g (frameImage);
    // Painting the content again wipes the previous border and selection from the frame.
    g.drawImageAt (contentImage, 0, 0);
    const float t = getRenderScale();
    const float W = (float) frameImage.getWidth(), H = (float) frameImage.getHeight();
    const int bankNumber = getBankNumber();
    // The panel of the bank being edited gets the full border colour; others are dimmed, a little
    // less under the mouse.
    const bool editedPanel = ! isEditorInstance() && bankNumber >= 0 && editedBankQuery && editedBankQuery() == bankNumber;
    const auto border = colour (67);
    g.setColour (editedPanel ? border : scaled (border, mouseOver ? 0.625f : 0.5f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, W - 1.0f, H - 1.0f), t);
    if (isEditorInstance() && ! getBounds().isEmpty())
    {
        g.setColour (border);
        // The factor is 1 / 2047, so sample 2047 falls on the last pixel column, W - 1.
        const float x = (float) selectionStart * 0.0004885198f * (W - 1.0f);
        const float width = (float) selectionEnd * 0.0004885198f * (W - 1.0f) - x;
        g.drawRect (juce::Rectangle<float> (x, 0.0f, width, H - 1.0f), t);
    }
}

void QUOXOscilloscope::paint (juce::Graphics& g)
{
    if (! frameImage.isValid() && contentImage.isValid())
        frameImage = contentImage.createCopy();
    auto* image = &frameImage;
    const bool suspended = processor != nullptr && processor->engineSuspend.isSuspended();
    // While a render is due, the last finished frame is shown, or the plain background if there is
    // none yet. With the engine suspended updateContent() does not draw, so the current frame
    // stays in use.
    if (renderPending && ! suspended)
        image = lastFrameImage.isValid() ? &lastFrameImage : &backgroundImage;
    if (! image->isValid())
    {
        g.fillAll (colour (62));
        return;
    }
    const bool empty = image->getWidth() == 0 || image->getHeight() == 0;
    // Images are held in device pixels and may still have an older size, so they are stretched to
    // the component. The test for an empty image avoids dividing by zero.
    g.drawImageTransformed (*image, empty ? juce::AffineTransform()
                                          : juce::AffineTransform::scale ((float) getWidth() / (float) image->getWidth(),
                                                                          (float) getHeight() / (float) image->getHeight()));
}

void QUOXOscilloscope::resized()
{
    const auto screen = getScreenSize();
    if (processor != nullptr && getWidth() > 0)
        screenScaleX = (float) screen.getWidth() / (float) getWidth();
    // The old pictures are stretched as a stand-by until the delayed render has drawn sharp ones.
    if (backgroundImage.isValid())
        backgroundImage = backgroundImage.rescaled (juce::jmax (1, screen.getWidth()), juce::jmax (1, screen.getHeight()), juce::Graphics::lowResamplingQuality);
    if (frameImage.isValid())
        frameImage = frameImage.rescaled (juce::jmax (1, screen.getWidth()), juce::jmax (1, screen.getHeight()), juce::Graphics::highResamplingQuality);
    stackImageValid = false;
    // A panel's selection end follows the width. In the editor it is set only while still 0, so a
    // later resize does not overwrite a selection the user made.
    if (! isEditorInstance() || selectionEndX == 0)
        selectionEndX = getWidth();
    // One more render once the new size has settled; the display's own timer carries it out (a
    // framework delayed call still pending when the message loop ends would never be freed).
    renderAfterResizeAt = juce::Time::getMillisecondCounter() + kRenderAfterResizeMs;
}

void QUOXOscilloscope::lookAndFeelChanged()
{
    // A small image in the new theme's colour replaces the old background and is stretched when
    // painted. The waveform follows on the next tick because renderPending is set.
    backgroundImage = juce::Image (juce::Image::ARGB, 400, 500, true);
    backgroundImage.clear (backgroundImage.getBounds(), colour (62));
    renderPending = true;
    stackImageValid = false;
}

void QUOXOscilloscope::mouseMove (const juce::MouseEvent&)
{
    mouseOver = true;
    drawOverlay();
    repaint();
}

void QUOXOscilloscope::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    drawOverlay();
    repaint();
}

int QUOXOscilloscope::sampleOfX (int x) const
{
    // The full width maps to 2047: at width 400, x = 200 gives 1023. Positions outside the
    // component are not limited here, so callers have to do it.
    return getWidth() > 0 ? (int) ((double) x * 2047.0 / (double) getWidth()) : 0;
}

float QUOXOscilloscope::valueOfY (int y) const
{
    const float h = (float) juce::jmax (1, getHeight());
    // The inverse of the height mapping in drawCycle(), with 2.0833335 = 2 / 0.96. y = 0.02 h
    // gives 1, 0.5 h gives 0 and 0.98 h gives -1; the margins give values slightly beyond that.
    return (0.02f * h - (float) y) * 2.0833335f / h + 1.0f;
}

void QUOXOscilloscope::mouseDown (const juce::MouseEvent& e)
{
    if (! isEditorInstance())
    {
        const int bankNumber = getBankNumber();
        if (bankNumber < 0 || processor == nullptr)
            return;
        // The bank is selected before the redraw below, so the border already shows the new edited
        // bank.
        if (onSelectBank)
            onSelectBank (bankNumber);
        if (e.mods.isPopupMenu())
        {
            // A right click on a panel switches between the flat and the stacked view, and the
            // choice is written to the settings file.
            processor->togglePerspectiveDisplay[(size_t) bankNumber] = ! processor->togglePerspectiveDisplay[(size_t) bankNumber];
            processor->writeSettingsToFileAsync();
        }
        updateContent (true);
        drawOverlay();
        repaint();
        return;
    }
    // Taken once per press, before the drag changes anything. Emptying the points makes each press
    // a stroke of its own.
    controller->takeEditSnapshot();
    drawnPoints.clearQuick();
    if (e.mods.isPopupMenu())
        showEditMenu();
}

juce::PopupMenu QUOXOscilloscope::buildEditMenu() const
{
    // Limited because both values index the name lists below.
    const int draw = processor != nullptr ? juce::jlimit (0, 2, processor->wtEditorDrawMode) : 0;
    const int grid = processor != nullptr ? juce::jlimit (0, 6, processor->wtEditorGridMode) : 0;
    const char* drawNames[] = { "(Select mode)", "(Line / arc draw mode)", "(Freehand draw mode)" };
    const char* gridNames[] = { "(none)", "(4 x 4)", "(8 x 8)", "(16 x 16)", "(32 x 32)", "(64 x 64)", "(128 x 128)" };
    const char* gridItems[] = { "None", "4 x 4", "8 x 8", "16 x 16", "32 x 32", "64 x 64", "128 x 128" };
    juce::PopupMenu menu, modes, grids, copies, settings, appends, msegs;
    if (processor != nullptr && ! processor->lookAndFeels.isEmpty())
        menu.setLookAndFeel (&processor->getCurrentLookAndFeel());
    menu.addSectionHeader ("Edit mode");
    modes.addItem (1, "Select mode", true, draw == 0);
    modes.addItem (2, "Line / arc draw mode", true, draw == 1);
    modes.addItem (3, "Freehand draw mode", true, draw == 2);
    menu.addSubMenu (juce::String ("Edit mode ") + drawNames[draw], modes);
    menu.addSectionHeader ("Grid");
    // The item numbers are a contract with handleEditMenuResult() and applyTableCommand(), which
    // subtract the same bases: 7 for grids, 14, 20 and 51 for target banks, 39 for MSEG numbers. A
    // change here needs the same change there.
    for (int g = 0; g <= 6; ++g)
        grids.addItem (7 + g, gridItems[g], true, grid == g);
    menu.addSubMenu (juce::String ("Grid ") + gridNames[grid], grids);
    menu.addSeparator();
    menu.addSectionHeader ("Copy & Paste");
    for (int b = 0; b < 4; ++b)
    {
        const juce::String osc = juce::String::charToString ((juce::juce_wchar) ('A' + b));
        copies.addItem (14 + b, "Copy wavetable to OSC " + osc);
        settings.addItem (51 + b, "Copy all OSC settings to OSC " + osc);
        appends.addItem (20 + b, "Append current single cycle position to OSC " + osc);
    }
    menu.addSubMenu ("Copy wavetable", copies);
    menu.addSubMenu ("Copy all OSC settings", settings);
    menu.addSubMenu ("Append current single cycle position to OSC A", appends);
    menu.addSeparator();
    menu.addSectionHeader ("Trim & Cut");
    menu.addItem (35, "Cut out selection");
    menu.addItem (36, "Trim to Selection");
    menu.addSeparator();
    menu.addSectionHeader ("Use MSEG");
    for (int m = 1; m <= 5; ++m)
        msegs.addItem (39 + m, "Use MSEG" + juce::String (m) + " as single cycle waveform");
    menu.addSubMenu ("Use MSEG as single cycle waveform", msegs);
    return menu;
}

void QUOXOscilloscope::showEditMenu()
{
    auto* bank = getBank();
    if (bank == nullptr || processor == nullptr)
        return;
    // The menu answers later, when this display may be gone. The table is captured when the menu
    // opens, so a copy or append command uses what the user saw then, even if the bank gets
    // another table meanwhile.
    juce::Component::SafePointer<QUOXOscilloscope> safeThis (this);
    const auto captured = bank->getCurrentWaveTable();
    buildEditMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), [safeThis, captured] (int id) {
        if (auto* display = safeThis.getComponent())
            display->handleEditMenuResult (id, captured);
    });
}

bool QUOXOscilloscope::useMSEGAsCycle (QUOXAudioProcessor& processor, CQUOXOscillatorBank& bank, int msegNumber, bool editLockHeld)
{
    // Numbers run from 1 to 5, while the array below starts at 0.
    if (msegNumber < 1 || msegNumber > 5)
        return false;
    auto& settings = processor.engine.m_settingsObject;
    // The edited copy, taken under its lock: the audio copy is written by the audio thread.
    auto& edited = settings.m_MSEGData_changed[msegNumber - 1];
    std::unique_ptr<CQUOXMSEGData> shape;
    {
        const juce::ScopedLock lock (edited.editLock);
        shape = std::make_unique<CQUOXMSEGData> (edited);
    }
    // Rendered from the private copy after the lock is released, so the lock is held only for
    // copying.
    const auto cycle = QUOXMSEGCycle::render (*shape, settings.m_iSampleRate.load());
    const int frequencyMode = settings.m_iWavetableFrequencyMode.load();
    return QUOXWaveTableViewEdits::editTable (bank, [&cycle, frequencyMode] (CQUOXWaveTable& table) {
        const int last = QUOXWaveTableViewEdits::lastPosition (table);
        if (last < 0)
            return false;
        // Only the selected position is replaced, and the index is limited in case the table has
        // become shorter. editLockHeld tells editTable that the caller already holds the edit
        // lock.
        table.setNaiveTable (juce::jlimit (0, last, table.selectedWTPos.load()), cycle, false, frequencyMode);
        return true;
    }, editLockHeld);
}

bool QUOXOscilloscope::copyOscillatorSettings (QUOXAudioProcessor& processor, const std::shared_ptr<CQUOXWaveTable>& captured,
                                               int sourceBank, int targetBank)
{
    static const char* const stems[] = { "m_fOscDetune", "m_fOscGain", "m_fOscCents", "m_fOscWTPos", "m_fOscMorph", "m_fSpread",
                                         "m_iNumOscs", "m_fOscPan", "m_iOscOct", "m_fOscPhase", "m_bExciterOnOff",
                                         "m_bOscInverterOnOff", "m_bOscRetrigOnOff", "m_bOscOnOff", "m_uVCAEnv", "m_uWTFX",
                                         "m_fWTFXVal", "m_uOscRouting1", "m_uOscRouting2" };
    // Checked before the edit counter is raised, so a refused call leaves the counter balanced.
    if (sourceBank == targetBank || sourceBank < 0 || sourceBank > 3 || targetBank < 0 || targetBank > 3)
        return false;
    auto& target = processor.getOscillatorBank (targetBank);
    // Raised until table and parameters are both in place. Each path from here has to reach the
    // matching decrement.
    ++target.editCounter;
    // The target gets a copy of its own, so later edits of one bank do not show in the other.
    // Without a captured table only the parameters are copied.
    if (captured != nullptr)
        target.setChangedWaveTable (captured->createSharedCopy (false, false));
    for (const char* stem : stems)
    {
        auto* from = processor.parameterState.getParameter (juce::String (stem) + kSuffixes[sourceBank]);
        auto* to = processor.parameterState.getParameter (juce::String (stem) + kSuffixes[targetBank]);
        // getValue() and setValueNotifyingHost() both use the normalised 0 to 1 range, so no
        // conversion is needed, and the host learns of each change.
        if (from != nullptr && to != nullptr)
            to->setValueNotifyingHost (from->getValue());
    }
    --target.editCounter;
    return true;
}

// Returns a full cycle in which either the range a to b is stretched over the whole length (trim)
// or the range is removed and the rest stretched (cut). For trim a must be below b, because the
// formula divides by their difference; applyTableCommand() lets no other range through. A source
// shorter than a cycle gives silence.
std::vector<float> QUOXOscilloscope::cutOrTrim (const std::vector<float>& S, int a, int b, bool trim)
{
    constexpr int n = CQUOXWaveTable::kCycleLength;
    std::vector<float> out ((size_t) n, 0.0f);
    if ((int) S.size() < n)
        return out;
    a = juce::jlimit (0, n - 1, a);
    b = juce::jlimit (0, n - 1, b);
    // The number of samples left after a cut. Cutting 0 to 2047 leaves 1, which is nothing to
    // stretch, so the result is silence.
    const double f = (double) (n - (b - a));
    if (! trim && (int) f == 1)
        return out;
    for (int i = 0; i < n; ++i)
    {
        double p;
        // This comes to a + i * (b - a) / n. With a = 512 and b = 1024, output sample 1024 reads
        // source position 768, the middle of the range.
        if (trim)
            p = ((double) a * n / (double) (b - a) + i) * (double) (b - a) / n;
        else
        {
            // t is the output index where the cut lies. Cutting 512 to 1024 leaves 1536 samples,
            // so t is about 682.7: below it the source is read from 0 at 0.75 samples per step,
            // above it from 1024 on.
            const double t = (double) a * n / f;
            p = (double) i < t ? (double) i * f / n : ((double) i - t + (double) b * n / f) * f / n;
        }
        // Inside the cycle whatever the range: the last sample has no right neighbour.
        p = juce::jlimit (0.0, (double) (n - 1), p);
        const int j = (int) p, j1 = j < n - 2 ? j + 1 : j;
        out[(size_t) i] = S[(size_t) j] + (S[(size_t) j1] - S[(size_t) j]) * (float) (p - j);
    }
    return out;
}

bool QUOXOscilloscope::appendCycleToBank (QUOXAudioProcessor& processor, const CQUOXWaveTable& captured, int selectedPosition, int targetBank,
                                          bool editLockHeld)
{
    const int last = QUOXWaveTableViewEdits::lastPosition (captured);
    if (last < 0)
        return false;
    // The position comes from the bank's current table, which may be longer than the captured one,
    // so it is limited. The cycle is copied before the target is edited, so source and target may
    // be the same bank.
    const auto cycle = captured.positions[(size_t) juce::jlimit (0, last, selectedPosition)].naiveTable;
    const int frequencyMode = processor.engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    // An edit of the target's newest table, handed over as every edit is: the table it plays is
    // never grown or rewritten under the renderer.
    return QUOXWaveTableViewEdits::editTable (processor.getOscillatorBank (targetBank), [&cycle, frequencyMode] (CQUOXWaveTable& table) {
        table.addPosition(); // nothing at 256: the last position is overwritten
        const int at = QUOXWaveTableViewEdits::lastPosition (table);
        if (at < 0)
            return false;
        table.setNaiveTable (at, cycle, true, frequencyMode);
        return true;
    }, editLockHeld);
}

void QUOXOscilloscope::handleEditMenuResult (int id, const std::shared_ptr<CQUOXWaveTable>& captured)
{
    // An id of 0 means the menu was closed without a choice.
    if (processor == nullptr || controller == nullptr || id == 0)
        return;
    // Draw modes 1 to 3 become 0 to 2 and grids 7 to 13 become 0 to 6; id 9, for example, sets
    // grid mode 2, the 8 x 8 grid.
    if ((id >= 1 && id <= 3) || (id >= 7 && id <= 13))
    {
        (id <= 3 ? processor->wtEditorDrawMode : processor->wtEditorGridMode) = id <= 3 ? id - 1 : id - 7;
        // The toolbar's lists show the new mode at once: a list left showing the old one would
        // write it back with its next notification.
        controller->updateAllEditorViews (true);
    }
    else if ((id >= 14 && id <= 17) || (id >= 20 && id <= 23) || id == 35 || id == 36 || (id >= 40 && id <= 44) || (id >= 51 && id <= 54))
    {
        // Under the edit lock as one step; while a worker edits, the command waits for it.
        const int a = selectionStart, b = selectionEnd;
        // The command may run later, after this display has gone or after the selection has been
        // reset below. It therefore holds a checked pointer and its own a and b.
        juce::Component::SafePointer<QUOXOscilloscope> safeThis (this);
        QUOXWaveTableViewEdits::runUnderEditLock (*this, [safeThis, id, captured, a, b] {
            if (auto* display = safeThis.getComponent())
                display->applyTableCommand (id, captured, a, b);
        });
        if (id == 35 || id == 36)
        {
            // The old range means nothing in the rewritten cycle, so the whole cycle is selected
            // again, in pixels and in samples.
            selectionStartX = 0;
            selectionEndX = getWidth();
            selectionStart = 0;
            selectionEnd = 2047;
            updateContent (true);
            if (controller->onResetEditSliders)
                controller->onResetEditSliders();
        }
    }
    controller->viewsDirty = true;
    renderPending = true;
}

void QUOXOscilloscope::applyTableCommand (int id, const std::shared_ptr<CQUOXWaveTable>& captured, int a, int b)
{
    // Runs with the edit lock already held, which is why the calls below pass true. The bank is
    // looked up now rather than when the menu opened.
    auto* bank = getBank();
    if (processor == nullptr || controller == nullptr || bank == nullptr)
        return;
    const auto current = bank->getCurrentWaveTable();
    const int selected = current != nullptr ? current->selectedWTPos.load() : 0;
    if (id >= 14 && id <= 17 && captured != nullptr)
    {
        auto& target = processor->getOscillatorBank (id - 14);
        // The counter is raised while the copy is handed over, as in copyOscillatorSettings().
        ++target.editCounter;
        target.setChangedWaveTable (captured->createSharedCopy (false, false));
        --target.editCounter;
    }
    else if (id >= 51 && id <= 54)
        copyOscillatorSettings (*processor, captured, controller->editedBank.load(), id - 51);
    else if (id >= 40 && id <= 44)
        useMSEGAsCycle (*processor, *bank, id - 39, true);
    else if (id >= 20 && id <= 23 && captured != nullptr)
        appendCycleToBank (*processor, *captured, selected, id - 20, true);
    else if ((id == 35 || id == 36) && ! (id == 36 && a >= b))
    {
        // An empty or reversed range is turned away for trimming before this point, since
        // cutOrTrim() cannot stretch it.
        const bool trim = id == 36;
        const int frequencyMode = processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load();
        QUOXWaveTableViewEdits::editTable (
            *bank,
            [a, b, trim, frequencyMode] (CQUOXWaveTable& table) {
                const int last = QUOXWaveTableViewEdits::lastPosition (table);
                if (last < 0)
                    return false;
                const int p = juce::jlimit (0, last, table.selectedWTPos.load());
                table.setNaiveTable (p, cutOrTrim (table.positions[(size_t) p].naiveTable, a, b, trim), false, frequencyMode);
                return true;
            },
            true);
    }
    controller->viewsDirty = true;
    renderPending = true;
}

void QUOXOscilloscope::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEditorInstance() || processor == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const int step = gridStep();
    const auto snapSample = [step] (int x) { return snapToStep (x, step); };
    const auto snapValue = [step] (float v) {
        // Rounds a level to the nearest of n + 1 grid lines between -1 and 1. With step 512, n is
        // 4 and 0.3 becomes (int) (2.6 + 0.5) = 3, which is 0.5.
        if (step <= 0)
            return v;
        const float n = (float) (CQUOXWaveTable::kCycleLength / step);
        return 2.0f / n * (float) (int) ((0.5f * v + 0.5f) * n + 0.5f) - 1.0f;
    };
    const int downX = juce::roundToInt (e.mouseDownPosition.x);
    const int downY = juce::roundToInt (e.mouseDownPosition.y);
    // The pointer's position now. It can lie outside the component, so each mode below limits it.
    const int x = downX + juce::roundToInt ((float) e.getDistanceFromDragStartX());
    const int y = downY + juce::roundToInt ((float) e.getDistanceFromDragStartY());
    const int mode = processor->wtEditorDrawMode;

    if (mode == 0)
    {
        if (e.mods.isShiftDown())
        {
            // Shift moves only one edge: the right one when the pointer is past the middle of the
            // selection, otherwise the left one.
            const int mid = (int) ((selectionStartX + selectionEndX) * 0.5f);
            if (x > mid)
                selectionEndX = x;
            else
                selectionStartX = x;
            selectionStartX = juce::jmax (0, selectionStartX);
            if (selectionEndX >= w)
                selectionEndX = w - 1;
        }
        else
        {
            const int clamped = juce::jlimit (0, w, x);
            // The smaller of press and pointer becomes the start, so dragging to the left works as
            // well.
            selectionStartX = juce::jmin (downX, clamped);
            selectionEndX = juce::jmax (downX, clamped);
        }
        selectionStart = sampleOfX (selectionStartX);
        selectionEnd = juce::jmin (2047, sampleOfX (selectionEndX));
        if (step > 0)
        {
            // Limited after snapping too, because the grid can round up to 2048.
            selectionStart = juce::jmax (0, snapSample (selectionStart));
            selectionEnd = juce::jmin (2047, snapSample (selectionEnd));
        }
        drawOverlay();
        repaint();
        return;
    }

    if (mode == 1)
    {
        float curvature = 0.0f;
        // With the right button or Ctrl the line's ends stay as they were and vertical movement
        // bends it.
        if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        {
            // -1 marks an unset anchor, so the bend is measured from where bending began. Moving
            // 25 of 200 pixels gives 50, and the sign flips for a rising line.
            if (arcAnchorY < 0)
                arcAnchorY = y;
            curvature = juce::jlimit (-100.0f, 100.0f, (lineStartValue < lineEndValue ? -400.0f : 400.0f) * (float) (arcAnchorY - y) / (float) h);
        }
        else
        {
            const int mx = juce::jlimit (0, w, x);
            int my = juce::jmin (y, h);
            if (my < -h / 48)
                my = (int) (0.02f * (float) h);
            // The left end is stored as the start whichever way the mouse went, and each level
            // stays with its own end.
            const bool mouseRight = mx > downX;
            lineStartSample = sampleOfX (mouseRight ? downX : mx);
            lineEndSample = sampleOfX (mouseRight ? mx : downX);
            lineStartValue = valueOfY (mouseRight ? downY : my);
            lineEndValue = valueOfY (mouseRight ? my : downY);
            if (step > 0)
            {
                lineStartSample = snapSample (lineStartSample);
                lineEndSample = snapSample (lineEndSample);
                lineStartValue = snapValue (lineStartValue);
                lineEndValue = snapValue (lineEndValue);
            }
        }
        // Snapping can give 2048, so both ends are brought back inside the cycle before the
        // controller gets them.
        lineStartSample = juce::jlimit (0, 2047, lineStartSample);
        lineEndSample = juce::jlimit (0, 2047, lineEndSample);
        controller->startEditorOperation (11, curvature, lineStartSample, lineEndSample, lineStartValue, lineEndValue);
        return;
    }

    // The press point opens the stroke. It is worked out again on each drag event, and the test
    // keeps it from being added twice.
    const DrawPoint start { (float) (downX * 2047 / juce::jmax (1, w)), valueOfY (downY) };
    if (! drawnPoints.contains (start))
        drawnPoints.add (start);
    drawnPoints.add ({ (float) sampleOfX (juce::jlimit (0, w, x)), valueOfY (y) });
    applyFreehandStroke();
}

void QUOXOscilloscope::applyFreehandStroke()
{
    auto* bank = getBank();
    if (bank == nullptr || drawnPoints.size() < 1)
        return;
    const auto points = drawnPoints;
    const int frequencyMode = processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load();
    // The whole stroke so far is drawn each time: an event that found a worker editing is not
    // lost, the next one draws it again.
    QUOXWaveTableViewEdits::editTable (*bank, [&points, frequencyMode] (CQUOXWaveTable& table) {
        const int last = QUOXWaveTableViewEdits::lastPosition (table);
        if (last < 0)
            return false;
        // With several positions selected the same stroke is drawn into each of them, otherwise
        // only into the selected one.
        int first = juce::jlimit (0, last, table.selectedWTPos.load()), end = first;
        if (table.multiSelect.load())
        {
            first = juce::jlimit (0, last, table.multiSelectBegin.load());
            end = juce::jlimit (first, last, table.multiSelectEnd.load());
        }
        for (int p = first; p <= end; ++p)
        {
            auto cycle = table.positions[(size_t) p].naiveTable;
            // Ensures a full cycle, since the loop below writes at indices up to 2047.
            cycle.resize ((size_t) CQUOXWaveTable::kCycleLength, 0.0f);
            for (int k = 0; k < points.size(); ++k)
            {
                // Each point is joined to the one before it, so a fast drag leaves no gaps. For
                // the first point a and b are the same and a single sample is set.
                const auto& a = points.getReference (juce::jmax (0, k - 1));
                const auto& b = points.getReference (k);
                const int s0 = juce::jlimit (0, 2047, (int) juce::jmin (a.sampleIndex, b.sampleIndex));
                const int s1 = juce::jlimit (0, 2047, (int) juce::jmax (a.sampleIndex, b.sampleIndex));
                for (int s = s0; s <= s1; ++s)
                {
                    const float span = b.sampleIndex - a.sampleIndex;
                    // From sample 100 at level 0 to 104 at level 1, sample 102 gets 0.5. Two
                    // points on the same sample have no span, and the later level wins.
                    const float t = span != 0.0f ? ((float) s - a.sampleIndex) / span : 1.0f;
                    cycle[(size_t) s] = juce::jlimit (-1.0f, 1.0f, a.value + (b.value - a.value) * juce::jlimit (0.0f, 1.0f, t));
                }
            }
            table.setNaiveTable (p, cycle, false, frequencyMode);
        }
        return true;
    });
    if (controller != nullptr)
        controller->viewsDirty = true;
}

void QUOXOscilloscope::mouseUp (const juce::MouseEvent&)
{
    // Clears the anchor, so the next bend starts from its own height.
    arcAnchorY = -1;
}

void QUOXOscilloscope::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEditorInstance())
    {
        // On a panel a double click opens the editor tab; in the editor it selects the whole
        // cycle.
        if (onOpenEditorTab)
            onOpenEditorTab();
        return;
    }
    selectionStartX = 0;
    selectionEndX = getWidth();
    selectionStart = 0;
    selectionEnd = 2047;
    updateContent (true);
}

// Changes the selection by one wheel step. Shift moves it as a whole, a grid widens or narrows it
// by one step at each edge, and otherwise the edges jump to sign changes of the cycle. With
// neither Shift nor a grid, a cycle that is missing or too short leaves the range as it was.
void QUOXOscilloscope::wheelSampleRange (int& start, int& end, bool up, bool shift, int step, const std::vector<float>& cycle)
{
    if (step > 0)
    {
        start = snapToStep (start, step);
        end = snapToStep (end, step);
    }
    if (shift || step > 0)
    {
        const int move = step > 0 ? step : 1;
        if (end >= start)
        {
            // With step 256 and a range of 512 to 1024, wheel up gives 256 to 1280, or 768 to 1280
            // with Shift.
            start += shift ? (up ? move : -move) : (up ? -move : move);
            end += up ? move : -move;
        }
    }
    else if ((int) cycle.size() >= CQUOXWaveTable::kCycleLength)
    {
        const auto c = [&cycle] (int i) { return cycle[(size_t) i]; };
        float p = 0.0f;
        if (up)
        {
            // A product of neighbours that is zero or negative marks a crossing. The loop body
            // runs at least once, so an edge already on a crossing moves on to the next. The
            // bounds keep start - 1 and end + 1 inside the cycle.
            if (start >= 1)
                do
                {
                    p = c (start) * c (start - 1);
                    --start;
                } while (p > 0.0f && start >= 1);
            if (end <= 2046)
                do
                {
                    p = c (end) * c (end + 1);
                    ++end;
                } while (p > 0.0f && end <= 2046);
        }
        else
        {
            // Narrowing moves both edges inwards to the next crossing, start first. They stop
            // where they meet, so they cannot pass each other.
            while (start < end)
            {
                p = c (start) * c (start + 1);
                ++start;
                if (p <= 0.0f)
                    break;
            }
            if (start < end)
                do
                {
                    p = c (end) * c (end - 1);
                    --end;
                } while (p > 0.0f && start < end);
        }
    }
    // A range that turned inside out becomes empty at its start before both ends are limited to
    // the cycle.
    if (end < start)
        end = start;
    start = juce::jlimit (0, 2047, start);
    end = juce::jlimit (0, 2047, end);
}

void QUOXOscilloscope::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A sideways scroll (no vertical delta) is no turn of the wheel: it goes on to the parent, as
    // does every wheel event outside the editor's select mode.
    if (! isEditorInstance() || processor == nullptr || processor->wtEditorDrawMode != 0 || wheel.deltaY == 0.0f)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    controller->takeEditSnapshot();
    std::vector<float> cycle;
    if (auto snapshot = controller->getEditSnapshot())
    {
        auto* bank = getBank();
        const auto current = bank != nullptr ? bank->getCurrentWaveTable() : nullptr;
        const int selected = current != nullptr ? current->selectedWTPos.load() : 0;
        const int last = QUOXWaveTableViewEdits::lastPosition (*snapshot);
        // The snapshot may have fewer positions than the current table. A selected index it does
        // not hold falls back to position 0.
        if (last >= 0)
            cycle = snapshot->positions[(size_t) (juce::isPositiveAndNotGreaterThan (selected, last) ? selected : 0)].naiveTable;
    }
    wheelSampleRange (selectionStart, selectionEnd, wheel.deltaY > 0.0f, e.mods.isShiftDown(), gridStep(), cycle);
    controller->resetEditSliders();
    drawOverlay();
    repaint();
}

bool QUOXOscilloscope::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! isEditorInstance())
        return false;
    // What the wavetable reader decodes: the framework's basic formats (MP3 among them here).
    for (auto& f : files)
        for (auto* extension : { ".mp3", ".wav", ".aif", ".aiff", ".flac" })
            if (f.endsWithIgnoreCase (extension))
                return true;
    return false;
}

void QUOXOscilloscope::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isEditorInstance())
        return;
    // Only the first file is handed to the controller; an empty list gives an empty path.
    controller->loadWaveTableFileByPath (juce::File (files.isEmpty() ? juce::String() : files[0]));
}

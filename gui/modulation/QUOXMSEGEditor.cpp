/*
 * Draws one envelope into a background image and turns mouse gestures, menu commands and typed
 * values into changes of its record. Edits go through editRecord, which changes the edited record
 * under its lock and sets needsRecalc; the handlers then call render, which copies the record into
 * a Snapshot and paints from that copy. The timer collects flags raised on the two records and
 * decides between a full render, new slider values and a mere overlay repaint. Drawing and hit
 * testing share one geometry (margins, drawWidth, drawHeight, scaleX, scaleY), so a formula
 * changed in render must also change in pointPositions and valuesAt. The overlay reuses areaPath
 * from the last render to place the voice marks on the curve.
 */
#include "gui/modulation/QUOXMSEGEditor.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/parameters/QUOXConstants.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXPositionEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
using namespace QUOXModulationDrawing;

juce::Colour hovered (juce::Colour c, bool isHover)
{
    return isHover ? c.contrasting (0.3f) : c;
}
} // namespace

// The render is forced because the component is not yet on screen here, and an unforced one draws
// only while showing. With either record null it returns at once and leaves no picture.
QUOXMSEGEditor::QUOXMSEGEditor (QUOXAudioProcessor* p, CQUOXMSEGData* edited, CQUOXMSEGData* audio, int index)
    : QUOXModulationPicture (p), editedData (edited), audioData (audio), msegIndex (index)
{
    startTimer (kTimerMs);
    resized();
    render (true);
}

QUOXMSEGEditor::~QUOXMSEGEditor() = default;

// Theme colours are baked into the background image, so a plain repaint would keep showing the old
// ones.
void QUOXMSEGEditor::lookAndFeelChanged()
{
    render (true);
}

// The request is raised while the lock is still held and after the change has run, so whoever sees
// it and then takes the lock finds the finished edit. It is raised even when change decides to
// write nothing, so a stale index costs one needless recalculation and no more. With no record the
// change is not called at all.
void QUOXMSEGEditor::editRecord (const std::function<void (CQUOXMSEGData&)>& change)
{
    if (editedData == nullptr)
        return;
    const juce::ScopedLock lock (editedData->editLock);
    change (*editedData);
    editedData->needsRecalc.store (1, std::memory_order_release);
}

//==============================================================================
QUOXMSEGEditor::Snapshot QUOXMSEGEditor::takeSnapshot()
{
    // Everything the picture needs is read under one lock, so points, times and flags belong to
    // the same state of the record. This is also a writing step: it may zero phase times below,
    // which means that rendering alone can change the record.
    Snapshot s;
    const juce::ScopedLock lock (editedData->editLock);
    auto& d = *editedData;
    const auto count = juce::jmin (d.controlPoints.size(), (size_t) kMaxDrawnPoints);
    s.points.assign (d.controlPoints.begin(), d.controlPoints.begin() + (std::ptrdiff_t) count);
    // The attack phase runs from the first point to the decay marker. A marker on point 0 would
    // give it no length, so the index must be at least 1.
    s.hasAttack = d.lastDecayIndex() >= 1;
    s.hasRelease = CQUOXMSEGData::hasSustainPoint (d.controlPoints);
    // A phase without its marker has no time: the record follows what the picture shows.
    bool changedTimes = false;
    if (! s.hasAttack && (d.attackTime != 0.0 || d.m_fAttackTimeExternalSet != 0.0))
    {
        d.attackTime = d.m_fAttackTimeExternalSet = 0.0;
        changedTimes = true;
    }
    if (! s.hasRelease && (d.releaseTime != 0.0 || d.m_fReleaseTimeExternalSet != 0.0))
    {
        d.releaseTime = d.m_fReleaseTimeExternalSet = 0.0;
        changedTimes = true;
    }
    // Requested only when a time really went to zero. The next render finds the times already
    // cleared and asks for nothing, so drawing does not keep the recalculation going.
    if (changedTimes)
        d.needsRecalc.store (1, std::memory_order_release);
    s.envMode = d.env_mode;
    s.synch = d.m_bSynch;
    s.timeBeats = d.m_uTimeBeats;
    s.attackTime = d.attackTime;
    s.decayTime = d.decayTime;
    s.releaseTime = d.releaseTime;
    s.attackExternal = d.m_fAttackTimeExternalSet;
    s.decayExternal = d.m_fDecayTimeExternalSet;
    s.releaseExternal = d.m_fReleaseTimeExternalSet;
    s.attackSteps = d.m_fAttackSteps;
    s.decaySteps = d.m_fDecaySteps;
    s.releaseSteps = d.m_fReleaseSteps;
    return s;
}

// Works from back to front: beat grid, markers, curve, bend handles, point dots, filled area,
// labels. The first two checks leave the old image as it is when a record is missing or
// beginRender declines.
void QUOXMSEGEditor::render (bool force)
{
    if (editedData == nullptr || audioData == nullptr)
        return;
    if (! beginRender (force))
        return;
    const float zoom = sizeFactor (processor);
    // Measured in image pixels, not component units, which is why mouseDown divides it by scaleX.
    // The circles use it as their diameter while findHit reaches that far to each side, so the
    // sensitive square is twice as wide as the drawn circle.
    hitRadius = zoom * 8.0f * scaleX;
    juce::Graphics g (backgroundImage);

    const auto snap = takeSnapshot();
    const auto font = defaultFont (processor, drawWidth * 0.016f);
    g.setFont (font);
    // Phases that are absent do not count. With a decay of 300 ms, an attack of 100 ms and no
    // sustain marker the total is 400 ms, whatever release time is stored.
    const double total = snap.decayExternal + (snap.hasAttack ? snap.attackExternal : 0.0)
                         + (snap.hasRelease ? snap.releaseExternal : 0.0);
    const float lineWidth = zoom * scaleX;

    // The grid needs the tempo from the engine, so without a processor it is left out even when
    // the envelope is synchronised.
    if (snap.synch && processor != nullptr)
    {
        const auto c = theme (processor, 108);
        for (const auto& line : beatGrid (total, snap.timeBeats, processor->engine.m_settingsObject.m_dBpm.load(), marginX, drawWidth))
        {
            g.setColour (line.bold ? c.withAlpha ((juce::uint8) 0xff) : c.withAlpha ((juce::uint8) 0x66));
            g.drawLine (line.x, 0.0f, line.x, drawHeight, lineWidth);
        }
    }

    // Mode 0 fills from the bottom edge. The other modes fill from the middle, where a yVal of 0.5
    // lies, so values above and below it spread out in both directions.
    const float baseline = snap.envMode == 0 ? marginY + drawHeight : marginY + drawHeight / 2.0f;
    // A member, not a local, because drawOverlay later intersects it with each voice's line. It
    // must be rebuilt on each render, or the dots would sit on an outdated curve.
    areaPath.clear();
    areaPath.setUsingNonZeroWinding (true);
    // The curve is stroked as one path and the circles stamped from one small picture each: an
    // envelope of a thousand points then draws in a few milliseconds.
    juce::Path curve;
    std::vector<juce::Point<float>> handles, dots;
    handles.reserve (snap.points.size());
    dots.reserve (snap.points.size());
    float x0 = 0.0f, y0 = 0.0f;
    for (size_t i = 0; i < snap.points.size(); ++i)
    {
        const auto& pt = snap.points[i];
        const float X = marginX + (float) pt.xVal * drawWidth;
        // Image y grows downwards while yVal grows upwards, hence the 1 - yVal: a value of 1 lands
        // on marginY and 0 on marginY + drawHeight.
        const float Y = marginY + (1.0f - (float) pt.yVal) * drawHeight;
        if (pt.isDecay || pt.isLoopStart || pt.isSustain || pt.isMPELift)
        {
            g.setColour (theme (processor, 170));
            g.drawLine (X, marginY, X, marginY + drawHeight, 2.0f * lineWidth);
            const float s = zoom * 18.0f * scaleX;
            juce::Path triangle;
            triangle.addTriangle (X, marginY, X, marginY + s, X + s, marginY + s / 2.0f);
            g.fillPath (triangle);
            g.setColour (theme (processor, 0));
            const float side = zoom * 14.0f * scaleX;
            // One letter is shown even when a point carries several flags: loop start wins over
            // sustain, sustain over decay, and M appears only when none of those is set.
            const char* letter = pt.isLoopStart ? "L" : pt.isSustain ? "S" : pt.isDecay ? "D" : "M";
            g.drawText (letter, juce::Rectangle<float> (X + 2.0f, marginY + 2.0f, side, side), juce::Justification::centredLeft, false);
        }
        if (i == 0)
        {
            areaPath.startNewSubPath (marginX, baseline);
            areaPath.lineTo (X, Y);
        }
        else
        {
            // Each segment is built on its own first, because its handle has to be looked up on
            // this piece alone. The same curve then goes into the area to fill and into the line
            // to stroke.
            juce::Path segment;
            segment.startNewSubPath (x0, y0);
            const float cy = addCurve (segment, x0, y0, X, Y, pt.curvy);
            addCurve (areaPath, x0, y0, X, Y, pt.curvy);
            curve.addPath (segment);
            // Taking the nearest point of the path keeps the handle on the drawn line however far
            // the segment is bent.
            juce::Point<float> handle;
            segment.getNearestPoint ({ (x0 + X) / 2.0f - marginX, cy - marginY }, handle, {}, 0.6f);
            handles.push_back (handle);
        }
        // Collected for each point, whereas handles start at the second one: n points give n dots
        // and n - 1 handles.
        dots.push_back ({ X, Y });
        x0 = X;
        y0 = Y;
    }

    g.setColour (theme (processor, 171));
    g.strokePath (curve, juce::PathStrokeType (lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    const auto stamp = [&] (juce::Colour fill, bool outlined) {
        // The extra room holds the outline, which reaches half a line width beyond the circle, and
        // its soft edge. With hitRadius 8 and lineWidth 1 the side is ceil (10) + 2 = 12, so a
        // circle of 8 has 2 pixels free all round.
        const int side = (int) std::ceil (hitRadius + 2.0f * lineWidth) + 2;
        juce::Image sprite (juce::Image::ARGB, side, side, true);
        juce::Graphics sg (sprite);
        const auto circle = juce::Rectangle<float> (hitRadius, hitRadius).withCentre ({ (float) side / 2.0f, (float) side / 2.0f });
        sg.setColour (fill);
        sg.fillEllipse (circle);
        if (outlined)
        {
            sg.setColour (theme (processor, 173));
            sg.drawEllipse (circle, lineWidth);
        }
        return sprite;
    };
    // Draws all circles of one kind from two prepared images, plain and hovered. firstIndex turns
    // a position in the list into a point index: handle 0 belongs to the segment that ends at
    // point 1, so handles pass 1 and dots pass 0. The hover index carries no kind, so a point's
    // dot and the handle of the segment ending there light up together.
    const auto drawStamps = [&] (const std::vector<juce::Point<float>>& centres, int firstIndex, int colourId, bool outlined) {
        const auto plain = stamp (theme (processor, colourId), outlined);
        const auto hover = stamp (hovered (theme (processor, colourId), true), outlined);
        const float half = (float) plain.getWidth() / 2.0f;
        for (size_t k = 0; k < centres.size(); ++k)
            g.drawImageAt ((int) k + firstIndex == hoverIndex ? hover : plain, juce::roundToInt (centres[k].x - half),
                           juce::roundToInt (centres[k].y - half));
    };
    // Handles go first so that a point's dot stays on top where the two overlap on a short
    // segment.
    drawStamps (handles, 1, 172, true);
    drawStamps (dots, 0, 174, false);

    if (! snap.points.empty())
    {
        // Leads the outline back down to the baseline at the right edge, and filling closes it
        // along the baseline. With no points the path has no start, hence the check above.
        areaPath.lineTo (marginX + drawWidth, baseline);
        const auto c = theme (processor, 171);
        juce::ColourGradient gradient (c.withAlpha ((juce::uint8) (snap.envMode == 0 ? 0 : 0x66)), marginX, drawHeight,
                                       c.withAlpha ((juce::uint8) 0x66), marginX, marginY, false);
        // The extra stop makes the fill fade out at the middle baseline and grow stronger towards
        // both edges. In mode 0 the two end stops suffice, from clear at the bottom to tinted at
        // the top.
        if (snap.envMode != 0)
            gradient.addColour (0.5, c.withAlpha ((juce::uint8) 0));
        g.setGradientFill (gradient);
        g.fillPath (areaPath);
    }

    drawLabels (g, snap, total, font);
    endRender();
}

void QUOXMSEGEditor::drawLabels (juce::Graphics& g, const Snapshot& snap, double totalMs, const juce::Font& font)
{
    const int W = backgroundImage.getWidth(), H = backgroundImage.getHeight();
    const int q = W / 4;
    const int h = (int) font.getHeight();
    const auto c = theme (processor, 0);
    const auto solid = c.withAlpha ((juce::uint8) 0xff), dim = c.withAlpha ((juce::uint8) 0x4c);
    const auto steps = [] (double v) { return roundedNumber ((double) (float) v); };
    juce::String texts[4];
    texts[0] = "Total   " + roundedNumber (totalMs) + " ms";
    if (snap.synch)
    {
        // An index outside the name table gives an empty division name instead of reading past the
        // table.
        const juce::String division = snap.timeBeats >= 0 && snap.timeBeats < TimeBeatsNames.size() ? TimeBeatsNames[snap.timeBeats] : juce::String();
        texts[0] += " in " + division + " beats";
        texts[1] = "Attack  " + steps (snap.attackSteps);
        texts[2] = "Decay   " + steps (snap.decaySteps);
        texts[3] = "Release " + steps (snap.releaseSteps);
    }
    else
    {
        texts[1] = "Attack  " + roundedNumber (snap.attackTime) + " ms";
        texts[2] = "Decay   " + roundedNumber (snap.decayTime) + " ms";
        texts[3] = "Release " + roundedNumber (snap.releaseTime) + " ms";
    }
    for (int cell = 0; cell < 4; ++cell)
    {
        // Total and Decay apply to every envelope and stay solid. Attack and Release are dimmed
        // when their marker is missing, by the same flags that drop them from the total.
        const bool dimmed = (cell == 1 && ! snap.hasAttack) || (cell == 3 && ! snap.hasRelease);
        g.setColour (dimmed ? dim : solid);
        g.drawText (texts[cell], juce::Rectangle<int> (cell * q, H - h - 2, q, h + 2), juce::Justification::centred, false);
    }
}

// Draws a vertical line and a dot for each active display slot on a layer of its own, so moving
// voices do not need the whole picture rendered again.
void QUOXMSEGEditor::drawOverlay()
{
    if (audioData == nullptr || editedData == nullptr || ! resetOverlay() || ! (drawWidth > 0.0f))
        return;
    juce::Graphics g (overlayImage);

    // Only the x values are copied under the lock, and the drawing below runs without it. The
    // engine's wait is therefore limited to this short loop.
    std::vector<double> xs;
    {
        const juce::ScopedLock lock (editedData->editLock);
        const auto count = juce::jmin (editedData->controlPoints.size(), (size_t) kMaxDrawnPoints);
        xs.reserve (count);
        for (size_t i = 0; i < count; ++i)
            xs.push_back (editedData->controlPoints[i].xVal);
    }
    const float zoom = sizeFactor (processor);
    const auto mark = theme (processor, 169);
    const auto lineColour = playLineColour (processor);
    for (int v = 0; v < CQUOXMSEGData::kNumDisplaySlots; ++v)
    {
        if (editedData->displayActive[v].load (std::memory_order_relaxed) == 0)
            continue;
        const int j = editedData->displaySegment[v].load (std::memory_order_relaxed);
        // Segment j runs from point j to point j + 1, so the last point starts none. The slot
        // values are read separately from the points and may refer to an envelope that has since
        // lost some, and this check keeps both lookups inside xs. An empty list gives a bound of
        // -1 and rejects each slot.
        if (j < 0 || j >= (int) xs.size() - 1)
            continue;
        const int n = audioData->displayLength[v].load (std::memory_order_relaxed);
        const int p = audioData->displayPosition[v].load (std::memory_order_relaxed);
        // Interpolates between the segment's ends: from 0.2 to 0.6 with position 50 of 200 the
        // result is 0.2 + 0.4 * 0.25 = 0.3. A length below 1 would divide by zero, so such a
        // segment counts as already finished and the line stands at its end.
        const double x = n < 1 ? xs[(size_t) j + 1] : xs[(size_t) j] + (xs[(size_t) j + 1] - xs[(size_t) j]) * (double) ((float) p / (float) n);
        const float X = drawWidth * (float) x + marginX;
        const juce::Line<float> line (X, marginY, X, marginY + drawHeight);
        g.setColour (lineColour);
        g.drawLine (line, zoom * scaleX);
        // The bottom end of the line is the fallback for a line that crosses the area path
        // nowhere.
        auto dot = line.getEnd();
        juce::Point<float> crossing;
        if (firstCrossing (areaPath, line, crossing))
            dot = crossing;
        g.setColour (mark.withAlpha ((juce::uint8) 0xb2));
        g.fillEllipse (juce::Rectangle<float> (hitRadius, hitRadius).withCentre (dot));
    }
}

//==============================================================================
void QUOXMSEGEditor::updateTimeSliders()
{
    if (processor == nullptr)
        return;
    double attack, decay, release, sustain;
    bool synch;
    int timeBeats, n;
    {
        const juce::ScopedLock lock (editedData->editLock);
        attack = editedData->attackTime;
        decay = editedData->decayTime;
        release = editedData->releaseTime;
        sustain = editedData->sustainLevel;
        synch = editedData->m_bSynch;
        timeBeats = editedData->m_uTimeBeats;
        n = editedData->msegIndex + 1;
    }
    const double fraction = QUOXVoiceParameterTables::beatFraction (timeBeats);
    const float msPerBeat = (float) QUOXVoiceParameterTables::msPerBeat (processor->engine.m_settingsObject.m_dBpm.load());
    // Guards the division in quotient. When the envelope is synchronised but its beat fraction is
    // not positive, neither steps nor times are written to the sliders and only the sustain level
    // is updated.
    const bool stepsKnown = synch && fraction > 0.0;
    // Counts how many beat divisions fit into a time: at 500 ms per beat and a fraction of 0.5 one
    // step lasts 250 ms, so 1000 ms are 4 steps. The narrowing to float makes the same input give
    // the same stored value, which the exact comparison further down depends on.
    const auto quotient = [&] (double ms) { return (double) (float) (ms / (fraction * (double) msPerBeat)); };
    const double steps[3] = { stepsKnown ? quotient (attack) : 0.0, stepsKnown ? quotient (decay) : 0.0, stepsKnown ? quotient (release) : 0.0 };
    // Slider ids count envelopes from 1 while msegIndex counts from 0, so index 1 addresses ids
    // such as m_fAttackSteps_MSEG2.
    const juce::String suffix = "_MSEG" + juce::String (n);
    for (auto* slider : processor->parameterSliders)
    {
        if (slider == nullptr)
            continue;
        const auto id = slider->getComponentID();
        const auto set = [&] (const char* name, double value) {
            // Set without notification, because the value comes from the record. Telling the
            // slider's listeners would send it back as if the user had moved the control.
            if (id.equalsIgnoreCase (name + suffix))
                slider->setValue (value, juce::dontSendNotification);
        };
        set ("m_fSustainLevel", 100.0 * sustain);
        if (stepsKnown)
        {
            set ("m_fAttackSteps", steps[0]);
            set ("m_fDecaySteps", steps[1]);
            set ("m_fReleaseSteps", steps[2]);
        }
        else if (! synch)
        {
            set ("m_fAttackTime", attack);
            set ("m_fDecayTime", decay);
            set ("m_fReleaseTime", release);
        }
    }
    if (stepsKnown)
    {
        // The step counts are part of the envelope: storing them is an edit like any other, so
        // the played and the saved copy receive them.
        const juce::ScopedLock lock (editedData->editLock);
        auto& d = *editedData;
        // Writes and raises the request only for a real difference. Otherwise each pass would ask
        // for another recalculation although nothing had changed.
        if (d.m_fAttackSteps != steps[0] || d.m_fDecaySteps != steps[1] || d.m_fReleaseSteps != steps[2])
        {
            d.m_fAttackSteps = steps[0];
            d.m_fDecaySteps = steps[1];
            d.m_fReleaseSteps = steps[2];
            d.needsRecalc.store (1, std::memory_order_release);
        }
    }
}

void QUOXMSEGEditor::timerCallback()
{
    if (audioData == nullptr || editedData == nullptr)
        return;
    // Exchange reads and clears the flag in one step, so a change signalled just afterwards stays
    // set for the next tick. Separate load and store calls could wipe it out unseen.
    if (editedData->timesChanged.exchange (0) != 0)
    {
        updateTimeSliders();
        needsRender = true;
    }
    if (audioData->shapeChanged.exchange (0) != 0)
        needsRender = true;
    // Moving voices only mark the overlay dirty; the costly background picture stays as it is.
    if (audioData->positionsChanged.exchange (0) != 0)
    {
        overlayDirty = true;
        repaint();
    }
    if (needsRender)
        render (false);
}

//==============================================================================
std::vector<juce::Point<float>> QUOXMSEGEditor::pointPositions() const
{
    // The inverse of scaling to the image: positions are computed as in render and then divided by
    // the scale, which gives component coordinates that can be compared with the mouse. An unset
    // scale yields an empty list, so findHit reports no hit instead of dividing by zero.
    std::vector<juce::Point<float>> positions;
    if (editedData == nullptr || scaleX <= 0.0f || scaleY <= 0.0f)
        return positions;
    const juce::ScopedLock lock (editedData->editLock);
    positions.reserve (editedData->controlPoints.size());
    for (const auto& pt : editedData->controlPoints)
        positions.push_back ({ (marginX + (float) pt.xVal * drawWidth) / scaleX, (marginY + (1.0f - (float) pt.yVal) * drawHeight) / scaleY });
    return positions;
}

// A point is hit inside a square of r to each side; a segment is hit anywhere in the column
// between its end points, at any height. With points at x 100 and 200 and r 8, x 150 hits the
// segment, while x 195 far above or below the point hits nothing. The loop does not stop at the
// first match, so among overlapping points the one with the highest index wins.
QUOXMSEGEditor::Hit QUOXMSEGEditor::findHit (float mx, float my, float r) const
{
    Hit hit;
    const auto positions = pointPositions();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto p = positions[i];
        if (std::abs (p.x - mx) <= r && std::abs (p.y - my) <= r)
            hit = { (int) i, false };
        else if (i >= 1 && mx < p.x - r && mx > positions[i - 1].x + r)
            hit = { (int) i, true };
    }
    return hit;
}

// Converts component coordinates back to envelope values, undoing pointPositions. Positions in the
// margins or outside the editor are limited to 0 and 1, so a drag may leave the window.
juce::Point<float> QUOXMSEGEditor::valuesAt (float px, float py) const
{
    if (! (drawWidth > 0.0f) || ! (drawHeight > 0.0f))
        return {};
    const float x = (px * scaleX - marginX) / drawWidth;
    const float y = 1.0f - (py * scaleY - marginY) / drawHeight;
    return { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y) };
}

// Keeps the points in order of x: a point between neighbours at 0.2 and 0.6 that is asked to go to
// 0.9 stops at 0.6. The first point is bounded by 0 and the last by 1. The caller guarantees that
// i is a valid index and holds the edit lock when points belongs to the record.
void QUOXMSEGEditor::clampToNeighbours (std::vector<MSEGControlPoint>& points, int i) const
{
    const double lo = i > 0 ? points[(size_t) i - 1].xVal : 0.0;
    const double hi = i + 1 < (int) points.size() ? points[(size_t) i + 1].xVal : 1.0;
    auto& pt = points[(size_t) i];
    // Ordering the two bounds keeps jlimit's precondition that the lower one is not above the
    // upper one, even if the neighbours are out of order.
    pt.xVal = juce::jlimit (juce::jmin (lo, hi), juce::jmax (lo, hi), pt.xVal);
    pt.yVal = juce::jlimit (0.0, 1.0, pt.yVal);
}

// Caller holds the edit lock.
void QUOXMSEGEditor::updateMarkers()
{
    auto& d = *editedData;
    d.loopStartIndex = -1;
    d.sustainIndex = -1;
    for (size_t i = 0; i < d.controlPoints.size(); ++i)
    {
        if (d.controlPoints[i].isLoopStart)
            d.loopStartIndex = (int) i;
        if (d.controlPoints[i].isSustain)
            d.sustainIndex = (int) i;
    }
    d.loopEnabled = d.loopStartIndex >= 0 && d.sustainIndex >= 0;
}

// Caller holds the edit lock.
void QUOXMSEGEditor::cleanUpTimes()
{
    auto& d = *editedData;
    if (d.lastDecayIndex() < 1)
        d.attackTime = d.m_fAttackTimeExternalSet = 0.0;
    if (! CQUOXMSEGData::hasSustainPoint (d.controlPoints))
        d.releaseTime = d.m_fReleaseTimeExternalSet = 0.0;
}

void QUOXMSEGEditor::mouseDown (const juce::MouseEvent& e)
{
    if (editedData == nullptr)
        return;
    const auto mods = e.mods;
    const float mx = (float) juce::roundToInt (e.position.x), my = (float) juce::roundToInt (e.position.y);
    pressPosition = { mx, my };
    // The radius is kept in image pixels, so it is brought to component units to match the mouse
    // position.
    const auto hit = findHit (mx, my, hitRadius / (scaleX > 0.0f ? scaleX : 1.0f));
    int pointsAtPress = 0;
    {
        const juce::ScopedLock lock (editedData->editLock);
        pointsAtPress = (int) editedData->controlPoints.size();
        dragCurve = hit.isSegment;
        // The hit was found before this lock was taken, so its index is checked again. The bend at
        // the press is remembered because mouseDrag works from it.
        if (hit.isSegment && hit.index < pointsAtPress)
            dragStartCurvy = editedData->controlPoints[(size_t) hit.index].curvy;
    }

    // A double-click resets what it hits: a segment to the middle bend of 0.5, a point to 0.5 in
    // mode 1 and to 0 otherwise, which puts it on the baseline in modes 0 and 1.
    if (e.getNumberOfClicks() > 1 && (mods.isLeftButtonDown() || mods.isCtrlDown()) && hit.index >= 0)
    {
        editRecord ([&] (CQUOXMSEGData& d) {
            if (hit.index >= (int) d.controlPoints.size())
                return;
            auto& pt = d.controlPoints[(size_t) hit.index];
            if (hit.isSegment)
            {
                pt.curvy = 0.5f;
                // The second click can go straight into a drag, which has to start from the reset
                // bend and not from the one read above.
                dragStartCurvy = 0.5f;
                return;
            }
            pt.yVal = d.env_mode == 1 ? 0.5 : 0.0;
            clampToNeighbours (d.controlPoints, hit.index);
            d.normalizeControlPoints();
        });
        if (processor != nullptr)
            processor->undoManager.beginNewTransaction();
        needsRender = true;
        render (false);
    }

    if (mods.isPopupMenu() || mods.isCtrlDown())
    {
        // The menu answers later, when this editor may already be gone; the safe pointer turns
        // that answer into nothing. The hit and the point count are captured by value, so the
        // command refers to the moment of the press.
        juce::Component::SafePointer<QUOXMSEGEditor> safe (this);
        auto callback = [safe, hit, pointsAtPress, mx, my] (int result) {
            if (auto* editor = safe.getComponent())
                editor->runCommand (result, hit.index, pointsAtPress, mx, my);
        };
        const auto menu = buildMenu (hit);
        if (showMenu)
            showMenu (menu, callback);
        else
        {
            auto m = menu;
            m.setLookAndFeel (&getLookAndFeel());
            m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), callback);
        }
        // Leaves before dragIndex is set, so a press that opens the menu cannot start a drag.
        return;
    }

    if (mods.isLeftButtonDown() && hit.index >= 0)
    {
        if (processor != nullptr)
            processor->undoManager.beginNewTransaction();
        // From here on mouseDrag acts. The transaction opened just before separates this drag from
        // earlier undo steps.
        dragIndex = hit.index;
    }
}

void QUOXMSEGEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (editedData == nullptr || dragIndex < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    const float px = pressPosition.x + (float) offset.x, py = pressPosition.y + (float) offset.y;
    const int index = dragIndex;
    editRecord ([&] (CQUOXMSEGData& d) {
        // The record may have been replaced since the press (a preset load): an index it no
        // longer has is not written.
        if (index >= (int) d.controlPoints.size())
            return;
        auto& pt = d.controlPoints[(size_t) index];
        if (dragCurve)
        {
            const float h = (float) juce::jmax (1, getHeight());
            // Worked out from the press and not from the last event, so rounding does not add up.
            // Dragging up raises the value: 50 pixels in an editor 400 high turn 0.5 into 0.75,
            // and half the height covers the full range.
            pt.curvy = juce::jlimit (0.0f, 1.0f, dragStartCurvy - 2.0f * (py - pressPosition.y) / h);
            return;
        }
        const auto v = valuesAt (px, py);
        pt.xVal = v.x;
        pt.yVal = v.y;
        clampToNeighbours (d.controlPoints, index);
        d.normalizeControlPoints();
    });
    needsRender = true;
    render (false);
}

void QUOXMSEGEditor::mouseUp (const juce::MouseEvent&)
{
    dragIndex = -1;
    dragCurve = false;
    dragStartCurvy = 0.5f;
    markPatternEdited (processor);
}

void QUOXMSEGEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = findHit ((float) juce::roundToInt (e.position.x), (float) juce::roundToInt (e.position.y), hitRadius);
    if (hit.index >= 0)
        hoverIndex = hit.index;
    if (hoverIndex != -1)
    {
        needsRender = true;
        render (false);
    }
}

void QUOXMSEGEditor::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    needsRender = true;
    render (false);
}

//==============================================================================
juce::PopupMenu QUOXMSEGEditor::buildMenu (const Hit& hit)
{
    juce::PopupMenu menu;
    if (hit.index >= 0 && ! hit.isSegment)
    {
        menu.addSectionHeader ("Control point");
        menu.addItem (deletePoint, "Delete control point");
        menu.addSeparator();
        menu.addItem (typeInX, "Type in x value");
        menu.addItem (typeInY, "Type in y value");
        menu.addSeparator();
        menu.addSectionHeader ("ADSR and loop section");
        menu.addItem (toggleDecay, "Toggle decay point (attack phase)");
        menu.addItem (toggleLoopStart, "Toggle loop start");
        menu.addItem (toggleSustain, "Toggle sustain (loop end / release phase)");
        menu.addItem (toggleMPELift, "Toggle MPE lift (release velocity)");
        menu.addItem (clearLoopPoints, "Clear loop points");
    }
    else if (hit.index >= 0)
    {
        menu.addSectionHeader ("Control point");
        menu.addItem (addPoint, "Add control point");
    }
    menu.addSeparator();
    menu.addSectionHeader ("Copy & Paste");
    menu.addItem (copyMSEG, "Copy MSEG");
    menu.addItem (pasteMSEG, "Paste MSEG");
    return menu;
}

// Commands that change the envelope break out of the switch and share the render and the edit mark
// at the end. Copying and opening the value dialog return early because they change nothing, as
// does an unknown id, including the 0 of a dismissed menu.
void QUOXMSEGEditor::runCommand (int commandId, int d, int pointsAtPress, float mx, float my)
{
    if (editedData == nullptr || processor == nullptr)
        return;
    auto& settings = processor->engine.m_settingsObject;
    // Gives the flag to point d alone, or takes it away if d already had it, and returns whether
    // it is now set. It indexes without a check, so it may be used only inside onPoint.
    const auto exclusiveToggle = [d] (CQUOXMSEGData& r, bool MSEGControlPoint::*flag) {
        const bool had = r.controlPoints[(size_t) d].*flag;
        for (auto& pt : r.controlPoints)
            pt.*flag = false;
        r.controlPoints[(size_t) d].*flag = ! had;
        return ! had;
    };
    // Checks the index under the lock, since the record may have shrunk while the menu was open.
    // The change then runs with a valid d.
    const auto onPoint = [&] (const std::function<void (CQUOXMSEGData&)>& change) {
        editRecord ([&] (CQUOXMSEGData& r) {
            if (d >= 0 && d < (int) r.controlPoints.size())
                change (r);
        });
    };

    switch (commandId)
    {
        case addPoint:
        {
            const auto positions = pointPositions();
            editRecord ([&] (CQUOXMSEGData& r) {
                // Positions were read before this lock and the count dates from the press, so the
                // smallest of the three sizes bounds the search.
                const int limit = juce::jmin (pointsAtPress, (int) r.controlPoints.size(), (int) positions.size());
                int k = -1;
                for (int i = 0; i < limit && k < 0; ++i)
                    if (positions[(size_t) i].x >= mx)
                        k = i;
                if (k < 0 || (int) r.controlPoints.size() >= CQUOXMSEGData::kMaxControlPoints)
                    return;
                r.controlPoints.insert (r.controlPoints.begin() + k, MSEGControlPoint {});
                // The insertion moves the later points up by one, so the stored marker indices
                // must be found again before the record is used further.
                updateMarkers();
                r.normalizeControlPoints();
                const auto v = valuesAt (mx, my);
                r.controlPoints[(size_t) k].xVal = v.x;
                r.controlPoints[(size_t) k].yVal = v.y;
                clampToNeighbours (r.controlPoints, k);
                r.normalizeControlPoints();
            });
            break;
        }
        case deletePoint:
            onPoint ([&] (CQUOXMSEGData& r) {
                // With fewer than four points nothing is removed, so a deletion leaves at least
                // three.
                if (r.controlPoints.size() < 4)
                    return;
                r.controlPoints.erase (r.controlPoints.begin() + d);
                updateMarkers();
                r.normalizeControlPoints();
            });
            break;
        case typeInX:
        case typeInY:
            openValueDialog (d, commandId == typeInX);
            return;
        case toggleDecay:
            onPoint ([&] (CQUOXMSEGData& r) {
                // Sustain has to come after decay. Setting decay at point 3 removes a sustain flag
                // at 2, while one at 5 stays; toggleSustain keeps the same order from the other
                // side.
                if (exclusiveToggle (r, &MSEGControlPoint::isDecay))
                    for (int i = 0; i <= d; ++i)
                        r.controlPoints[(size_t) i].isSustain = false;
                updateMarkers();
                cleanUpTimes();
                r.normalizeControlPoints();
            });
            break;
        case toggleLoopStart:
            onPoint ([&] (CQUOXMSEGData& r) {
                exclusiveToggle (r, &MSEGControlPoint::isLoopStart);
                updateMarkers();
                cleanUpTimes();
            });
            break;
        case toggleSustain:
            onPoint ([&] (CQUOXMSEGData& r) {
                // Clears decay from this point to the end, so a sustain point set at or before the
                // decay marker removes it. Taking the flag away leaves the decay marker alone.
                if (exclusiveToggle (r, &MSEGControlPoint::isSustain))
                    for (size_t i = (size_t) d; i < r.controlPoints.size(); ++i)
                        r.controlPoints[i].isDecay = false;
                updateMarkers();
                cleanUpTimes();
                r.normalizeControlPoints();
            });
            break;
        case toggleMPELift:
            onPoint ([&] (CQUOXMSEGData& r) {
                // Unlike the other markers this one is not exclusive: several points may carry it,
                // and toggling one leaves the rest unchanged.
                r.controlPoints[(size_t) d].isMPELift = ! r.controlPoints[(size_t) d].isMPELift;
                updateMarkers();
                cleanUpTimes();
            });
            break;
        case clearLoopPoints:
            onPoint ([&] (CQUOXMSEGData& r) {
                // Removes loop start and sustain from all points but keeps decay and MPE lift.
                // Without a sustain point the release phase ends too, and cleanUpTimes zeroes its
                // time.
                for (auto& pt : r.controlPoints)
                    pt.isSustain = pt.isLoopStart = false;
                updateMarkers();
                cleanUpTimes();
                r.normalizeControlPoints();
            });
            break;
        case copyMSEG:
        {
            const juce::ScopedLock lock (editedData->editLock);
            settings.m_MSEGClipboard.copyDataFrom (*editedData);
            return;
        }
        case pasteMSEG:
            editRecord ([&] (CQUOXMSEGData& r) {
                // Synchronisation and the beat division are the destination's own parameters.
                const int ownIndex = r.msegIndex;
                const bool ownSynch = r.m_bSynch;
                const int ownTimeBeats = r.m_uTimeBeats;
                r.copyDataFrom (settings.m_MSEGClipboard);
                r.msegIndex = ownIndex;
                r.m_bSynch = ownSynch;
                r.m_uTimeBeats = ownTimeBeats;
            });
            break;
        default: return;
    }
    needsRender = true;
    render (false);
    markPatternEdited (processor);
}

bool QUOXMSEGEditor::applyTypedValue (int index, bool isXValue, float value)
{
    // Not-a-number has to be refused here, because it fails both comparisons in jlimit and would
    // pass through the clamping unchanged.
    if (editedData == nullptr || ! std::isfinite (value))
        return false;
    // Reports from inside the change whether the point still existed, as editRecord itself returns
    // nothing.
    bool written = false;
    editRecord ([&] (CQUOXMSEGData& r) {
        if (index < 0 || index >= (int) r.controlPoints.size())
            return;
        auto& pt = r.controlPoints[(size_t) index];
        if (isXValue)
            pt.xVal = (double) value;
        else
            pt.yVal = (double) value;
        clampToNeighbours (r.controlPoints, index);
        r.normalizeControlPoints();
        written = true;
    });
    if (written)
    {
        needsRender = true;
        render (false);
    }
    return written;
}

// Reads the point under the lock and builds the dialog after releasing it. An index that no longer
// exists opens nothing. The record is not checked for null here; runCommand has done that before
// calling.
void QUOXMSEGEditor::openValueDialog (int d, bool isXValue)
{
    float value = 0.0f, xVal = 0.0f, yVal = 0.0f;
    {
        const juce::ScopedLock lock (editedData->editLock);
        if (d < 0 || d >= (int) editedData->controlPoints.size())
            return;
        xVal = (float) editedData->controlPoints[(size_t) d].xVal;
        yVal = (float) editedData->controlPoints[(size_t) d].yVal;
        value = isXValue ? xVal : yVal;
    }
    auto dialog = std::make_unique<QUOXPositionEditor> (processor, this, isXValue, d, value);
    if (auto* skin = QUOXControlServices::currentSkin (processor))
        dialog->setLookAndFeel (skin);
    dialog->setSize (dialogSize().x, dialogSize().y);
    dialog->setOpaque (true);
    dialog->setValueText (generalNumber ((double) value));
    // Must be noted before the dialog is moved into the call-out box, which leaves the local
    // pointer empty. Being a safe pointer, it turns null by itself once the dialog is deleted.
    openDialog = dialog.get();
    const juce::Rectangle<int> target ((int) (marginX + ((float) getWidth() - 2.0f * marginX) * xVal),
                                       (int) (marginY + ((float) getHeight() - 2.0f * marginY) * (1.0f - yVal)), 1, 1);
    juce::CallOutBox::launchAsynchronously (std::move (dialog), target, this);
}

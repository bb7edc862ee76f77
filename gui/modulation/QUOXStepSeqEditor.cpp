/*
 * Draws a step pattern and turns mouse gestures into step heights. Gestures go through stepAt()
 * and heightAt() to setStep(), which changes the edited record, rebuilds its curve and raises
 * needsRecalc. The way back runs through the audio record: timerCallback() polls its change flags,
 * then renders the background or marks the overlay for redrawing. render() leaves the curve in
 * areaPath, which drawOverlay() later uses to place the play dot, so the two have to share the
 * same geometry. Positions from the mouse are in component units and are scaled to image units
 * before they are compared with the drawing.
 */
#include "gui/modulation/QUOXStepSeqEditor.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXPositionEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationDrawing;

QUOXStepSeqEditor::QUOXStepSeqEditor (QUOXAudioProcessor* p, CQUOXMSEGData* edited, CQUOXMSEGData* audio)
    : QUOXModulationPicture (p), editedData (edited), audioData (audio)
{
    startTimer (kTimerMs);
    resized();
    render (true);
}

QUOXStepSeqEditor::~QUOXStepSeqEditor() = default;

void QUOXStepSeqEditor::lookAndFeelChanged()
{
    render (true);
}

// The count can change as soon as the lock is released, so callers use it for drawing and hit
// tests, while setStep() checks the step again.
int QUOXStepSeqEditor::numSteps() const
{
    if (editedData == nullptr)
        return 0;
    const juce::ScopedLock lock (editedData->editLock);
    return editedData->numSteps;
}

QUOXStepSeqEditor::Grid QUOXStepSeqEditor::computeGrid() const
{
    Grid grid;
    if (processor == nullptr || editedData == nullptr)
        return grid;
    int n = 0, seq = 0;
    {
        const juce::ScopedLock lock (editedData->editLock);
        n = editedData->numSteps;
        // The index comes from the record and selects entries in the parameter tables below, so it
        // is clamped to the three sequencers first.
        seq = juce::jlimit (0, 2, (int) editedData->stepSeqIndex);
    }
    const auto& P = *processor->engine.m_settingsObject.m_paramState;
    // The tables hold pointers to members of the parameter state, so seq decides which sequencer's
    // parameter is read.
    const bool sync = (P.*QUOXVoiceParameterTables::stepSeqSynch[seq])->load() != 0.0f;
    const int division = (int) (P.*QUOXVoiceParameterTables::stepSeqTimeBeats[seq])->load();
    const float speed = (P.*QUOXVoiceParameterTables::stepSeqSpeed[seq])->load();
    // Lines closer than a pixel would paint the area solid, and a length of 0 (no steps, speed 0)
    // or one that is not a number has no lines: every division below is guarded by that.
    const auto addLines = [&] (float length, int boldEvery) {
        if (! std::isfinite (length) || length <= 0.0f || length > drawWidth)
            return;
        for (int i = 0; i <= (int) length; ++i)
        {
            grid.lines.push_back ((float) i * drawWidth / length + marginX);
            grid.bold.push_back (boldEvery > 0 && i % boldEvery == 0);
        }
    };
    if (sync)
    {
        const float beats = (float) n * (float) QUOXVoiceParameterTables::beatFraction (division);
        addLines (beats, 4);
        // Adding 0.5 before the cast rounds to the nearest beat, so 2.5 beats read "3 beats". A
        // length that is not finite reads 0, because casting it to an integer is undefined.
        grid.label = juce::String (std::isfinite (beats) ? (long long) (beats + 0.5f) : 0LL) + " beats";
    }
    else
    {
        // The speed counts as milliseconds per step: 16 steps at 125 give 2 seconds, hence lines
        // at the start, middle and end and the label "2000 ms".
        const float seconds = (float) n * speed * 0.001f;
        addLines (seconds, 0);
        const float ms = seconds * 1000.0f;
        // The bound keeps the value well inside the range of long long before the cast.
        grid.label = juce::String (std::isfinite (ms) && std::abs (ms) < 1e15f ? (long long) ms : 0LL) + " ms";
    }
    return grid;
}

void QUOXStepSeqEditor::render (bool force)
{
    if (editedData == nullptr || audioData == nullptr)
        return;
    if (! beginRender (force))
        return;
    const float zoom = sizeFactor (processor);
    const int W = backgroundImage.getWidth(), H = backgroundImage.getHeight();
    juce::Graphics g (backgroundImage);
    const auto font = defaultFont (processor, drawWidth * 0.016f);
    g.setFont (font);

    const auto grid = computeGrid();
    const auto gridColour = theme (processor, 108);
    // The mode is read back from the label's ending, so the " beats" text in computeGrid() has to
    // change together with this test.
    const bool sync = grid.label.endsWith (" beats");
    for (size_t i = 0; i < grid.lines.size(); ++i)
    {
        g.setColour (sync ? gridColour.withAlpha ((juce::uint8) (grid.bold[i] ? 0xff : 0x66)) : gridColour.withAlpha ((juce::uint8) 0x99));
        g.drawLine (grid.lines[i], marginY, grid.lines[i], drawHeight, 1.0f);
    }

    std::vector<MSEGControlPoint> points;
    int envMode = 0;
    {
        const juce::ScopedLock lock (editedData->editLock);
        // The cap bounds the drawing work however many points the record holds. The lock covers
        // just the copy, not the slow path drawing after it.
        const auto count = juce::jmin (editedData->controlPoints.size(), (size_t) CQUOXMSEGData::kMaxControlPoints);
        points.assign (editedData->controlPoints.begin(), editedData->controlPoints.begin() + (std::ptrdiff_t) count);
        envMode = editedData->env_mode;
    }
    // In mode 0 the fill stands on the bottom edge; in the other modes it runs to the middle line,
    // so values below one half fill downwards from it.
    const float baseline = envMode == 0 ? marginY + drawHeight : marginY + drawHeight / 2.0f;
    areaPath.clear();
    areaPath.setUsingNonZeroWinding (true);
    float x0 = 0.0f, y0 = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& pt = points[i];
        const float X = marginX + (float) pt.xVal * drawWidth;
        // Image y grows downwards, hence the 1 - yVal: with a drawHeight of 200, a yVal of 0.25
        // lies 150 below the top margin.
        const float Y = marginY + (1.0f - (float) pt.yVal) * drawHeight;
        if (pt.isDecay || pt.isLoopStart || pt.isSustain)
        {
            g.setColour (theme (processor, 164));
            g.drawLine (X, marginY, X, marginY + drawHeight, 2.0f * zoom * scaleX);
            const float s = zoom * 18.0f * scaleX;
            juce::Path triangle;
            triangle.addTriangle (X, marginY + s, X + s, marginY + s / 2.0f, X, marginY);
            g.fillPath (triangle);
            g.setColour (theme (processor, 166));
            const float side = zoom * 14.0f * scaleX;
            // A point with several flags shows one letter: loop start wins over sustain, and
            // sustain over decay.
            g.drawText (pt.isLoopStart ? "L" : pt.isSustain ? "S" : "D", juce::Rectangle<float> (X + 2.0f, marginY + 2.0f, side, side),
                        juce::Justification::centredLeft, false);
        }
        if (i == 0)
        {
            areaPath.startNewSubPath (marginX, baseline);
            areaPath.lineTo (X, Y);
        }
        else
        {
            // The piece is built twice: alone for the stroke, and in areaPath for the fill.
            // Stroking areaPath instead would also outline its baseline and sides.
            juce::Path segment;
            segment.startNewSubPath (x0, y0);
            addCurve (segment, x0, y0, X, Y, pt.curvy);
            addCurve (areaPath, x0, y0, X, Y, pt.curvy);
            g.setColour (theme (processor, 165));
            g.strokePath (segment, juce::PathStrokeType (zoom * scaleX, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        x0 = X;
        y0 = Y;
    }
    if (! points.empty())
    {
        // Drops to the baseline at the right edge before closing, so the closing line runs along
        // the baseline back to the start.
        areaPath.lineTo (marginX + drawWidth, baseline);
        areaPath.closeSubPath();
        const auto c = theme (processor, 165);
        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0), marginX, marginY + drawHeight,
                                                 c.withAlpha ((juce::uint8) 0x80), marginX, marginY, false));
        g.fillPath (areaPath);
    }

    const int h = (int) font.getHeight();
    g.setColour (theme (processor, 0));
    // The box takes the right fifth of the image and stops marginX short of its edge: at W = 1000
    // it starts at 800 and is 200 - marginX wide.
    g.drawText (grid.label, juce::Rectangle<int> ((int) ((float) W * 0.8f), H - h - 2, (int) ((float) W * 0.2f - marginX), h + 2),
                juce::Justification::centredRight, false);

    endRender();
}

void QUOXStepSeqEditor::drawOverlay()
{
    // The negated comparison also turns away a drawWidth that is NaN, which a test for <= 0 would
    // let through.
    if (audioData == nullptr || editedData == nullptr || processor == nullptr || ! resetOverlay() || ! (drawWidth > 0.0f))
        return;
    juce::Graphics g (overlayImage);
    bool anyVoice = false;
    for (auto* voice : processor->engine.poly.singleNotes)
        anyVoice = anyVoice || (voice != nullptr && voice->isVoiceActive());
    if (! anyVoice)
        return;
    const int j = editedData->displaySegment[0].load (std::memory_order_relaxed);
    double xa = 0.0, xb = 0.0;
    {
        const juce::ScopedLock lock (editedData->editLock);
        // The segment number is read without the lock and may lag behind an edit, so it is checked
        // against the points as they are now. Segment j needs point j + 1, so 5 points allow 0 to
        // 3. The size is cast before the subtraction, so an empty list gives -1 and not a huge
        // unsigned number.
        if (j < 0 || j >= (int) editedData->controlPoints.size() - 1)
            return;
        xa = editedData->controlPoints[(size_t) j].xVal;
        xb = editedData->controlPoints[(size_t) j + 1].xVal;
    }
    const int n = audioData->displayLength[0].load (std::memory_order_relaxed);
    const int p = audioData->displayPosition[0].load (std::memory_order_relaxed);
    // Interpolates within the segment: from 0.25 to 0.5, position 30 of 120 gives 0.3125. A length
    // below 1 would divide by zero, so it counts as the segment's end.
    const double x = n < 1 ? xb : xa + (xb - xa) * (double) ((float) p / (float) n);
    const float X = drawWidth * (float) x + marginX;
    const float zoom = sizeFactor (processor);
    const juce::Line<float> line (X, marginY, X, marginY + drawHeight);
    g.setColour (playLineColour (processor));
    g.drawLine (line, zoom * scaleX);
    juce::Point<float> dot;
    // The dot sits where the play line meets the curve as last rendered; when they do not meet,
    // the line is drawn alone.
    if (firstCrossing (areaPath, line, dot))
    {
        const float d = zoom * 8.0f * scaleX;
        g.setColour (theme (processor, 169).withAlpha ((juce::uint8) 0xb2));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (dot));
    }
}

void QUOXStepSeqEditor::timerCallback()
{
    if (audioData == nullptr)
        return;
    // exchange() reads and clears the flag in one step, so a change raised in between is kept for
    // the next tick and not wiped. The callback runs before the render at the end, so that render
    // follows whatever it altered.
    if (audioData->shapeChanged.exchange (0) != 0)
    {
        needsRender = true;
        if (onPatternChanged)
            onPatternChanged();
    }
    if (audioData->positionsChanged.exchange (0) != 0)
    {
        overlayDirty = true;
        repaint();
    }
    if (needsRender)
        render (false);
}

//==============================================================================
int QUOXStepSeqEditor::stepAt (float x) const
{
    const int n = numSteps();
    if (n < 1 || ! (drawWidth > 0.0f))
        return -1;
    const float column = x * scaleX;
    // With 16 steps, a drawWidth of 800 and a margin of 10, a column is 50 wide: 135 gives floor
    // (2.5) = 2, while 110 lies exactly on an edge and gives -1.
    const float width = drawWidth / (float) n;
    // The column's index, then the strict test against both of its edges.
    const int i = (int) std::floor ((column - marginX) / width);
    if (i < 0 || i >= n)
        return -1;
    const float left = marginX + (float) i * width, right = marginX + (float) (i + 1) * width;
    return left < column && column < right ? i : -1;
}

float QUOXStepSeqEditor::heightAt (float y) const
{
    if (! (drawHeight > 0.0f))
        return 0.0f;
    const float v = 1.0f - (y * scaleY - marginY) / drawHeight;
    // With a drawHeight of 200 and a margin of 10, a scaled y of 60 gives 0.75. NaN is caught
    // separately because clamping does not remove it; positions outside the area clamp to 0 or 1.
    return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);
}

bool QUOXStepSeqEditor::setStep (int step, float v)
{
    if (editedData == nullptr || ! std::isfinite (v))
        return false;
    const juce::ScopedLock lock (editedData->editLock);
    auto& d = *editedData;
    // The count and the size of the height list are separate values, so the step has to fit both
    // before it indexes the list.
    if (step < 0 || step >= d.numSteps || step >= (int) d.stepBars.size())
        return false;
    d.stepBars[(size_t) step] = juce::jlimit (0.0f, 1.0f, v);
    // The curve is derived from the step heights, so it is rebuilt before the flag goes up. The
    // release store makes these writes visible to a thread that reads the flag with acquire.
    // Nothing is drawn here.
    d.updateStepSeqPattern (d.glide, d.gate);
    d.needsRecalc.store (1, std::memory_order_release);
    return true;
}

void QUOXStepSeqEditor::mouseMove (const juce::MouseEvent& e)
{
    // The highlight below is painted straight into the background image, so a forced render has to
    // wipe the previous one first.
    render (true);
    // Rounded as in mouseDown(), so the outlined step is the one a click would set.
    const int i = stepAt ((float) juce::roundToInt (e.position.x));
    const int n = numSteps();
    if (i >= 0 && n > 0 && backgroundImage.isValid())
    {
        juce::Graphics g (backgroundImage);
        const auto c = theme (processor, 67);
        g.setColour (juce::Colour ((juce::uint8) ((float) c.getRed() * 0.58823526f), (juce::uint8) ((float) c.getGreen() * 0.58823526f),
                                   (juce::uint8) ((float) c.getBlue() * 0.58823526f), c.getAlpha()));
        const float width = drawWidth / (float) n;
        g.drawRect (juce::Rectangle<float> (marginX + (float) i * width, marginY, width, drawHeight), 1.0f);
        overlayDirty = true;
    }
    repaint();
}

void QUOXStepSeqEditor::mouseExit (const juce::MouseEvent&)
{
    // Redraws the background without the highlight that mouseMove() left in it.
    render (true);
}

void QUOXStepSeqEditor::mouseDown (const juce::MouseEvent& e)
{
    if (editedData == nullptr)
        return;
    const auto pos = e.position.roundToInt();
    const int i = stepAt ((float) pos.x);
    const auto mods = e.mods;
    if (i >= 0 && mods.isLeftButtonDown() && ! mods.isPopupMenu())
    {
        setStep (i, heightAt ((float) pos.y));
        repaint();
    }
    // Records that the press began on a step, which is what lets mouseDrag() write. A press
    // outside the steps stores -1 and the drag then changes nothing.
    if (mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isCtrlDown())
        dragIndex = i;
    if (mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Type in y value", i >= 0);
        juce::Component::SafePointer<QUOXStepSeqEditor> safe (this);
        // The menu answers later, when this editor may be gone, so the callback holds a
        // SafePointer and its own copies of the step and position.
        auto callback = [safe, i, pos] (int result) {
            if (auto* editor = safe.getComponent())
                if (result == 1 && i >= 0)
                    editor->openValueDialog (i, pos);
        };
        if (showMenu)
            showMenu (menu, callback);
        else
        {
            menu.setLookAndFeel (&getLookAndFeel());
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(), callback);
        }
    }
}

void QUOXStepSeqEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (editedData == nullptr)
        return;
    if (dragIndex >= 0)
    {
        const auto pos = e.position.roundToInt();
        // The step is looked up afresh for each event, so one drag can sweep across several steps.
        // Positions on an edge or outside give -1 and are skipped.
        const int i = stepAt ((float) pos.x);
        if (i >= 0)
            setStep (i, heightAt ((float) pos.y));
    }
    repaint();
}

void QUOXStepSeqEditor::mouseUp (const juce::MouseEvent&)
{
    dragIndex = -1;
    // Marked once at the end of the gesture, not for each setStep() of a drag; a value typed in
    // the dialog is marked by its own apply().
    markPatternEdited (processor);
}

void QUOXStepSeqEditor::openValueDialog (int step, juce::Point<int> at)
{
    float height = 0.0f;
    {
        const juce::ScopedLock lock (editedData->editLock);
        // The pattern may have changed while the menu was open, so the step is checked again. The
        // record itself is known to exist, as mouseDown() returns early without one.
        if (step < 0 || step >= editedData->numSteps || step >= (int) editedData->stepBars.size())
            return;
        height = editedData->stepBars[(size_t) step];
    }
    auto dialog = std::make_unique<QUOXPositionEditor> (processor, this, step, height);
    if (auto* skin = QUOXControlServices::currentSkin (processor))
        dialog->setLookAndFeel (skin);
    // Sized before the text is set, because setValueText() picks its font from the field's width
    // and height.
    dialog->setSize (dialogSize().x, dialogSize().y);
    dialog->setOpaque (true);
    dialog->setValueText (generalNumber ((double) height));
    // The box takes over the dialog. With this editor as its parent, the one-pixel target at the
    // click is given in the editor's own coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (dialog), { at.x, at.y, 1, 1 }, this);
    render (false);
}

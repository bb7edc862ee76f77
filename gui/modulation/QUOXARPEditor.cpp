/*
 * Draws the arpeggiator pattern into a background image and turns mouse gestures and dropped MIDI
 * files into changes of the edited pattern. Mouse edits pass through editStep, which takes the
 * edit lock, checks the index again and raises the edited copy's changed flag. The timer watches
 * the same flag on the audio copy and redraws once it is raised there. render copies the steps
 * under the lock and draws from the copy, and paint only puts the finished image on screen.
 */
#include "gui/modulation/QUOXARPEditor.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXARPData.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "gui/modulation/QUOXArpMidiImport.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationDrawing;

QUOXARPEditor::QUOXARPEditor (QUOXAudioProcessor* p, CQUOXARPData* edited, CQUOXARPData* audio)
    : QUOXModulationPicture (p), editedData (edited), audioData (audio)
{
    resized();
    render (true);
}

QUOXARPEditor::~QUOXARPEditor() = default;

void QUOXARPEditor::lookAndFeelChanged()
{
    render (true);
}

// The smaller of the stated count and the stored steps, so an index below it exists in both. The
// lock is released on return, so the count may be out of date by the time it is used; editStep
// therefore checks again.
int QUOXARPEditor::numSteps() const
{
    if (editedData == nullptr)
        return 0;
    const juce::ScopedLock lock (editedData->editLock);
    return juce::jmin ((int) editedData->numSteps, (int) editedData->steps.size());
}

juce::String QUOXARPEditor::lengthLabel() const
{
    if (processor == nullptr)
        return {};
    const int n = numSteps();
    const auto& P = *processor->engine.m_settingsObject.m_paramState;
    if (P.m_bARPSynch->load() != 0.0f)
    {
        // n steps of f beats each; a division outside the table has no length.
        const double f = QUOXVoiceParameterTables::beatFraction ((int) P.m_uARPTimeBeats->load());
        // Rounded to the nearest whole beat: 16 steps of 0.25 beats give "4 beats".
        return juce::String ((int) ((double) n * f + 0.5)) + " beats";
    }
    // The speed is the length of one step in ms, so 16 steps at 125 give "2000 ms".
    const double ms = (double) P.m_fARPSpeed->load() * 0.001 * (double) n * 1000.0;
    // Converting a double that does not fit an int is undefined, so NaN, infinity and huge values
    // show as 0.
    return juce::String (std::isfinite (ms) && std::abs (ms) < 2.0e9 ? (int) ms : 0) + " ms";
}

void QUOXARPEditor::render (bool force)
{
    if (editedData == nullptr || audioData == nullptr || ! beginRender (force))
        return;
    std::vector<ArpStep> steps;
    {
        // The lock covers only the copy, so other users of the pattern do not wait for the
        // drawing.
        const juce::ScopedLock lock (editedData->editLock);
        const int n = juce::jmin ((int) editedData->numSteps, (int) editedData->steps.size());
        steps.assign (editedData->steps.begin(), editedData->steps.begin() + juce::jmax (0, n));
    }
    const int n = (int) steps.size();
    const float zoom = sizeFactor (processor);
    // c is the width of a column, r the height of one of seven octave rows and m the gap around
    // bars and markers. An empty pattern gets one full-width column, which avoids a division by
    // zero.
    const float c = n > 0 ? drawWidth / (float) n : drawWidth;
    const float r = drawHeight / 7.0f;
    const float m = 2.0f * scaleX * zoom;
    juce::Graphics g (backgroundImage);
    const auto font = defaultFont (processor, 0.016f * drawWidth);
    g.setFont (font);

    // The position comes from the audio copy and the columns from the edited one, which may have
    // fewer steps; a position past the last column is not highlighted.
    const int playing = audioData->currentStep.load (std::memory_order_relaxed);
    if (playing >= 0 && playing < n)
    {
        g.setColour (theme (processor, 156));
        g.fillRect (juce::Rectangle<float> (marginX + m + c * (float) playing, marginY + m, c - 2.0f * m, drawHeight - 2.0f * m));
    }
    for (int i = 0; i < n; ++i)
    {
        const auto& step = steps[(size_t) i];
        if (step.gate <= 0)
            continue;
        const float b = (float) step.velocity / 127.0f * (drawHeight - 2.0f * m);
        // The gradient spans the whole drawing area instead of the single bar, so a low bar shows
        // only the lower part of the colour range.
        g.setGradientFill (juce::ColourGradient (theme (processor, 158), marginX, marginY + drawHeight, theme (processor, 157),
                                                 marginX + drawWidth, marginY, false));
        g.fillRect (juce::Rectangle<float> (marginX + (float) i * c + m, marginY + drawHeight - b, c - 2.0f * m, b - 2.0f * m));
        // The gate counts quarters of a column: 2 fills half of it, 4 all of it.
        const float gw = (float) step.gate * c / 4.0f;
        // Octave 0 without semitones lies in the middle row, at 3r. A semitone is a twelfth of a
        // row, so octave 1 with -6 semitones gives 2r + 0.5r = 2.5r.
        const float y = (3.0f - (float) step.octave) * r - (float) step.semitones * r / 12.0f + m;
        const juce::Rectangle<float> marker (marginX + (float) i * c + m, marginY + y, gw - 2.0f * m, r - 2.0f * m);
        g.setColour (theme (processor, step.semitones != 0 ? 159 : 161));
        g.fillRoundedRectangle (marker, 8.0f * zoom * scaleX);
        if (step.semitones != 0)
        {
            g.setColour (theme (processor, 160));
            g.drawText (juce::String (step.semitones), marker, juce::Justification::centred, false);
        }
    }
    g.setColour (theme (processor, 162));
    g.drawRect (juce::Rectangle<float> (marginX, marginY, drawWidth, drawHeight), zoom * scaleX);
    for (int i = 0; i < n; ++i)
        g.fillRect (juce::Rectangle<float> ((float) (int) (marginX + (float) i * c), marginY, 1.0f, drawHeight));
    for (int k = 0; k < 7; ++k)
        g.fillRect (juce::Rectangle<float> (marginX, (float) (int) (marginY + (float) k * r), drawWidth, 1.0f));

    const int W = backgroundImage.getWidth(), H = backgroundImage.getHeight();
    const int t = (int) font.getHeight();
    g.setColour (theme (processor, 0));
    g.drawText (lengthLabel(), juce::Rectangle<int> ((int) (0.8f * (float) W), H - t - 2, (int) (0.2f * (float) W - marginX), t + 2),
                juce::Justification::centredRight, false);
    // Cleared only after a full draw; while it is set, paint fills the area with a plain colour
    // instead of showing the image.
    needsRender = false;
    repaint();
}

void QUOXARPEditor::paint (juce::Graphics& g)
{
    if (needsRender || backgroundImage.isNull())
    {
        g.fillAll (theme (processor, 61));
        return;
    }
    drawCovering (g, backgroundImage, getWidth(), getHeight());
}

void QUOXARPEditor::timerCallback()
{
    if (audioData == nullptr)
        return;
    // exchange reads and clears the flag in one step, so a change announced in between is not lost
    // but seen on the next tick.
    if (audioData->changed.exchange (false))
    {
        needsRender = true;
        if (onPatternChanged)
            onPatternChanged();
    }
    if (needsRender)
        render (false);
}

//==============================================================================
int QUOXARPEditor::columnAt (float x) const
{
    const int n = numSteps();
    if (! (drawWidth > 0.0f) || n < 1)
        return -1;
    // x is in component units, while the margin and width are in image pixels, hence scaleX. With
    // scaleX 2, marginX 10, drawWidth 800 and 16 steps, x = 105 gives 2 * 16 * (105 - 5) / 800 =
    // column 4. The result is not limited to the pattern, so callers compare it with the step
    // count.
    const double column = (double) scaleX * n * ((double) x - (double) marginX / scaleX) / (double) drawWidth;
    return std::isfinite (column) && std::abs (column) < 1.0e6 ? (int) column : -1;
}

int QUOXARPEditor::velocityAt (float y) const
{
    if (! (drawHeight > 0.0f))
        return -1;
    // 127 at the top edge of the drawing area, falling to 0 at the bottom. With scaleY 1, marginY
    // 10 and drawHeight 254, y = 137 gives 63.5, cut to 63. Outside the range the answer is -1,
    // which callers take as "no change".
    const float v = scaleY * 127.0f * (marginY / scaleY - y) / drawHeight + 127.0f;
    return std::isfinite (v) && v >= 0.0f && v < 128.0f ? (int) v : -1;
}

void QUOXARPEditor::editStep (int i, const std::function<bool (ArpStep&)>& change)
{
    if (editedData == nullptr)
        return;
    const juce::ScopedLock lock (editedData->editLock);
    // The pattern may have been replaced since the press (a preset load or an import).
    if (i < 0 || i >= editedData->numSteps || i >= (int) editedData->steps.size())
        return;
    // The callback runs with the lock held and returns whether it wrote something; a refused value
    // raises no request.
    if (change (editedData->steps[(size_t) i]))
        editedData->changed.store (true, std::memory_order_release);
}

void QUOXARPEditor::mouseDown (const juce::MouseEvent& e)
{
    if (editedData == nullptr)
        return;
    const auto pos = e.position.roundToInt();
    const int i = columnAt ((float) pos.x);
    if (i < 0 || i >= numSteps())
        return;
    pressPosition = pos;
    const bool popup = e.mods.isPopupMenu();
    // A double click arrives as two presses, so its first press has already set the octave here
    // before the second one changes the gate below.
    if (e.getNumberOfClicks() <= 1)
    {
        if (popup)
        {
            const int v = velocityAt ((float) pos.y);
            editStep (i, [v] (ArpStep& s) { return v >= 0 && (s.velocity = v, true); });
        }
        else if (e.mods.isLeftButtonDown() && drawHeight > 0.0f)
        {
            // Counts rows from the middle one. With scaleY 1, marginY 0 and drawHeight 280 a row
            // is 40 high, and y = 60 gives 3.5 - 1.5 = octave 2. The outermost rows give 3 and -3,
            // which the callback refuses.
            const double k = std::round (3.5 + ((double) marginY / scaleY - pos.y) / (((double) drawHeight / scaleY) * (1.0 / 7.0)));
            editStep (i, [k] (ArpStep& s) {
                if (k < -2.0 || k > 2.0)
                    return false;
                s.octave = (int) k;
                // Without this the marker would sit off the clicked row by the old semitones.
                s.semitones = 0;
                return true;
            });
        }
    }
    else if (! popup && e.mods.isLeftButtonDown())
    {
        // Steps the gate through 0 to 4 and back to 0, where render leaves the column empty.
        editStep (i, [] (ArpStep& s) { return (s.gate = (s.gate + 1) % 5, true); });
    }
    // The drag stays with the pressed step even when the pointer moves over other columns.
    draggedStep = i;
    repaint();
}

void QUOXARPEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (editedData == nullptr)
        return;
    if (draggedStep >= 0)
    {
        const int d = juce::roundToInt ((float) e.getDistanceFromDragStartY());
        if (e.mods.isPopupMenu())
        {
            const int v = velocityAt ((float) (pressPosition.y + d));
            editStep (draggedStep, [v] (ArpStep& s) { return v >= 0 && (s.velocity = v, true); });
        }
        else if (e.mods.isLeftButtonDown() && drawHeight > 0.0f)
        {
            // At the press height this gives -1: a drag that has not moved yet lowers by a semitone.
            const double value = -std::round ((double) d * scaleY / ((double) drawHeight * (1.0 / 24.0)) + 0.5);
            // The value counts from the press height and replaces the step's old semitones; one
            // semitone takes 1/24 of the drawing height. With drawHeight 240 and scaleY 1, a drag
            // of 30 up gives 3 and 30 down gives -4. Past 11 either way the step keeps its last
            // accepted value.
            editStep (draggedStep, [value] (ArpStep& s) {
                if (value < -11.0 || value > 11.0)
                    return false;
                s.semitones = (int) value;
                return true;
            });
        }
    }
    repaint();
}

void QUOXARPEditor::mouseUp (const juce::MouseEvent&)
{
    draggedStep = -1;
    // Marked once at the end of the gesture, not at each drag movement.
    markPatternEdited (processor);
}

void QUOXARPEditor::mouseMove (const juce::MouseEvent& e)
{
    // The hover outline is drawn into the background image itself, so the picture is rendered anew
    // first to remove the outline of the previous column.
    render (true);
    hoveredStep = columnAt ((float) juce::roundToInt (e.position.x));
    const int n = numSteps();
    if (hoveredStep >= 0 && hoveredStep < n && backgroundImage.isValid())
    {
        juce::Graphics g (backgroundImage);
        const auto c = theme (processor, 67);
        g.setColour (juce::Colour ((juce::uint8) ((float) c.getRed() / 1.7f), (juce::uint8) ((float) c.getGreen() / 1.7f),
                                   (juce::uint8) ((float) c.getBlue() / 1.7f), c.getAlpha()));
        const float w = drawWidth / (float) n;
        g.drawRect (juce::Rectangle<float> (marginX + (float) hoveredStep * w, marginY, w, drawHeight), 1.0f);
    }
    repaint();
}

void QUOXARPEditor::mouseExit (const juce::MouseEvent&)
{
    // Rendering anew removes the hover outline from the image.
    render (true);
}

bool QUOXARPEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& f : files)
        if (f.endsWithIgnoreCase (".mid"))
            return true;
    return false;
}

void QUOXARPEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (editedData == nullptr)
        return;
    // Only the MIDI file of what was dropped is read.
    juce::String message = "Only MIDI files (.mid) can be dropped here.";
    for (const auto& f : files)
        if (f.endsWithIgnoreCase (".mid"))
        {
            // importFile answers with an empty text on success, otherwise with the reason shown
            // below. Later MIDI files of the same drop are ignored.
            message = QUOXArpMidiImport::importFile (juce::File (f), *editedData);
            break;
        }
    if (message.isNotEmpty())
    {
        if (onDropRefused)
            onDropRefused (message);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "MIDI file", message, {}, this);
    }
    else if (onPatternChanged)
        onPatternChanged();
    markPatternEdited (processor);
    render (true);
}

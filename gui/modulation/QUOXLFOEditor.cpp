/*
 * Draws one LFO's wave into a background image and its live output as markers on an overlay. The
 * timer drives both: it compares the current parameters with shownParameters, the set last drawn,
 * reads the engine's LFO outputs into the marker arrays, and renders again only when something
 * differs. A rendering reads the parameters once, derives the time window from them, and then
 * draws grid, fill, outline and label in that order. Random shapes are made once in the
 * constructor, so a redraw does not change them.
 */
#include "gui/modulation/QUOXLFOEditor.h"

#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXVoiceParameterTables.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationDrawing;

namespace
{
// These values index both parameterNames and the parameters array, so the order here and in the
// name list must stay the same.
enum ParameterSlot
{
    waveSlot,
    perVoiceSlot,
    rampSlot,
    freqSlot,
    polaritySlot,
    synchSlot,
    timeBeatsSlot,
    phaseSlot
};
const char* const parameterNames[8] = { "m_uLFOWave_LFO", "m_bLFOPerVoice_LFO", "m_fLFORamp_LFO", "m_fLFOFreq_LFO",
                                        "m_uLFOPolarity_LFO", "m_bLFOSynch_LFO", "m_uLFOTimeBeats_LFO", "m_fLFOPhase_LFO" };

// The fill of each column: from the wave point down (or up) to the base line, the wave colour
// fading to clear at the base. Written straight into the pixels, as a gradient per column would
// cost a thousand gradient set-ups per picture.
void fillColumns (juce::Image& image, const std::vector<juce::Point<float>>& columns, float baseY, juce::Colour colour)
{
    // The pixels are blended as PixelARGB below, so the image passed in must have the ARGB format.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto full = colour.getPixelARGB();
    for (const auto& c : columns)
    {
        const int x = (int) std::floor (c.x);
        if (x < 0 || x >= pixels.width)
            continue;
        const float span = std::abs (c.y - baseY);
        // Written as a negated test so that NaN is skipped too; span is the divisor further down
        // and must be positive and finite.
        if (! (span > 0.0f) || ! std::isfinite (span))
            continue;
        const int top = juce::jlimit (0, pixels.height - 1, (int) std::floor (juce::jmin (c.y, baseY)));
        const int bottom = juce::jlimit (0, pixels.height - 1, (int) std::ceil (juce::jmax (c.y, baseY)));
        for (int y = top; y <= bottom; ++y)
        {
            // Opacity is measured at the pixel's centre. With the base at 100 and the wave at 50,
            // row 50 gives 49.5 / 50 = 0.99 and row 99 gives 0.01.
            const float t = juce::jlimit (0.0f, 1.0f, std::abs ((float) y + 0.5f - baseY) / span);
            auto src = full;
            src.multiplyAlpha ((int) (t * 255.0f));
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->blend (src);
        }
    }
}

// The LFO's last output, written by the audio thread: read once, without tearing.
float lastOutput (const CQUOXOscillator& lfo)
{
    float v;
    __atomic_load (&lfo.lastValue, &v, __ATOMIC_RELAXED);
    return v;
}
} // namespace

// The LFO number comes from the digits that end the name: "LFO3" gives index 2, and a name without
// a number gives index 0 through the clamp. Parameter ids count from 1, hence the + 1 when they
// are put together.
QUOXLFOEditor::QUOXLFOEditor (QUOXAudioProcessor* p, const juce::String& name)
    : QUOXModulationPicture (p), lfoName (name)
{
    markerHidden.fill (true);
    lfoIndex = juce::jlimit (0, 4, name.getTrailingIntValue() - 1);
    if (processor != nullptr)
        for (int i = 0; i < 8; ++i)
            parameters[i] = processor->parameterState.getRawParameterValue (parameterNames[i] + juce::String (lfoIndex + 1));
    // The seed is the time in whole seconds, so editors built within the same second show the same
    // random shapes. Step lengths run from 0 to 1023, step values and noise from -1 to just under
    // 1.
    juce::Random random (juce::Time::currentTimeMillis() / 1000);
    for (int i = 0; i < kCycleLength; ++i)
    {
        const float r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat();
        noiseCycle[(size_t) i] = 2.0f * r1 - 1.0f;
        sampleAndHoldSteps[(size_t) i] = { (int) (1024.0f * r3), 2.0f * r2 - 1.0f };
    }
    resized();
    render (true);
}

QUOXLFOEditor::~QUOXLFOEditor() = default;

void QUOXLFOEditor::lookAndFeelChanged()
{
    // Forced, because theme colours are not among the parameters that the timer compares.
    render (true);
}

// A missing parameter reads as 0. cycleSeconds is worked out even when sync is off, since
// computeWindow needs it to convert the window to beats for the ramp.
QUOXLFOEditor::LFODisplayParameters QUOXLFOEditor::readLFOParameters() const
{
    LFODisplayParameters r;
    r.lfoIndex = lfoIndex;
    const auto value = [this] (int slot) { return parameters[slot] != nullptr ? parameters[slot]->load() : 0.0f; };
    r.wave = (int) value (waveSlot);
    r.perVoice = value (perVoiceSlot) == 1.0f;
    r.ramp = value (rampSlot);
    r.frequency = value (freqSlot);
    r.polarity = (int) value (polaritySlot);
    r.sync = value (synchSlot) == 1.0f;
    r.timeBeats = (int) value (timeBeatsSlot);
    r.phase = value (phaseSlot);
    const double bpm = processor != nullptr ? processor->engine.m_settingsObject.m_dBpm.load() : 0.0;
    r.cycleSeconds = (float) (QUOXVoiceParameterTables::msPerBeat (bpm) * 0.001 * QUOXVoiceParameterTables::beatFraction (r.timeBeats));
    return r;
}

// lfoIndex is left out because it stays fixed after construction. cycleSeconds is included so that
// a change of tempo alone redraws the picture. A new display parameter must be added here, or
// changing it will not cause a redraw.
bool QUOXLFOEditor::differs (const LFODisplayParameters& a, const LFODisplayParameters& b)
{
    return a.timeBeats != b.timeBeats || a.perVoice != b.perVoice || a.frequency != b.frequency || a.cycleSeconds != b.cycleSeconds
           || a.phase != b.phase || a.polarity != b.polarity || a.ramp != b.ramp || a.sync != b.sync || a.wave != b.wave;
}

// Starts from 16 beats when synced or 10 seconds when free, then scales by four once if fewer than
// 1 or more than 64 cycles would show. Free at 0.05 Hz, 10 s hold 0.5 cycles, so the window
// becomes 40 s with 2 cycles; at 20 Hz, 200 cycles become 50 in 2.5 s. There is no second pass, so
// 0.01 Hz still shows only 0.4 cycles.
QUOXLFOEditor::Window QUOXLFOEditor::computeWindow (const LFODisplayParameters& p)
{
    const double beats = QUOXVoiceParameterTables::beatFraction (p.timeBeats);
    // A synced LFO whose division is outside the table has no cycle: it is drawn as a free one.
    const bool sync = p.sync && beats > 0.0 && p.cycleSeconds > 0.0f;
    double f = sync ? 1.0 / (double) p.cycleSeconds : (double) p.frequency;
    if (! std::isfinite (f) || f < 0.0)
        f = 0.0;
    Window w;
    // One cycle lasts beats beats, so this is the length of 16 beats: a 0.5 s cycle of 1 beat
    // gives 8 s.
    w.seconds = sync ? (double) p.cycleSeconds * 16.0 / beats : 10.0;
    w.cycles = f * w.seconds;
    if (w.cycles < 1.0)
        w.seconds *= 4.0;
    else if (w.cycles > 64.0)
        w.seconds /= 4.0;
    w.cycles = f * w.seconds;
    const double cycleSeconds = p.cycleSeconds > 0.0f ? (double) p.cycleSeconds : 0.5;
    const double beatLength = beats > 0.0 ? beats : 1.0;
    w.beats = beatLength * w.seconds / cycleSeconds;
    // A ramp longer than half the window widens it until the ramp takes exactly half. With a ramp
    // of 12 beats and 16 beats shown, the window becomes 24 beats. This comes after the scaling by
    // four, so the cycle count may pass 64 again.
    if (p.ramp > 0.0f && 2.0 * (double) p.ramp > w.beats)
    {
        w.seconds = 2.0 * (double) p.ramp * cycleSeconds / beatLength;
        w.cycles = f * w.seconds;
        w.beats = 2.0 * (double) p.ramp;
    }
    return w;
}

// Does nothing when beginRender declines. Otherwise it replaces shownParameters, which the overlay
// and the timer go on using until the next rendering.
void QUOXLFOEditor::render (bool force)
{
    if (! beginRender (force))
        return;
    const float zoom = sizeFactor (processor);
    juce::Graphics g (backgroundImage);
    auto font = defaultFont (processor, juce::jlimit (0.1f, 10000.0f, 0.016f * drawWidth));
    font.setHorizontalScale (1.0f);
    font.setExtraKerningFactor (0.0f);
    g.setFont (font);

    shownParameters = readLFOParameters();
    const auto& sp = shownParameters;
    std::array<float, kCycleLength> table {};
    CQUOXWaveTable::fillLFOWaveCycle (table.data(), sp.wave);
    // Wave 4 takes the stored noise in place of the table just filled; wave 6 ignores the table
    // and uses the stored steps below.
    if (sp.wave == 4)
        table = noiseCycle;
    const auto window = computeWindow (sp);
    const bool sync = sp.sync && QUOXVoiceParameterTables::beatFraction (sp.timeBeats) > 0.0;

    // Grid: lines closer than a pixel are left out.
    const double span = sync ? window.beats : window.seconds;
    gridLines = 0;
    // A span wider than the picture in pixels drops the whole grid rather than thinning it, which
    // also bounds the loop. A span of 10 draws 11 lines, as both ends count.
    if (std::isfinite (span) && span > 0.0 && span <= (double) drawWidth)
    {
        const auto c = theme (processor, 108);
        for (int i = 0; i <= (int) span; ++i, ++gridLines)
        {
            const float x = marginX + (float) ((double) i * drawWidth / span);
            g.setColour (sync ? c.withAlpha ((juce::uint8) (i % 4 == 0 ? 0xff : 0x66)) : c.withAlpha ((juce::uint8) 0x99));
            g.drawLine (x, marginY, x, marginY + drawHeight, zoom * scaleX);
        }
    }

    const auto waveColour = theme (processor, 168);
    juce::Path outline;
    std::vector<juce::Point<float>> columns;
    if (drawWidth > 0.0f)
    {
        columns.reserve ((size_t) drawWidth + 1);
        const float h = drawHeight / 2.0f;
        // samples is the number of table entries the picture's width covers, and the phase is a
        // percentage of one cycle: 25 shifts the start by 512 of 2048 entries.
        const double samples = window.cycles * kCycleLength;
        const double phaseOffset = 0.01 * (double) sp.phase * kCycleLength;
        int stepLeft = 0, stepIndex = -1;
        float held = 0.0f;
        for (int x = 0; (float) x < drawWidth; ++x)
        {
            float y;
            if (sp.wave == 6)
            {
                if (stepLeft <= 0)
                {
                    // More steps than stored (a very wide picture) start the list again.
                    stepIndex = (stepIndex + 1) % kCycleLength;
                    const auto& step = sampleAndHoldSteps[(size_t) stepIndex];
                    held = step.value;
                    // A step's length counts pixel columns at one cycle per window and shrinks as
                    // more cycles show: length 512 with 2 cycles lasts 256 columns. With 0 cycles
                    // the quotient is not finite, and the first step is held across the picture.
                    const double stepColumns = (double) step.length / window.cycles;
                    stepLeft = std::isfinite (stepColumns) && stepColumns < 2147483647.0 ? (int) stepColumns : std::numeric_limits<int>::max();
                }
                // Counting down after the refill gives a step of zero columns one column of its
                // own.
                --stepLeft;
                y = held;
            }
            else
            {
                const double position = phaseOffset + (double) x * samples / (double) drawWidth;
                // fmod brings the position into range before the cast, which would be undefined
                // for a huge value. The result keeps its sign, so the next line wraps it: -100
                // becomes 1948.
                long long index = std::isfinite (position) ? (long long) std::fmod (position, (double) kCycleLength) : 0;
                index = ((index % kCycleLength) + kCycleLength) % kCycleLength;
                y = 0.98f * table[(size_t) index];
            }
            if (sp.ramp > 0.0f)
            {
                // k is the beat at this column divided by the ramp's length. With a ramp of 4
                // beats, 16 beats shown and 800 columns, column 100 gives 0.5, and from column 200
                // on the wave has its full height.
                const double k = (double) x * window.beats / ((double) sp.ramp * (double) drawWidth);
                if (k < 1.0)
                    y = (float) k * y;
            }
            const float px = (float) x + marginX;
            const float yp = (h + marginY) - y * h;
            if (x == 0)
                outline.startNewSubPath (marginX, yp);
            outline.lineTo (px, yp);
            columns.push_back ({ px, yp });
        }
        // Polarity 0 fills to the bottom edge, other values to the middle line. The fill goes in
        // before the outline is stroked, so the line stays on top.
        fillColumns (backgroundImage, columns, sp.polarity == 0 ? marginY + drawHeight : marginY + h, waveColour);
    }
    g.setColour (theme (processor, 167));
    g.strokePath (outline, juce::PathStrokeType (zoom * scaleX, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Beats are rounded to the nearest whole number, so 15.9999 reads as 16, while seconds are
    // cut: 2.5 shows as "2 s". The range test below keeps the cast to int defined.
    const double shown = sync ? window.beats + 0.5 : window.seconds;
    label = juce::String (std::isfinite (shown) && std::abs (shown) < 2.0e9 ? (int) shown : 0) + (sync ? " beats" : " s");
    const int W = backgroundImage.getWidth(), H = backgroundImage.getHeight();
    g.setColour (theme (processor, 0));
    g.drawText (label, juce::Rectangle<int> ((int) (0.8f * (float) W), (int) ((float) H - font.getHeight()), (int) (0.2f * (float) W - marginX), (int) font.getHeight()),
                juce::Justification::centredRight, false);
    endRender();
}

void QUOXLFOEditor::drawOverlay()
{
    if (! resetOverlay())
        return;
    juce::Graphics g (overlayImage);
    const float zoom = sizeFactor (processor);
    const float d = 8.0f * zoom * scaleX;
    const int count = shownParameters.perVoice ? 16 : 1;
    for (int k = 0; k < count; ++k)
    {
        if (markerHidden[(size_t) k])
            continue;
        // Maps output 1 to the top edge and -1 to the bottom edge, whatever the polarity.
        const float e = 0.5f - 0.5f * markerValue[(size_t) k];
        const float yl = e * drawHeight + marginY;
        g.setColour (playLineColour (processor));
        g.drawLine (marginX, yl, (float) overlayImage.getWidth() - marginX, yl, zoom * scaleX);
        g.setColour (theme (processor, 169).withAlpha ((juce::uint8) 0xb2));
        g.fillEllipse (marginX - d / 2.0f, marginY - d / 2.0f + e * drawHeight, d, d);
    }
}

// Markers are updated before the picture is rendered, so they still follow the parameters last
// drawn. After PER VOICE is switched, the marker branch changes on the tick that follows the
// rendering.
void QUOXLFOEditor::timerCallback()
{
    if (! needsRender && differs (readLFOParameters(), shownParameters))
        needsRender = true;
    bool changed = false;
    if (processor != nullptr)
    {
        auto& poly = processor->engine.poly;
        const int L = juce::jlimit (0, 4, shownParameters.lfoIndex);
        const auto active = [&] (int k) { return poly.singleNotes[(size_t) k] != nullptr && poly.singleNotes[(size_t) k]->isVoiceActive(); };
        if (shownParameters.perVoice)
        {
            for (int k = 0; k < 16; ++k)
            {
                if (active (k))
                {
                    const float v = lastOutput (poly.singleNotes[(size_t) k]->voiceLFOs[L]);
                    if (v != markerValue[(size_t) k])
                    {
                        markerValue[(size_t) k] = v;
                        markerHidden[(size_t) k] = false;
                        changed = true;
                    }
                }
                else
                {
                    // Only a marker that was visible needs a repaint to disappear; voices that
                    // stay silent cause none.
                    changed = changed || ! markerHidden[(size_t) k];
                    markerHidden[(size_t) k] = true;
                }
            }
        }
        else
        {
            const float v = lastOutput (poly.globalLFOs[L]);
            if (v != markerValue[0])
            {
                const bool hiddenBefore = markerHidden[0];
                bool anyActive = false;
                for (int k = 0; k < 16; ++k)
                {
                    // In global mode slot 0 is the one drawn. It is hidden at k = 0 and shown
                    // again by any active voice: with only voice 5 active, that happens at k = 5.
                    markerHidden[(size_t) k] = true;
                    markerValue[(size_t) k] = v;
                    if (active (k))
                    {
                        markerValue[0] = v;
                        markerHidden[0] = false;
                        markerHidden[(size_t) k] = false;
                        anyActive = true;
                    }
                }
                // A repaint is needed while a voice plays, or once more when slot 0 has just
                // become hidden.
                changed = markerHidden[0] != hiddenBefore || anyActive;
            }
        }
    }
    if (changed)
    {
        overlayDirty = true;
        repaint();
    }
    if (needsRender)
        render (false);
}

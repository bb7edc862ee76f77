/*
 * Draws the visible slice of a sample's first channel and lets the mouse set its loop. Rendering
 * has two layers: updateContent builds waveformImage from the sample, updateOverlay copies it into
 * displayImage and adds the frame, play positions, selection and analysis text, and paint
 * stretches displayImage over the view area. Size and look changes just set needsRender, which
 * timerCallback picks up. The selection fields mirror the loop of the processor's sample:
 * setSelection writes both, and a render reads the loop back. analyseSelection needs the loop set
 * beforehand, and an overlay redraw afterwards to show its numbers.
 */
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include "engine/voice/CQUOXSingleNote.h"
#include "engine/voice/QUOXSamplerSound.h"
#include "engine/voice/QUOXSynthesiserSound.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <complex>
#include <cstdio>
namespace
{
// Order 16 gives 65536 points, so at 44100 Hz one bin of the frequency estimate is about 0.67 Hz
// wide.
constexpr int kFftOrder = 16;
constexpr int kFftSize = 1 << kFftOrder;

// In-place radix-2 forward transform of a power-of-two length (the estimate runs once per
// selection change on the message thread).
void forwardFft (std::vector<std::complex<float>>& a)
{
    const size_t n = a.size();
    // Bit-reversal reordering: j counts upwards with its bits mirrored. For n = 8, i = 1 pairs
    // with j = 4 and i = 3 with j = 6. The i < j test swaps a pair once; without it the second
    // visit would undo the swap.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    // Butterfly passes: after the pass for len, each block of len entries holds its own transform,
    // built from the two half-length blocks of the pass before. The length must be a power of two
    // for the blocks to tile the array.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * M_PI / (double) len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                // The factor is computed afresh from a double angle for each k, so rounding errors
                // don't build up as they would by repeated multiplication.
                const auto w = std::complex<float> ((float) std::cos (angle * (double) k), (float) std::sin (angle * (double) k));
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// A buffer without channels counts as length 0, so a positive result also tells callers that
// channel 0 can be read.
int lengthOf (const QUOXSamplerSound& s)
{
    return s.data.getNumChannels() > 0 ? s.data.getNumSamples() : 0;
}
} // namespace

QUOXSamplerViewport::QUOXSamplerViewport()
{
    setComponentID ("samplerViewport");
    setOpaque (true);
    setPaintingIsUnclipped (true);
    waveformImage = juce::Image (juce::Image::ARGB, 400, 500, true);
    backgroundImage = juce::Image (juce::Image::ARGB, 400, 500, true);
    // Sets the two flags so that the first timer tick renders; nothing is drawn here, where
    // processor is still null.
    resized();
}

QUOXSamplerViewport::~QUOXSamplerViewport()
{
    setLookAndFeel (nullptr);
    stopTimer();
}

juce::Colour QUOXSamplerViewport::colour (int id) const
{
    return QUOXWaveTableViewEdits::themeColour (processor, id);
}

juce::Viewport* QUOXSamplerViewport::getViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

std::shared_ptr<const QUOXSamplerSound> QUOXSamplerViewport::getSample() const
{
    return processor != nullptr ? processor->getSamplerSound() : nullptr;
}

// Returns the ascending list of indices i where the sign changes between sample i and i + 1. A
// zero belongs to both signs: 1, 0, -1 gives one crossing at index 1, and 1, 0, 1 gives one there
// too, while a run of zeros adds none until it ends.
const juce::Array<int>& QUOXSamplerViewport::crossingsOf (const std::shared_ptr<const QUOXSamplerSound>& sound)
{
    // The scan is repeated when a different sound object arrives. Keeping the shared pointer holds
    // the old sound alive, so a new one can't turn up at the same address and be mistaken for it.
    if (sound != crossingsSound)
    {
        crossingsSound = sound;
        crossings.clearQuick();
        if (sound != nullptr && lengthOf (*sound) > 1)
        {
            const float* d = sound->data.getReadPointer (0);
            for (int i = 0; i + 1 < lengthOf (*sound); ++i)
                if ((d[i] >= 0.0f && d[i + 1] < 0.0f) || (d[i] <= 0.0f && d[i + 1] > 0.0f))
                    crossings.add (i);
        }
    }
    return crossings;
}

void QUOXSamplerViewport::startViewTimer (int intervalMs)
{
    viewTimer.start (intervalMs);
}

void QUOXSamplerViewport::visibilityChanged()
{
    viewTimer.follow();
}

void QUOXSamplerViewport::timerCallback()
{
    if (! viewTimer.tickWanted())
        return;
    // Rendering comes first and ends the tick. If updateContent returns early, because the view
    // has no size or no viewport yet, needsRender stays set and the next tick tries again.
    if (needsRender)
    {
        updateContent();
        return;
    }
    // The audio thread's sign that the sampler plays: kept by the synthesiser, never on a sound
    // that a block's end may free.
    if (processor != nullptr && ! processor->engine.poly.synthesiser.sounds.empty()
        && processor->engine.poly.synthesiser.sounds.front()->playbackStarted.exchange (false, std::memory_order_relaxed))
    {
        // The exchange above has already consumed the sign, so one start of playback asks for one
        // repaint. The overlay itself is redrawn in paint.
        overlayPending = true;
        repaint();
    }
}

void QUOXSamplerViewport::resized()
{
    // Just flags the work: several size changes between two ticks cost a single render.
    resizePending = true;
    needsRender = true;
}

void QUOXSamplerViewport::lookAndFeelChanged()
{
    // The fixed 400 by 500 size doesn't matter for a plain fill; updateContent rescales it to the
    // view when there is no sample to show.
    backgroundImage = juce::Image (juce::Image::ARGB, 400, 500, true);
    backgroundImage.clear (backgroundImage.getBounds(), colour (62));
    needsRender = true;
}

void QUOXSamplerViewport::updateContent()
{
    auto* viewport = getViewport();
    // Hidden by its owner: nothing to draw (the timer runs only while the view shows).
    if (! isVisible() || getWidth() < 2 || getHeight() < 2 || processor == nullptr || viewport == nullptr || viewport->getViewWidth() == 0)
        return;
    const float desktop = juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto onScreen = QUOXWaveTableViewEdits::screenArea (*viewport);
    // Scale from component units to screen pixels. If the viewport is 500 units wide and covers
    // 750 at a global scale of 1, screenScaleX is 1.5.
    screenScaleX = (float) onScreen.getWidth() * desktop / (float) viewport->getWidth();
    screenScaleY = (float) onScreen.getHeight() * desktop / (float) viewport->getHeight();
    const auto visible = viewport->getViewArea();
    // Only the visible slice is rendered, so the image doesn't grow with the zoom. With a scale of
    // 1.5, a view area from 100 to 600 becomes columns 150 to 900 of the full width; floor and
    // ceil keep partly visible columns.
    left = (int) std::floor ((float) visible.getX() * screenScaleX);
    const int right = (int) std::ceil ((float) visible.getRight() * screenScaleX);
    const int top = (int) std::floor ((float) visible.getY() * screenScaleY), bottom = (int) std::ceil ((float) visible.getBottom() * screenScaleY);
    imageW = juce::jmax (1, right - left);
    imageH = juce::jmax (1, bottom - top);
    fullWidth = (float) getWidth() * screenScaleX;
    if (! backgroundImage.isValid())
        lookAndFeelChanged();
    // Must follow the call to lookAndFeelChanged, which sets the flag again. Clearing it earlier
    // would cause a second render on the next tick.
    needsRender = false;

    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    if (N <= 0)
    {
        // Without samples the plain background stands in for the waveform, and the overlay on it
        // is just the frame. renderCount doesn't advance here.
        waveformImage = backgroundImage.rescaled (juce::jmax (1, (int) ((float) visible.getWidth() * desktop)),
                                                  juce::jmax (1, (int) ((float) visible.getHeight() * desktop)), juce::Graphics::mediumResamplingQuality);
        displayImage = waveformImage.createCopy();
        updateOverlay();
        repaint();
        return;
    }
    // The sample's loop decides: selection fields that were changed without setting the loop are
    // overwritten at this point.
    selectionFromLoop();

    waveformImage = juce::Image (juce::Image::ARGB, imageW, imageH, true);
    waveformImage.clear (waveformImage.getBounds(), colour (61));
    const float H = (float) imageH;
    // Height relative to the default size, used to scale line widths; 1 when either height is
    // unknown.
    const float window = processor->pluginDefaultHeight > 0 && processor->pluginHeight > 0 ? (float) processor->pluginHeight / (float) processor->pluginDefaultHeight : 1.0f;
    const float* d = sound->data.getReadPointer (0);
    // Columns past the end of the sample's full width are left as background.
    const int end = juce::jmin (right, (int) fullWidth);
    juce::Path outline, full, half;
    // Both filled shapes start and end on the centre line, so the fill spans from the waveform to
    // silence.
    full.startNewSubPath (0.0f, H * 0.5f);
    half.startNewSubPath (0.0f, H * 0.5f);
    {
        juce::Graphics g (waveformImage);
        for (int c = left; c < end; ++c)
        {
            const float x = (float) (c - left);
            // One sample is picked per column, without a minimum or maximum over the samples
            // between. With N = 1000 and fullWidth = 500, column 10 shows sample 20. The double
            // keeps c * N from overflowing an int at high zoom.
            const int index = juce::jlimit (0, N - 1, (int) ((double) c * N / fullWidth));
            const float v = d[index];
            if (snapEnabled && c < end - 1)
            {
                // Both neighbours read inside the sample: the last column has no sample after it.
                const int ai = juce::jmin (N - 1, index + 1);
                // Compares the sample after this column's with the one after the next column's: in
                // the example above, 21 against 23. A guide line is drawn when they differ in sign
                // or are both zero. This works per column and is separate from the list in
                // crossingsOf, which the snapping uses.
                const int j = (int) ((double) (c + 1) * N / fullWidth) + 1;
                if (j < N)
                {
                    const float a = d[ai], b = d[j];
                    if ((a >= 0.0f && b < 0.0f) || (a <= 0.0f && b > 0.0f) || (a == 0.0f && b == 0.0f))
                    {
                        g.setColour (juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x80));
                        g.drawLine (x, 0.0f, x, H, window * screenScaleY);
                    }
                }
            }
            // Maps 1 to the top edge, 0 to the middle and -1 to the bottom.
            const juce::Point<float> point (x, H - (0.5f * v + 0.5f) * H);
            if (c == left)
                outline.startNewSubPath (point);
            else
                outline.lineTo (point);
            full.lineTo (point);
            // The same curve at half height: a sample of 1 reaches a quarter of the way down from
            // the top. It is filled opaquely over the translucent full shape.
            half.lineTo (x, 0.5f * H - 0.25f * v * H);
        }
        const auto line = colour (91);
        g.setColour (juce::Colour ((juce::uint8) (int) (line.getRed() / 1.1f), (juce::uint8) (int) (line.getGreen() / 1.1f),
                                   (juce::uint8) (int) (line.getBlue() / 1.1f), line.getAlpha()));
        g.strokePath (outline, juce::PathStrokeType (1.9f * window * screenScaleY));
        full.lineTo ((float) (end - left), H * 0.5f);
        half.lineTo ((float) (end - left), H * 0.5f);
        g.setColour (colour (92).withAlpha ((juce::uint8) 0x66));
        g.fillPath (full);
        g.setColour (colour (92).withAlpha ((juce::uint8) 0xff));
        g.fillPath (half);
    }
    // A real copy is needed because assigning a juce::Image shares its pixels, and the overlay
    // would then be drawn into the waveform itself.
    displayImage = waveformImage.createCopy();
    updateOverlay();
    resizePending = false;
    ++renderCount;
    repaint();
}

void QUOXSamplerViewport::updateOverlay()
{
    if (! waveformImage.isValid())
        return;
    // The two images must match in size, since the overlay below is laid out in waveform pixels.
    if (! displayImage.isValid() || displayImage.getBounds() != waveformImage.getBounds())
        displayImage = waveformImage.createCopy();
    juce::Graphics g (displayImage);
    // Starts from the waveform again, so markers and selection edges of the previous overlay are
    // covered before new ones are drawn.
    g.drawImageAt (waveformImage, 0, 0);
    const float s = juce::Desktop::getInstance().getGlobalScaleFactor();
    const float W = (float) displayImage.getWidth(), H = (float) displayImage.getHeight();
    const auto frame = colour (67);
    // Hovering brightens the frame: a channel value of 200 becomes 125 instead of 100.
    const float k = mouseOver ? 0.625f : 0.5f;
    g.setColour (juce::Colour ((juce::uint8) (int) (frame.getRed() * k), (juce::uint8) (int) (frame.getGreen() * k), (juce::uint8) (int) (frame.getBlue() * k), frame.getAlpha()));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, W - 1.0f, H - 1.0f), s);
    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    if (N <= 0)
        return;
    drawPlayPositions (g, N, H, s);
    if (selectionStart >= 0)
    {
        // Sample indices become columns of the full width, and left moves them into the visible
        // slice. The end is inclusive, hence the + 1: with N = 1000, fullWidth = 500 and left = 0,
        // the selection 100 to 199 spans 50 to 100. Edges beyond the view are pulled to its
        // border.
        const float xs = juce::jmax ((float) selectionStart * fullWidth / (float) N - (float) left, 0.0f);
        const float xe = juce::jmin ((float) (selectionEnd + 1) * fullWidth / (float) N - (float) left, W);
        g.setColour (juce::Colours::white);
        g.drawLine (xs, 0.0f, xe, 0.0f, s);
        g.drawLine (xs, H - s, xe, H - s, s);
        g.drawLine (xs, 0.0f, xs, H - s, s);
        g.drawLine (xe, 0.0f, xe, H - s, s);
    }
    const float fh = W * 0.016f;
    g.setColour (colour (93));
    if (! processor->lookAndFeels.isEmpty())
        g.setFont (processor->getCurrentLookAndFeel().regularFont.withHeight (fh));
    // Width of the waveform part in view; the three texts share it in thirds.
    const float w3 = juce::jmin ((float) left + W, fullWidth) - (float) left;
    const int boxW = (int) (0.33f * w3), boxH = (int) (fh + 2.0f), y = (int) (H - fh - 2.0f);
    const juce::String samples = selectionStart >= 0 && selectionEnd >= 0
                                     ? juce::String (selectionEnd - selectionStart + 1) + " (" + juce::String (selectionStart) + "-" + juce::String (selectionEnd) + ")"
                                     : juce::String ("0");
    g.drawText ("Samples " + samples, 0, y, boxW, boxH, juce::Justification::centred, false);
    g.drawText ("Zero crossings " + juce::String (zeroCrossingCount), (int) (0.33f * w3), y, boxW, boxH, juce::Justification::centred, false);
    char frequency[32];
    std::snprintf (frequency, sizeof (frequency), "%g", estimatedFrequency); // six significant digits: 440.327
    g.drawText ("Estimated freq " + juce::String (frequency) + " Hz",
                (int) (0.66f * w3), y, boxW, boxH, juce::Justification::centred, false);
}

// Draws one vertical line per position that an active voice reports, for at most the first 16
// voices. updateOverlay calls it with a positive length, after fullWidth was set by a render.
void QUOXSamplerViewport::drawPlayPositions (juce::Graphics& g, int length, float height, float thickness)
{
    const auto& voices = processor->engine.poly.synthesiser.voices;
    const float samplesPerPixel = (float) length / fullWidth;
    const float W = (float) displayImage.getWidth();
    g.setColour (colour (169));
    for (size_t v = 0; v < voices.size() && v < 16; ++v)
    {
        const auto* voice = dynamic_cast<const CQUOXSingleNote*> (voices[v].get());
        if (voice == nullptr || ! voice->isVoiceActive())
            continue;
        // The count is limited to the size of the position array, so the loop can't index past it
        // whatever value is loaded.
        const int count = juce::jlimit (0, CQUOXSingleNote::kShownSamplerPositions, voice->shownSamplerCount.load());
        for (int k = 0; k < count; ++k)
        {
            // At 2 samples per pixel and left = 150, sample 400 lands at x = 50.
            const float x = (float) voice->shownSamplerPositions[k].load() / samplesPerPixel - (float) left;
            if (x > 0.0f && x < W)
                g.drawLine (x, 0.0f, x, height - thickness, thickness);
        }
    }
}

void QUOXSamplerViewport::paint (juce::Graphics& g)
{
    if (! displayImage.isValid())
        displayImage = waveformImage.createCopy();
    // The flag is cleared and the overlay rebuilt before drawing, so the play positions are as
    // recent as this paint.
    if (overlayPending)
    {
        overlayPending = false;
        updateOverlay();
    }
    auto* viewport = getViewport();
    const auto visible = viewport != nullptr ? viewport->getViewArea() : getLocalBounds();
    if (! displayImage.isValid() || displayImage.getWidth() == 0 || displayImage.getHeight() == 0)
    {
        g.fillAll (colour (62));
        return;
    }
    // The image covers just the visible slice, so it is moved to the view position. Scaling also
    // bridges the time between a resize and the next render, when the old image is stretched to
    // the new area.
    g.drawImageTransformed (displayImage, juce::AffineTransform::scale ((float) visible.getWidth() / (float) displayImage.getWidth(),
                                                                        (float) visible.getHeight() / (float) displayImage.getHeight())
                                              .translated ((float) visible.getX(), 0.0f));
}

// Expects an ascending list and finds the first entry above p, then compares the distances to it
// and to its predecessor. For 10, 20, 40, p = 14 gives 10, and p = 15 gives 20 because a tie goes
// to the later one. Values before the first entry snap to it, and an empty list gives 0.
int QUOXSamplerViewport::snapToZeroCrossing (const juce::Array<int>& list, double p)
{
    if (list.isEmpty())
        return 0;
    int i = 0;
    while (i < list.size() && (double) list[i] <= p)
        ++i;
    if (i >= list.size() || i == list.size() - 1)
        return list.getLast();
    if (i == 0)
        return list[0];
    return (p - (double) list[i - 1] < (double) list[i] - p) ? list[i - 1] : list[i];
}

// Walks the range and the ascending list together. The end is exclusive: for 10, 20, 40 the range
// 10 to 20 counts one crossing.
int QUOXSamplerViewport::countZeroCrossings (const juce::Array<int>& list, int start, int end)
{
    int count = 0, cursor = 0;
    if (list.isEmpty())
        return 0;
    for (int p = start; p < end; ++p)
    {
        while (cursor < list.size() && list[cursor] < p)
            ++cursor;
        if (cursor >= list.size())
            break;
        if (list[cursor] == p)
            ++count;
        if (cursor == list.size() - 1)
            break;
    }
    return count;
}

float QUOXSamplerViewport::estimateFrequency (const float* data, int length, double sampleRate)
{
    // A window of fewer than 2 points has no spread: nothing to estimate.
    if (data == nullptr || length < 2)
        return 0.0f;
    // Longer segments are transformed from their first 65536 samples; shorter ones are padded with
    // zeros by the vector's initial values.
    const int used = juce::jmin (length, kFftSize);
    std::vector<std::complex<float>> out ((size_t) kFftSize);
    double sum = 0.0;
    std::vector<float> w ((size_t) used);
    // The Hann window spans the whole segment, so the sum runs over its full length even where
    // just the first part is transformed. The divisor length - 1 is at least 1 after the check
    // above.
    for (int i = 0; i < length; ++i)
    {
        const float wi = 0.5f - 0.5f * std::cos ((float) (2.0 * M_PI * i / (double) (length - 1)));
        sum += wi;
        if (i < used)
            w[(size_t) i] = wi;
    }
    // Makes up for the level the window takes away. A very short segment can have weights that add
    // up to nothing, hence the guard against dividing by zero.
    const float scale = sum > 0.0 ? (float) ((double) length / sum) : 0.0f;
    for (int i = 0; i < used; ++i)
        out[(size_t) i] = { 0.0f, data[i] * w[(size_t) i] * scale };
    // The samples sit in the imaginary part with a real part of zero, and the searches below read
    // the imaginary part of the result. Input and searches have to be changed together.
    forwardFft (out);
    int k = 0;
    float peak = std::abs (out[0].imag());
    // The upper half of the spectrum mirrors the lower for such input, so it is left out. The
    // strict comparison keeps the lower bin on a tie.
    for (int b = 1; b < kFftSize / 2; ++b)
        if (std::abs (out[(size_t) b].imag()) > peak)
        {
            peak = std::abs (out[(size_t) b].imag());
            k = b;
        }
    // Prefers a lower peak over a louder overtone: if bin 1308 is the highest, a local maximum at
    // bin 654 with more than 60 percent of its level wins. Stopping at 0.9 * k keeps the search
    // off the slope of the main peak.
    if (0.9 * k > 2.0)
        for (int b = 2; (double) b < 0.9 * k; ++b)
        {
            const float v = std::abs (out[(size_t) b].imag());
            if (v > std::abs (out[(size_t) b - 1].imag()) && v > std::abs (out[(size_t) b + 1].imag()) && v > 0.6f * peak)
            {
                k = b;
                break;
            }
        }
    const int R = (int) sampleRate;
    // Bin to Hz: bin 654 at 44100 Hz gives about 440.08. The product is taken in double because
    // bin times rate can exceed an int. Bins 0 and 1 take the return below, whose integer division
    // gives 0 for rates under 65536 Hz.
    if (k >= 2 && k <= kFftSize - 3)
        return (float) ((double) k * R / (double) kFftSize);
    return (float) (k * (R / kFftSize));
}

void QUOXSamplerViewport::analyseSelection()
{
    zeroCrossingCount = 0;
    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    // Leaves the count at 0 but keeps the earlier frequency and parameter value.
    if (N <= 0 || N < selectionEnd)
        return;
    const int start = juce::jlimit (0, N - 1, selectionStart), end = juce::jlimit (start, N - 1, selectionEnd);
    if (selectionStart >= 0 && selectionEnd >= 0)
        zeroCrossingCount = countZeroCrossings (crossingsOf (sound), start, end);
    // Loop points outside the sample (after a cut) are read inside it.
    const int loopStart = juce::jlimit (0, N - 1, sound->loopStart), loopEnd = juce::jlimit (loopStart, N - 1, sound->loopEnd);
    // The frequency comes from the sample's loop, whereas the crossings are counted over the
    // selection fields. The two agree once setSelection has succeeded, so callers set the loop
    // first.
    const float f = sound->hasLoop ? estimateFrequency (sound->data.getReadPointer (0) + loopStart, loopEnd - loopStart, sound->sourceSampleRate) : 0.0f;
    estimatedFrequency = f;
    const int R = (int) sound->sourceSampleRate;
    // Cross-checks the estimate against the crossings. Over 44100 samples at 44100 Hz, an estimate
    // of 440 with 881 crossings gives a ratio of 2 and stays; with 100 crossings the ratio is
    // about 0.2, rounds to 0 and the estimate is dropped.
    if (f > 0.0f && end > start && R > 0)
        if (std::round ((double) (zeroCrossingCount - 1) * R / ((double) (end - start) * f)) == 0.0)
            estimatedFrequency = 0.0;
    // Number of cycles in the selection: 4410 samples of 440.08 Hz at 44100 Hz hold 44. A dropped
    // estimate gives 0, which is raised to 1.
    const int m = juce::jlimit (1, 256, R > 0 ? (int) ((double) (end - start) * estimatedFrequency / R) : 1);
    processor->setParameterText ("m_iWavWTPos", juce::String (m), false);
    // The editing sliders go back to rest: their values belonged to the selection before.
    if (controller != nullptr && controller->onResetEditSliders)
        controller->onResetEditSliders();
}

bool QUOXSamplerViewport::setSelection (int start, int end)
{
    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    // Both ends are inclusive, so the last allowed end is N - 1. A positive N also proves that
    // processor isn't null, since getSample returns nothing without one.
    if (N <= 0 || start < 0 || end < start || end >= N)
        return false;
    selectionStart = start;
    selectionEnd = end;
    // The loop of the sample that plays and that a save writes.
    return processor->setSamplerLoop (true, start, end);
}

void QUOXSamplerViewport::selectAll()
{
    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    if (N > 0)
        setSelection (0, N - 1);
    else if (sound != nullptr)
    {
        // A sample cut down to nothing: the selection 0 .. -1, the loop points as they were.
        selectionStart = 0;
        selectionEnd = -1;
    }
}

// A start and end of -1 stand for no selection; the overlay, the shift-drag and the menu commands
// test for negative values.
void QUOXSamplerViewport::selectionFromLoop()
{
    const auto sound = getSample();
    if (sound != nullptr && sound->hasLoop)
    {
        selectionStart = sound->loopStart;
        selectionEnd = sound->loopEnd;
    }
    else
        selectionStart = selectionEnd = -1;
}

void QUOXSamplerViewport::setZoomFactor (int zoom)
{
    zoomFactor = juce::jlimit (1, 256, zoom);
    if (auto* viewport = getViewport())
        setSize (juce::jmax (1, viewport->getMaximumVisibleWidth() * zoomFactor), juce::jmax (1, viewport->getMaximumVisibleHeight()));
    // Needed in addition to setSize, which doesn't call resized when the size stays the same.
    needsRender = true;
}

void QUOXSamplerViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f || processor == nullptr)
        return;
    auto* viewport = getViewport();
    // Width and scroll position are read before setZoomFactor changes the component's size.
    const int oldWidth = getWidth();
    const float visibleX = viewport != nullptr ? (float) viewport->getViewPositionX() : 0.0f;
    // The toolbar's zoom slider ("m_iWAVScale", 1 to 256 in whole steps) moves by five per unit
    // of wheel travel; the view takes its new width at once.
    auto* scale = processor->parameterState.getRawParameterValue ("m_iWAVScale");
    const float current = scale != nullptr ? scale->load() : (float) zoomFactor;
    // Small travel can round away: a deltaY of 0.05 adds 0.25 and leaves a whole zoom value as it
    // was.
    const int zoom = juce::jlimit (1, 256, juce::roundToInt (current + 5.0f * wheel.deltaY));
    processor->setParameterText ("m_iWAVScale", juce::String (zoom), false);
    setZoomFactor (zoom);
    if (viewport != nullptr && oldWidth > 0)
    {
        // The point under the mouse stays where it is.
        const float x = e.position.x;
        // With the mouse at 300 and the view scrolled to 100, the pointer is 200 into the view.
        // Doubling the width moves that point to 600, so the new scroll position is 400.
        const int newX = (int) (x * (float) getWidth() / (float) oldWidth - (x - visibleX));
        viewport->setViewPosition (juce::jlimit (0, juce::jmax (0, getWidth() - viewport->getViewWidth()), newX), 0);
    }
    needsRender = true;
}

void QUOXSamplerViewport::mouseMove (const juce::MouseEvent&)
{
    mouseOver = true;
    updateOverlay();
    repaint();
}

void QUOXSamplerViewport::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    updateOverlay();
    repaint();
}

void QUOXSamplerViewport::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenu();
}

void QUOXSamplerViewport::mouseDrag (const juce::MouseEvent& e)
{
    const auto sound = getSample();
    const int N = sound != nullptr ? lengthOf (*sound) : 0;
    if (N <= 0 || getWidth() <= 0 || e.mods.isPopupMenu())
        return;
    const double spp = (double) N / (double) getWidth();
    const auto& list = crossingsOf (sound);
    // Positions are in component pixels here, so the snap converts to a sample index, looks up the
    // crossing and converts back.
    const auto snap = [&] (double q) { return snapEnabled ? (double) snapToZeroCrossing (list, q * spp) / spp : q; };
    const double D = std::nearbyint (e.mouseDownPosition.x);
    const double P = D + std::nearbyint (e.position.x - e.mouseDownPosition.x);
    double rangeStart, rangeEnd;
    if (e.mods.isShiftDown() && selectionStart >= 0)
    {
        const double s0 = selectionStart / spp, e0 = (selectionEnd + 1) / spp, b = snap (P);
        // A shift-drag moves the edge on the pointer's side of the middle and keeps the other. At
        // 2 samples per pixel the selection 100 to 199 covers pixels 50 to 100; a pointer at 90 is
        // past 75, so the end moves and the result is 100 to 179.
        if (b > (s0 + e0) / 2.0)
        {
            rangeStart = s0;
            rangeEnd = b;
        }
        else
        {
            rangeStart = b;
            rangeEnd = e0;
        }
        rangeStart = juce::jmax (0.0, rangeStart);
        rangeEnd = juce::jmin ((double) getWidth() - 1.0, rangeEnd);
    }
    else
    {
        const double a = snap (D), b = juce::jlimit (0.0, (double) getWidth() - 1.0, snap (P));
        rangeStart = juce::jmin (a, b);
        rangeEnd = juce::jmax (a, b);
    }
    int start = (int) std::round (rangeStart * spp);
    // The range's right edge is exclusive while selectionEnd is inclusive: pixels 50 to 100 at 2
    // samples per pixel become samples 100 to 199.
    int end = (int) std::round (rangeEnd * spp) - 1;
    // A range of one sample or none is kept inside the sample.
    start = juce::jlimit (0, N - 1, start);
    end = juce::jlimit (start, N - 1, end);
    // The loop is set before the analysis, which reads it, and the overlay follows to show the new
    // numbers. The waveform hasn't changed, so no full render is needed.
    setSelection (start, end);
    analyseSelection();
    updateOverlay();
    repaint();
}

void QUOXSamplerViewport::mouseDoubleClick (const juce::MouseEvent&)
{
    const auto sound = getSample();
    if (sound == nullptr)
        return;
    // Toggles: an existing loop is removed along with the selection, otherwise the whole sample
    // becomes the loop.
    if (sound->hasLoop)
    {
        selectionStart = selectionEnd = -1;
        processor->setSamplerLoop (false, 0, 0);
    }
    else
        selectAll();
    updateContent();
    analyseSelection();
    analyseSelection();
    // Draws again after the analysis, because the earlier render still carried the previous
    // numbers.
    updateContent();
}

bool QUOXSamplerViewport::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
        for (auto* extension : { ".wav", ".aif", ".flac", ".mp3" })
            if (f.endsWithIgnoreCase (extension))
                return true;
    return false;
}

void QUOXSamplerViewport::filesDropped (const juce::StringArray& files, int, int)
{
    if (controller == nullptr)
        return;
    controller->installSampleFile (juce::File (files.isEmpty() ? juce::String() : files[0]));
    // The loop is set to the whole of the new sample before the render and analysis, which both
    // read it.
    selectAll();
    updateContent();
    analyseSelection();
    controller->viewsDirty = true;
}

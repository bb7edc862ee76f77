/*
 * Draws the combined frequency response of the three filter slots over a labelled grid. resized
 * renders the grid into backgroundImage and asks for a curve. startWorker gathers the state into a
 * Request for the worker service, where computeResponse sends an impulse through the enabled
 * filters and transforms it, and drawCurve paints the result onto a copy of the grid. The finished
 * image becomes displayedImage, which paint stretches to the component. The busy flag admits one
 * job at a time, because the jobs share one engine; a request made meanwhile is remembered and
 * started by the timer.
 */
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/panels/QUOXFilterDisplay.h"

#include "engine/dsp/BlockView.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// A vertical line of the grid; with an empty label the line is drawn without text.
struct GridLine
{
    int frequency;
    const char* label;
};
const GridLine gridLines[] = { { 100, "100" }, { 200, "200" }, { 300, "" },   { 400, "" },     { 500, "500" },  { 600, "" },    { 700, "" },   { 800, "" },
                               { 900, "" },    { 1000, "1k" }, { 2000, "2k" }, { 3000, "" },    { 4000, "" },    { 5000, "5k" }, { 6000, "" },  { 7000, "" },
                               { 8000, "" },   { 9000, "" },   { 10000, "10k" }, { 11000, "" }, { 12000, "" }, { 13000, "" }, { 14000, "" }, { 15000, "" },
                               { 16000, "" },  { 17000, "" },  { 18000, "" },  { 19000, "" },   { 20000, "20k" } };

// The types whose state must settle before the response is taken: the DQF family, comb and scream.
bool needsPriming (int type)
{
    // The cast also rules out negative types, which turn into large unsigned numbers, so 0 to 16
    // pass, as do 58 and 59.
    return (unsigned int) type < 17u || type == 58 || type == 59;
}
} // namespace

QUOXFilterDisplay::QUOXFilterDisplay()
{
    setComponentID ("filterDisplay");
    setOpaque (true);
    setPaintingIsUnclipped (true);
    // No processor or editor is set yet, so this just stores a blank background.
    resized();
    refreshTimer.start (kTimerMs);
}

QUOXFilterDisplay::~QUOXFilterDisplay()
{
    // The timer stops first so that no tick starts another job after the cancel.
    stopTimer();
    // No job of this display outlives it.
    if (processor != nullptr)
        processor->workerService.cancelJobsOf (this, true);
    setLookAndFeel (nullptr);
}

// Spreads eight octaves evenly over n columns from bin 32 upwards: the middle column gives 2^4 *
// 32 = 512, and the bins approach 8192 towards the right edge. n must not be zero, which
// computeResponse ensures by calling this for i below n.
int QUOXFilterDisplay::binForColumn (int i, int n)
{
    const int bin = (int) (std::exp2f ((float) i * 8.0f / (float) n) * 32.0f);
    return juce::jlimit (0, 8192, bin > 8191 ? 8192 : bin);
}

// Maps -48 to +48 dB onto 0 to 1, the factor being 1 / 96. A magnitude of 1 is 0 dB and gives 0.5;
// a magnitude of 0.5 is about -6 dB and gives 0.437. Zero never reaches the logarithm and ends at
// 0.
float QUOXFilterDisplay::displayValue (float magnitude)
{
    const float dB = magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), -100.0f) : -100.0f;
    if (dB < -48.0f)
        return 0.0f;
    return juce::jmin (dB, 48.0f) * 0.010416667f + 0.5f;
}

// The engine keeps its filter states and buffers between calls, so two calls must not overlap on
// it. The busy flag in startWorker sees to that.
std::vector<float> QUOXFilterDisplay::computeResponse (ResponseEngine& e, CQUOXSettings& settings, const std::array<bool, 3>& slotOn,
                                                      const std::array<int, 3>& slotType, int sampleRate, int n)
{
    if (sampleRate != e.lastSampleRate)
    {
        // A new sample rate discards the set-up, so that filter bank, states and buffers are made
        // again for it.
        e.dspInitialised = false;
        e.lastSampleRate = sampleRate;
    }
    if (! e.dspInitialised)
    {
        e.filterBank.init();
        e.fft = std::make_unique<juce::dsp::FFT> (kFFTOrder);
        for (auto& state : e.filterStates)
            state = std::make_unique<CQUOXVcf>();
        // JUCE's frequency-only transform works in place and needs room for twice its size.
        e.work.assign ((size_t) kNumSamples * 2, 0.0f);
        e.impulse.setSize (2, kNumSamples);
        e.dspInitialised = true;
    }
    // The states are prepared and reset for each run, so that the previous response does not carry
    // over into this one.
    for (int s = 0; s < 3; ++s)
    {
        e.filterStates[(size_t) s]->prepareToPlay (&settings, 0, s);
        e.filterStates[(size_t) s]->reset();
    }
    e.impulse.clear();
    // A single sample of 1 has magnitude 1 in each bin, so with no slot enabled the curve is a
    // flat line at 0 dB.
    e.impulse.setSample (0, 0, 1.0f);
    e.impulse.setSample (1, 0, 1.0f);
    float* channels[2] = { e.impulse.getWritePointer (0), e.impulse.getWritePointer (1) };
    CQUOXVcf* states[3] = { e.filterStates[0].get(), e.filterStates[1].get(), e.filterStates[2].get() };
    const BlockView block { channels, 2, 0, kNumSamples };
    // Enabled slots run in series, 1 then 2 then 3, whatever their routing.
    for (int s = 0; s < 3; ++s)
    {
        if (! slotOn[(size_t) s])
            continue;
        // These types get an extra pass with the last argument true. Both passes use the same
        // state objects, so what the first leaves in them carries into the second.
        if (needsPriming (slotType[(size_t) s]))
            e.filterBank.processBlock (nullptr, 0, nullptr, &settings, s, block, 0, kNumSamples, true, states, true);
        e.filterBank.processBlock (nullptr, 0, nullptr, &settings, s, block, 0, kNumSamples, true, states, false);
    }
    std::fill (e.work.begin(), e.work.end(), 0.0f);
    // The first channel alone is measured. The buffer is cleared beforehand because the last
    // transform wrote its result there.
    std::copy (channels[0], channels[0] + kNumSamples, e.work.begin());
    e.fft->performFrequencyOnlyForwardTransform (e.work.data());

    std::vector<float> values ((size_t) juce::jmax (0, n));
    for (int i = 0; i < n; ++i)
    {
        const float magnitude = e.work[(size_t) binForColumn (i, n)];
        // An infinite or NaN bin is drawn at the bottom, so no such coordinate enters the path.
        values[(size_t) i] = std::isfinite (magnitude) ? displayValue (magnitude) : 0.0f;
    }
    return values;
}

juce::Image QUOXFilterDisplay::drawCurve (const Request& request, const std::vector<float>& values)
{
    auto image = request.background.createCopy();
    const int H = image.getHeight();
    juce::Graphics g (image);
    // Value 0 lies 3 pixels above the lower edge and value 1 lies 3 below the upper one: for H =
    // 100, 0.5 gives 97 - 0.5 * 94 = 50. The columns start at x = 3 as well, matching the 6 pixels
    // the caller takes off the width.
    const double top = H - 3, span = H - 6;
    juce::Path path;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float x = (float) i + 3.0f;
        const float y = (float) (top - values[i] * span);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
        // The fill fades from transparent at the bottom margin to the full colour at the curve.
        g.setGradientFill (juce::ColourGradient (request.fill.withAlpha (0.0f), x, (float) top, request.fill, x, y, false));
        // Each value fills its own column, one pixel wide and centred on the curve point.
        g.fillRect (juce::Rectangle<float> (x - 0.5f, y, 1.0f, (float) top - y));
    }
    g.setColour (request.line);
    g.strokePath (path, juce::PathStrokeType (request.strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

void QUOXFilterDisplay::startWorker (bool force)
{
    // force skips this visibility test but none of the conditions below.
    if (! QUOXShowingWatcher::isVisibleInAWindow (*this) && ! force)
        return;
    if (processor == nullptr || ! processor->initCompleted.load() || ! backgroundImage.isValid() || backgroundImage.getWidth() - 6 < 1
        || backgroundImage.getHeight() - 6 <= 0)
        return;
    if (busy)
    {
        // Requests made during a run merge into this one flag, and the timer starts a single job
        // for them.
        updatePending = true;
        return;
    }
    auto& settings = QUOXControlServices::settingsOf (*processor);
    Request request;
    // The job gets its own copy of the pixels and its own values for slots, rate and colours, and
    // its lambda does not capture this. The settings are the exception, read through a pointer
    // while the job runs.
    request.background = backgroundImage.createCopy();
    for (int s = 0; s < 3; ++s)
    {
        const juce::String n (s + 1);
        request.slotOn[(size_t) s] = (int) processor->parameterState.getRawParameterValue ("m_bOnOff_Filter" + n)->load() == 1;
        request.slotType[(size_t) s] = (int) processor->parameterState.getRawParameterValue ("m_uFilterType_Filter" + n)->load();
    }
    request.sampleRate = settings.m_iSampleRate.load();
    // A default width of zero would be a zero divisor, so the zoom falls back to 1. At zoom 1.5
    // and a screen scale of 1 the curve is 1.5 pixels thick; it does not go below 0.5.
    const float zoom = processor->pluginDefaultWidth != 0 ? (float) processor->pluginWidth / (float) processor->pluginDefaultWidth : 1.0f;
    const float screenScaleX = getWidth() > 0 ? (float) localAreaToGlobal (getLocalBounds()).getWidth() / (float) getWidth() : 1.0f;
    request.strokeWidth = juce::jmax (0.5f, (zoom > 0.0f ? zoom : 1.0f) * screenScaleX);
    request.fill = QUOXPanelParts::themeColour (processor, 106);
    request.line = QUOXPanelParts::themeColour (processor, 107);

    busy = true;
    ++jobsStarted;
    auto sharedEngine = engine;
    auto* settingsPointer = &settings;
    processor->workerService.run<juce::Image, QUOXFilterDisplay> (
        this,
        std::function<juce::Image (QUOXWorkerService::Job&)> ([sharedEngine, settingsPointer, request] (QUOXWorkerService::Job&) {
            const int n = request.background.getWidth() - 6;
            const auto values = computeResponse (*sharedEngine, *settingsPointer, request.slotOn, request.slotType, request.sampleRate, n);
            return drawCurve (request, values);
        }),
        std::function<void (QUOXFilterDisplay&, QUOXWorkerService::JobResult<juce::Image>&)> ([] (QUOXFilterDisplay& display,
                                                                                                 QUOXWorkerService::JobResult<juce::Image>& result) {
            // Cleared before the result is looked at, so a run without an image does not block the
            // next one.
            display.busy = false;
            // A failed run (out of memory, say) keeps the old curve; a later request starts again.
            if (result.value.has_value() && result.value->isValid())
            {
                display.displayedImage = *result.value;
                display.repaint();
            }
        }));
}

void QUOXFilterDisplay::timerCallback()
{
    if (updatePending && ! busy)
    {
        // Cleared before starting, so that a request arriving during the new job sets it afresh.
        updatePending = false;
        startWorker (false);
    }
}

void QUOXFilterDisplay::paint (juce::Graphics& g)
{
    if (! firstPaintDone)
    {
        firstPaintDone = true;
        // Forced, so the first paint asks for a curve whatever the visibility test says.
        startWorker (true);
    }
    // Until the first curve arrives the bare grid is shown. After a resize the old curve stays,
    // stretched to fit, until the new one is ready.
    const auto& image = displayedImage.isValid() ? displayedImage : backgroundImage;
    if (! image.isValid())
        return;
    if (image.getWidth() <= 0 || image.getHeight() <= 0)
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(),
                                                                     (float) getHeight() / (float) image.getHeight()));
}

void QUOXFilterDisplay::resized()
{
    // The image is sized in screen pixels, so in an enlarged window it has more pixels than the
    // component has units, and paint scales it back.
    const auto screen = localAreaToGlobal (getLocalBounds());
    const int W = juce::jmax (1, screen.getWidth()), H = juce::jmax (1, screen.getHeight());
    juce::Image image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
    if (editor == nullptr || processor == nullptr)
    {
        backgroundImage = image;
        return;
    }
    const auto c61 = QUOXPanelParts::themeColour (processor, 61);
    const auto c108 = QUOXPanelParts::themeColour (processor, 108);
    const auto c67 = QUOXPanelParts::themeColour (processor, 67);
    const auto c109 = QUOXPanelParts::themeColour (processor, 109);
    {
        juce::Graphics g (image);
        g.fillAll (c61);
        g.setGradientFill (juce::ColourGradient (c61.brighter (0.06f), 0.0f, 0.0f, c61.darker (1.0f), (float) W, (float) H, false));
        g.fillAll();
        // Over the 96 dB range the lines lie 12 dB apart: k = 0 is +48 dB and k = 4 is 0 dB, with
        // every second line brighter.
        for (int k = 0; k < 8; ++k)
        {
            g.setColour (k % 2 == 0 ? c108.brighter (0.25f) : c108);
            g.drawLine (0.0f, (float) (k * H) / 8.0f, (float) W, (float) (k * H) / 8.0f, 0.5f);
        }
        g.setColour (c67);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) W, (float) H), 0.5f);
        g.drawLine (1.0f, (float) H / 2.0f, (float) W - 1.0f, (float) H / 2.0f, 0.5f);
        const juce::Font font ((float) W * 0.016f, juce::Font::plain);
        g.setFont (font);
        const float a = font.getAscent();
        const int h = (int) a + 2;
        // Kept at 1 or more because the rate is a divisor below.
        const int sampleRate = juce::jmax (1, QUOXControlServices::settingsOf (*processor).m_iSampleRate.load());
        for (const auto& line : gridLines)
        {
            // The factor equals 1 / (8 ln 2), so x is log2 (f * 512 / rate) / 8 of the width, the
            // same eight octaves as in binForColumn. At 48 kHz the left edge is 93.75 Hz and 1 kHz
            // falls at 0.427 of the width. At 96 kHz the left edge is 187.5 Hz, and the 100 Hz
            // line lands outside the image.
            const float x = (float) (std::log ((double) line.frequency * 512.0 / sampleRate) * 0.18033688 * W);
            if (*line.label != 0)
            {
                // 30 pixels hold a label at the design size; the font grows with the window, and
                // so does the box, or "100" is cut to "10" at 200 %.
                const int boxWidth = juce::jmax (30, (int) std::ceil (font.getStringWidthFloat (line.label)) + 4);
                g.setColour (c109);
                g.drawText (line.label, (int) (x - (float) boxWidth * 0.5f), (int) (H - (int) a - 4), boxWidth, h, juce::Justification::centred, false);
            }
            g.setColour (c108.brighter (0.25f));
            g.drawLine (x, 0.0f, x, (float) H, 0.5f);
        }
        const float textWidth = font.getStringWidthFloat ("+48dB");
        g.setColour (c109);
        g.drawText ("+48dB", (int) (W - 4 - textWidth), 2, (int) textWidth, h, juce::Justification::centredRight, false);
    }
    backgroundImage = image;
    // startWorker copies backgroundImage, so the new grid has to be stored first. Forcing it lets
    // a display that is not showing yet prepare its curve.
    startWorker (true);
}

void QUOXFilterDisplay::lookAndFeelChanged()
{
    if (editor == nullptr)
        return;
    // The next paint then asks for a curve again, while resized redraws the grid in the current
    // theme colours.
    firstPaintDone = false;
    resized();
}

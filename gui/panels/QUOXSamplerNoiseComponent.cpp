/*
 * Shows sampler controls on the left and noise controls on the right, all created from one
 * constant table. The constructor builds the children, binds them by name and then sets the size,
 * which runs the first layout. Each later size change repeats that layout from the stored pairs,
 * and paint scales its own fractions the same way, so the strips stay behind their captions. The
 * listener callbacks are empty; the binding is what ties the controls to their parameters.
 */
#include "gui/panels/QUOXSamplerNoiseComponent.h"

#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
using QUOXPanelTable::Kind;
using QUOXPanelTable::Row;
// Shared sizes as fractions of the 536 by 130 panel. A knob is 0.0746 * 536 = 39.99 by 0.3077 *
// 130 = 40.00, so 40 by 40 pixels after rounding; sw and sh give an 18 by 18 switch, and lw a
// caption 69 pixels wide.
constexpr float kw = 0.0746f, kh = 0.3077f, sw = 0.0336f, sh = 0.1385f, lw = 0.1287f;
const auto CR = juce::Justification::centredRight;
const auto CL = juce::Justification::centredLeft;
const auto C = juce::Justification::centred;

// In creation order.
const Row rows[] = {
    { Kind::knob, "m_uSamplerRootKey", "Sample root key", 0, 127, 0.01, 0.0168f, 0.5462f, kw, kh },
    { Kind::knob, "m_fNoiseGain", "Noise gain (100 full, >100 overdrive)", 0, 200, 0.01, 0.5504f, 0.1231f, kw, kh },
    { Kind::title, "NOISE\n", "", 0, 0, 0, 0.5616f, 0.0f, 0.1530f, 0.1231f, CL },
    { Kind::title, "SAMPLER", "", 0, 0, 0, 0.0317f, 0.0f, 0.1530f, 0.1231f, CL },
    { Kind::toggle, "m_bSamplerOnOff", "Switch sampler on / off", 0, 0, 0, 0.0f, 0.0f, sw, sh },
    { Kind::label, "GAIN", "", 0, 0, 0, 0.5224f, 0.4231f, lw, 0.0923f, C },
    // The sampler's GAIN and ROOT captions begin left of the panel and are clipped there.
    { Kind::label, "GAIN", "", 0, 0, 0, -0.0112f, 0.4231f, lw, 0.0923f, C },
    { Kind::label, "PAN", "", 0, 0, 0, 0.0690f, 0.4231f, lw, 0.0923f, C },
    { Kind::label, "ROOT", "", 0, 0, 0, -0.0093f, 0.8461f, lw, 0.0923f, C },
    { Kind::label, "KEYTRACK", "", 0, 0, 0, 0.3918f, 0.6615f, lw, 0.0923f, CL },
    { Kind::label, "LOOP", "", 0, 0, 0, 0.3918f, 0.1692f, lw, 0.0923f, CL },
    { Kind::label, "TYPE", "", 0, 0, 0, 0.6866f, 0.1692f, lw, 0.0923f, CR },
    { Kind::label, "ENV", "", 0, 0, 0, 0.7463f, 0.8461f, lw, 0.0923f, CR },
    { Kind::knob, "m_fNoisePan", "Stereo panning of noise oscillator", -100, 100, 0.01, 0.6287f, 0.1231f, kw, kh },
    { Kind::label, "PAN", "", 0, 0, 0, 0.6082f, 0.4231f, lw, 0.0923f, C },
    { Kind::knob, "m_fNoiseLowCut", "Noise oscillator low frequency cutoff", 0, 200, 0.01, 0.5504f, 0.5462f, kw, kh },
    { Kind::label, "LOW CUT", "", 0, 0, 0, 0.5187f, 0.8461f, lw, 0.0923f, C },
    { Kind::label, "2", "", 0, 0, 0, 0.2892f, 0.0154f, lw, 0.0923f, CR },
    { Kind::label, "1", "", 0, 0, 0, 0.1418f, 0.0154f, lw, 0.0923f, CR },
    { Kind::label, "2", "", 0, 0, 0, 0.7649f, 0.0154f, lw, 0.0923f, CR },
    { Kind::label, "1", "", 0, 0, 0, 0.6381f, 0.0154f, 0.1194f, 0.0923f, CR },
    { Kind::label, "POLY", "", 0, 0, 0, 0.3918f, 0.5385f, lw, 0.0923f, CL },
    { Kind::choice, "m_uSamplerRouting2", "Sampler routing 2", 0, 0, 0, 0.4142f, 0.0154f, 0.1026f, 0.1077f },
    { Kind::choice, "m_uSamplerRouting1", "Sampler routing 1", 0, 0, 0, 0.2687f, 0.0154f, 0.1026f, 0.1077f },
    { Kind::toggle, "m_bNoiseOnOff", "Switch noise oscillator on / off", 0, 0, 0, 0.5299f, 0.0f, sw, sh },
    { Kind::choice, "m_uNoiseRouting1", "Noise routing 1", 0, 0, 0, 0.7556f, 0.0154f, 0.1026f, 0.1077f },
    { Kind::knob, "m_fSamplerGain", "Sampler gain (100 full, >100 overdrive)", 0, 200, 0.01, 0.0168f, 0.1231f, kw, kh },
    { Kind::knob, "m_fSamplerPan", "Stereo panning of sampler", -100, 100, 0.01, 0.0952f, 0.1231f, kw, kh },
    { Kind::toggle, "m_bSamplerPoly", "Play sample in polyphonic or monophonic mode", 0, 0, 0, 0.3601f, 0.5154f, sw, sh },
    { Kind::toggle, "m_bSamplerKeytrack", "Sample frequencyis kextracked or static", 0, 0, 0, 0.3601f, 0.6385f, sw, sh },
    { Kind::toggle, "m_bSamplerLoop", "Loop sample", 0, 0, 0, 0.3601f, 0.1462f, sw, sh },
    { Kind::choice, "m_uVCAEnv_Sampler", "Envelope used as sampler envelope", 0, 0, 0, 0.3974f, 0.8385f, 0.1194f, 0.1077f },
    { Kind::choice, "m_uVCAEnv_Noise", "Envelope used as noise envelope", 0, 0, 0, 0.8713f, 0.8308f, 0.1194f, 0.1077f },
    { Kind::choice, "m_uNoiseType", "Noise oscillator type", 0, 0, 0, 0.8134f, 0.1538f, 0.1791f, 0.1077f },
    { Kind::choice, "m_uNoiseRouting2", "Noise routing 2", 0, 0, 0, 0.8899f, 0.0154f, 0.1026f, 0.1077f },
    { Kind::label, "ENV", "", 0, 0, 0, 0.2742f, 0.8461f, lw, 0.0923f, CR },
    { Kind::knob, "m_fSamplerCents", "Sampler cents (+/- 1 octave and half tones)", 0, 127, 0.01, 0.0952f, 0.5462f, kw, kh },
    { Kind::label, "CENTS", "", 0, 0, 0, 0.0672f, 0.8461f, lw, 0.0923f, C },
    { Kind::label, "ONLY", "", 0, 0, 0, 0.3918f, 0.2923f, lw, 0.0923f, CL },
    { Kind::toggle, "m_bSamplerLoopOnly", "Play only sample loop without start", 0, 0, 0, 0.3601f, 0.2692f, sw, sh },
    { Kind::label, "PINGPONG", "", 0, 0, 0, 0.3918f, 0.4154f, lw, 0.0923f, CL },
    { Kind::toggle, "m_bSamplerLoopPingpong", "Play sample loop in pingpong mode", 0, 0, 0, 0.3601f, 0.3923f, sw, sh },
    { Kind::knob, "m_fSamplerLoopRange", "Sampler loop range", 1, 100, 0.001, 0.1754f, 0.5462f, kw, kh },
    { Kind::label, "RANGE", "", 0, 0, 0, 0.1530f, 0.8461f, lw, 0.0923f, C },
    { Kind::knob, "m_fNoiseResonance", "Noise resonance", 1, 100, 0.001, 0.7146f, 0.5462f, kw, kh },
    { Kind::label, "RESO", "", 0, 0, 0, 0.6847f, 0.8461f, lw, 0.0923f, C },
    { Kind::knob, "m_fNoiseHighCut", "Noise oscillator high frequency cutoff", 0, 200, 0.01, 0.6287f, 0.5462f, kw, kh },
    { Kind::label, "HI CUT", "", 0, 0, 0, 0.6082f, 0.8461f, lw, 0.0923f, C },
    { Kind::knob, "m_fSamplerGrainInteronset", "Sampler grain inter-onset (ms)", 1, 100, 0.001, 0.1754f, 0.1231f, kw, kh },
    { Kind::label, "GRAIN", "", 0, 0, 0, 0.1511f, 0.4231f, lw, 0.0846f, C },
    { Kind::knob, "m_fSamplerGrainRandom", "Sampler grain inter-onset and detune random", 1, 100, 0.001, 0.2556f, 0.1231f, kw, kh },
    { Kind::label, "RND", "", 0, 0, 0, 0.2295f, 0.4231f, lw, 0.0846f, C },
    { Kind::label, "SHAPE", "", 0, 0, 0, 0.2332f, 0.8461f, lw, 0.0923f, C },
    { Kind::knob, "m_fSamplerGrainShape", "Sampler grain shape", 1, 100, 0.001, 0.2556f, 0.5462f, kw, kh },
};
} // namespace

QUOXSamplerNoiseComponent::QUOXSamplerNoiseComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    // std::size takes the count from the table, so an added row needs no change here. The stored
    // pairs point into rows, which lives as long as the program.
    built = QUOXPanelTable::build (*this, rows, (int) std::size (rows), children, this, this, this);
    // Has to follow build, since it walks the children that exist at this moment. A control's name
    // in the table must be its exact parameter id; captions are passed over.
    QUOXPanelParts::bindChildren (*this, processor);
    // An opaque component promises to cover all of its bounds. The fillAll in paint keeps that
    // promise even where rounding leaves a gap between the areas.
    setOpaque (true);
    // Comes last because a change of size calls resized at once, and layout needs the filled list;
    // any earlier it would place nothing.
    setSize (536, 130);
}

QUOXSamplerNoiseComponent::~QUOXSamplerNoiseComponent()
{
    // Deletes the children from the front, in creation order, while the panel they report to is
    // still whole. The pairs in built dangle afterwards, so no layout may run from here on.
    while (! children.isEmpty())
        children.remove (0);
}

void QUOXSamplerNoiseComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    auto px = [this] (float f) { return proportionOfWidth (f); };
    auto py = [this] (float f) { return proportionOfHeight (f); };
    // Measured back from the right edge, so the noise half ends exactly at W. At a width of 536,
    // px (0.4720f) is 253 and noiseX is 283, which is also where the sampler half ends.
    const int noiseX = W - px (0.4720f);
    g.fillAll (juce::Colours::black);
    struct Area
    {
        juce::Rectangle<int> r;
        juce::Point<int> from, to;
    };
    // Each entry holds a rectangle and the two end points of its gradient, in panel coordinates.
    // The points may lie outside the rectangle: at 536 by 130 the first gradient runs from (-6,
    // -4) to (544, 136), so the sampler half, 283 wide, shows only part of it. A half must come
    // before the strips that lie on it, or it would paint over them.
    const Area areas[] = {
        { { 0, 0, px (0.5280f), H }, { px (-0.0113f), py (-0.0293f) }, { px (1.0149f), py (1.0461f) } },
        { { 1, 1, px (0.5261f), py (0.1231f) }, { px (-0.0113f), py (-0.0293f) }, { px (0.5224f), py (0.4546f) } },
        { { noiseX, 0, px (0.4720f), H }, { px (0.5075f), 0 }, { px (1.2985f), py (1.1692f) } },
        { { noiseX, 1, px (0.4720f), py (0.1231f) }, { px (0.5075f), py (-0.0909f) }, { px (1.0448f), py (0.4546f) } },
        { { px (0.0075f), py (0.8538f), px (0.3881f), py (0.0846f) }, { 0, py (0.8000f) }, { px (0.2687f), py (0.9231f) } },
        { { px (0.5373f), py (0.8538f), px (0.2481f), py (0.0846f) }, { px (0.5224f), py (0.8000f) }, { px (0.8060f), py (0.9846f) } },
        { { px (0.0080f), py (0.4231f), px (0.3280f), py (0.0846f) }, { 0, py (0.3692f) }, { px (0.1791f), py (0.5538f) } },
        { { px (0.5373f), py (0.4231f), px (0.1642f), py (0.0846f) }, { px (0.7313f), py (0.5538f) }, { px (0.5373f), py (0.3692f) } },
    };
    // The 8 is the length of areas and has to change with it.
    for (int i = 0; i < 8; ++i)
    {
        // Entries 0 and 2 are the two halves and blend colour ids 57 to 58; the heading and
        // caption strips blend 59 to 60. Reordering the array means changing this test too.
        const bool half = i == 0 || i == 2;
        QUOXPanelParts::fillGradient (g, processor, areas[i].r, half ? 57 : 59, areas[i].from, half ? 58 : 60, areas[i].to);
    }
}

void QUOXSamplerNoiseComponent::resized()
{
    QUOXPanelTable::layout (*this, built);
}

#include "QUOXPanelsTestSupport.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXFilterComponent.h"
#include "gui/panels/QUOXFilterDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
struct FilterRig
{
    QUOXShellRig rig;
    QUOXFilterComponent* panel = nullptr;
    FilterRig()
    {
        rig.processor->prepareToPlay (48000.0, 512);
        rig.openEditor();
        panel = dynamic_cast<QUOXFilterComponent*> (rig.frame().getPage (QUOXQuillmothComponent::tabFilter));
    }
    QUOXAudioProcessor& p() { return *rig.processor; }
    // The editor on the desktop at the FILTER tab with its first curve drawn; null if none came.
    QUOXFilterDisplay* showOnDesktop()
    {
        rig.editor->setSize (1420, 820);
        rig.editor->addToDesktop (0);
        rig.editor->setVisible (true);
        rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter, true);
        auto* display = panel->getDisplay();
        return QUOXGuiTest::pumpUntil ([&] { return display->displayedImage.isValid() && ! display->busy; }) ? display : nullptr;
    }
};

// Plain value of a 0..1 display value: the dB it stands for.
float dBOf (float value)
{
    return (value - 0.5f) * 96.0f;
}

// The column of the display whose bin is nearest a frequency.
int columnFor (double frequency, int sampleRate, int n)
{
    const double bin = frequency * QUOXFilterDisplay::kNumSamples / sampleRate;
    return juce::jlimit (0, n - 1, (int) std::lround (std::log2 (bin / 32.0) * n / 8.0));
}
} // namespace

TEST (QUOXFilterComponent, ChildrenBindingsAndGeometryAtTheDesignSize)
{
    FilterRig f;
    ASSERT_NE (f.panel, nullptr);
    EXPECT_EQ (f.panel->getNumChildComponents(), 61);
    f.panel->setBounds (0, 0, 800, 575);
    EXPECT_EQ (f.panel->getDisplay()->getBounds(), juce::Rectangle<int> (8, 232, 784, 336));
    EXPECT_EQ (f.panel->getMaximizeButton()->getBounds(), juce::Rectangle<int> (787, 1, 12, 12));
    EXPECT_EQ (f.panel->getDisplay()->getName(), "c_filterDisplay");

    std::multimap<juce::String, juce::Component*> bound;
    QUOXPanelsTest::collectBoundIDs (*f.panel, bound);
    EXPECT_EQ (bound.size(), 36u);
    std::set<int> focus;
    for (auto& [id, c] : bound)
    {
        EXPECT_EQ (c->getName(), id);
        if (c->getExplicitFocusOrder() > 0)
            focus.insert (c->getExplicitFocusOrder());
    }
    // 1 to 35 without a gap: filter 1's switch is the only control without one.
    EXPECT_EQ (focus.size(), 35u);
    EXPECT_EQ (*focus.begin(), 1);
    EXPECT_EQ (*focus.rbegin(), 35);
    // A bound control shows its parameter's name.
    auto* cutoff = f.panel->findChildWithID ("m_fFilterCutoff_Filter2");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (cutoff)->getTooltip(),
               f.p().parameterState.getParameter ("m_fFilterCutoff_Filter2")->getName (1024));
}

TEST (QUOXFilterDisplay, ResponseForATableOfFilterSettings)
{
    FilterRig f;
    auto& settings = QUOXControlServices::settingsOf (f.p());
    const int rate = settings.m_iSampleRate.load();
    ASSERT_EQ (rate, 48000);
    const int n = 778;
    QUOXFilterDisplay::ResponseEngine engine;

    // All filters off: the impulse passes untouched, 0 dB (half height) in every column.
    auto flat = QUOXFilterDisplay::computeResponse (engine, settings, { false, false, false }, { 0, 0, 0 }, rate, n);
    for (float v : flat)
        ASSERT_FLOAT_EQ (v, 0.5f);

    struct Case
    {
        const char* type;
        double cutoff;
        double passFrequency, stopFrequency; // where the response is near 0 dB, and well below
    };
    const Case cases[] = {
        { "DQF LPF 12", 1000.0, 150.0, 8000.0 },
        { "DQF HPF 12", 1000.0, 10000.0, 150.0 },
        { "BQF LPF 12", 2000.0, 200.0, 16000.0 },
    };
    for (const auto& c : cases)
    {
        const int type = FilterTypeNames.indexOf (c.type);
        f.p().setParameterText ("m_uFilterType_Filter1", c.type, false);
        QUOXPanelsTest::setParameter (f.p(), "m_fFilterCutoff_Filter1", (float) c.cutoff);
        QUOXPanelsTest::setParameter (f.p(), "m_fFilterReso_Filter1", 0.0f);
        auto values = QUOXFilterDisplay::computeResponse (engine, settings, { true, false, false }, { type, 0, 0 }, rate, n);
        EXPECT_NEAR (dBOf (values[(size_t) columnFor (c.passFrequency, rate, n)]), 0.0f, 1.5f) << c.type;
        EXPECT_LT (dBOf (values[(size_t) columnFor (c.stopFrequency, rate, n)]), -12.0f) << c.type;
        for (float v : values)
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
        if (juce::String (c.type) == "DQF LPF 12")
        {
            // The bank's own gain at the cutoff for this type without resonance is one half
            // (-6 dB): the display shows it at the cutoff's column, and the curve falls through
            // -3 dB below it, within an octave.
            EXPECT_NEAR (dBOf (values[(size_t) columnFor (1000.0, rate, n)]), -6.0f, 1.0f);
            int crossing = -1;
            for (int i = 0; i < n && crossing < 0; ++i)
                if (dBOf (values[(size_t) i]) < -3.0f)
                    crossing = i;
            ASSERT_GE (crossing, 0);
            const double frequency = std::exp2 (crossing * 8.0 / n) * 32.0 * rate / QUOXFilterDisplay::kNumSamples;
            EXPECT_GT (frequency, 500.0);
            EXPECT_LT (frequency, 1000.0);
        }
    }
}

TEST (QUOXFilterDisplay, ScaleAndAxis)
{
    struct Case
    {
        float magnitude, value;
    };
    const Case cases[] = { { 1.0f, 0.5f }, { 0.0f, 0.0f }, { 1.0e-4f, 0.0f }, { 1000.0f, 1.0f }, { 251.19f, 1.0f }, { 0.1f, 0.5f - 20.0f / 96.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (QUOXFilterDisplay::displayValue (c.magnitude), c.value, 1e-4f) << c.magnitude;
    // Eight octaves, bin 32 to the Nyquist bin.
    EXPECT_EQ (QUOXFilterDisplay::binForColumn (0, 778), 32);
    EXPECT_GT (QUOXFilterDisplay::binForColumn (777, 778), 8100);
    EXPECT_EQ (QUOXFilterDisplay::binForColumn (900, 778), 8192);
}

TEST (QUOXFilterDisplay, KnobMovesStartOneJobAtATimeAndEndInTheFinalCurve)
{
    FilterRig f;
    auto* display = f.showOnDesktop();
    ASSERT_NE (display, nullptr);
    const int before = display->jobsStarted;
    for (int i = 0; i < 20; ++i)
        QUOXPanelsTest::setParameter (f.p(), "m_fFilterCutoff_Filter1", 500.0f + 100.0f * (float) i);
    // The display hears of the moves on its next poll, which a loaded machine may delay.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return display->jobsStarted > before; }));
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! display->busy && ! display->updatePending; }));
    // Twenty moves collapse into a handful of runs, the last after the last move.
    EXPECT_GE (display->jobsStarted, before + 1);
    EXPECT_LE (display->jobsStarted, before + 4);
    f.rig.editor->removeFromDesktop();
}

TEST (QUOXFilterDisplay, AnIdlePageComputesNoResponse)
{
    // Nothing changes while the editor stands idle: the response is not computed again.
    FilterRig f;
    auto* display = f.showOnDesktop();
    ASSERT_NE (display, nullptr);
    QUOXGuiTest::pump (1500); // past the first full parameter poll
    // A curve that poll asked for is finished first, however long a loaded machine takes.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! display->busy && ! display->updatePending; }));
    const int settled = display->jobsStarted;
    QUOXGuiTest::pump (2500);
    EXPECT_EQ (display->jobsStarted, settled);
    f.rig.editor->removeFromDesktop();
}

TEST (QUOXFilterDisplay, AxisLabelsKeepTheirWholeTextOnALargeDisplay)
{
    // The labels' font grows with the display: on a display two and a half times the design size
    // "200" is wider than the 30 pixels that hold it at the design size, and must not be cut.
    FilterRig f;
    auto* display = f.panel->getDisplay();
    display->setSize (1960, 840);
    const auto& image = display->backgroundImage;
    ASSERT_EQ (image.getWidth(), 1960);
    const int W = image.getWidth(), H = image.getHeight();
    const int sampleRate = QUOXControlServices::settingsOf (f.p()).m_iSampleRate.load();
    const int x = (int) (std::log (200.0 * 512.0 / sampleRate) * 0.18033688 * W);
    const int fontHeight = (int) ((float) W * 0.016f);
    // Text: differs from the background beside it, in a column that is not a grid line.
    const auto differs = [] (juce::Colour a, juce::Colour b) { return std::abs (a.getBrightness() - b.getBrightness()) > 0.15f; };
    int first = W, last = -1;
    for (int px = x - 40; px < x + 40; ++px)
    {
        if (differs (image.getPixelAt (px, H / 4), image.getPixelAt (x - 60, H / 4)))
            continue;
        for (int py = H - fontHeight - 6; py < H - 2; ++py)
            if (differs (image.getPixelAt (px, py), image.getPixelAt (x - 60, py)))
            {
                first = juce::jmin (first, px);
                last = juce::jmax (last, px);
            }
    }
    ASSERT_GE (last, first) << "the label is drawn";
    EXPECT_GT (last - first, 30) << "the whole of \"200\"";
}

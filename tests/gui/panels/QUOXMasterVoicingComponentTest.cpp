#include "QUOXPanelsTestSupport.h"
#include "../QUOXScreenGrab.h"

#include "engine/voice/OutputRingBuffer.h"
#include "gui/panels/QUOXMasterVoicingComponent.h"
#include "gui/panels/QUOXOscilloscopeOGL2D.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXVUMeter.h"

#include <gtest/gtest.h>

namespace
{
QUOXMasterVoicingComponent* masterOf (QUOXShellRig& rig)
{
    return dynamic_cast<QUOXMasterVoicingComponent*> (rig.frame().masterVoicingComponent.get());
}
} // namespace

TEST (QUOXMasterVoicingComponent, BindingsGeometryAndTexts)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto* master = masterOf (rig);
    ASSERT_NE (master, nullptr);
    master->setSize (668, 76);
    std::multimap<juce::String, juce::Component*> bound;
    QUOXPanelsTest::collectBoundIDs (*master, bound);
    EXPECT_EQ (bound.size(), 6u);
    for (auto* id : { "m_fMasterVolumedB", "m_fMasterTune", "m_uPolyMode", "m_fVoiceGain", "m_fPitchMod", "m_bLegatoMode" })
        EXPECT_EQ (bound.count (id), 1u) << id;
    EXPECT_EQ (master->findChildWithID ("m_fMasterVolumedB")->getBounds(), juce::Rectangle<int> (17, 1, 35, 36));
    EXPECT_EQ (master->oscilloscopeOLG2D->getBounds(), juce::Rectangle<int> (257, 6, 208, 60));
    EXPECT_EQ (master->c_voices->getParentComponent(), master->c_groupComponent.get());
    EXPECT_EQ (master->c_voices->getComponentID(), "Voicing");
    EXPECT_EQ (master->c_LabelVersion->getComponentID(), "Headertext");
    // The build's version text, never the placeholder; in a test binary the kind is not a plug-in.
    EXPECT_EQ (master->c_LabelVersion->getText(), QUOXAudioProcessor::buildVersionText());
    EXPECT_TRUE (master->c_LabelVersion->getText().startsWith ("v")) << master->c_LabelVersion->getText();
    EXPECT_NE (master->c_LabelVersion->getText(), "v0.00");
    EXPECT_TRUE (master->c_LabelVersion->getText().contains ("Linux64"));
    EXPECT_EQ (master->c_VUmeter->source.get(), &rig.processor->vuMeterSource);
    EXPECT_EQ (master->c_VUmeter->meterStyleFlags, 0x20);
    // The meter stays inside its bounds: the knob captions' strip keeps the skin's colour 59.
    auto image = master->createComponentSnapshot (master->getLocalBounds());
    const auto strip = rig.processor->getCurrentLookAndFeel().findThemeColour (59);
    EXPECT_NEAR (image.getPixelAt (master->proportionOfWidth (0.0194f), master->proportionOfHeight (0.4868f) + 1).getBrightness(),
                 strip.getBrightness(), 0.15f);
}

TEST (QUOXMasterVoicingComponent, ScopeFollowsTheOpenGLSettingWithoutAContextWhenOff)
{
    QUOXShellRig rig;
    rig.processor->disableOpenGLGFX = true;
    rig.processor->writeSettingsToFile();
    rig.openEditor();
    auto* master = masterOf (rig);
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    QUOXGuiTest::pump (300);
    EXPECT_FALSE (master->oscilloscopeOLG2D->isVisible());
    EXPECT_FALSE (master->oscilloscopeOLG2D->isContextAttached());
    // The backdrop is transparent: the panel's gradient shows where the scope would stand.
    auto snapshot = master->createComponentSnapshot (master->oscilloscopeOLG2D->getBounds().withSizeKeepingCentre (10, 10));
    EXPECT_NE (snapshot.getPixelAt (5, 5), juce::Colour (0xff000000));
    rig.processor->disableOpenGLGFX = false;
    master->applyOpenGLSetting();
    EXPECT_TRUE (master->oscilloscopeOLG2D->isVisible());
    EXPECT_TRUE (master->oscilloscopeOLG2D->isContextAttached());
    rig.editor->removeFromDesktop();
}

TEST (QUOXOscilloscopeOGL2D, FramesReadOnlyWhatTheRingAndTheBufferHold)
{
    struct Case
    {
        int sampleRate, ringLength, expected;
    };
    const Case cases[] = {
        { 44100, 640, 640 },        // before the first prepare the ring holds 640
        { 44100, 110250, 11025 },   // a quarter second
        { 768000, 110250, 110250 }, // above 441 kHz a quarter second would overflow the buffer
        { 768000, 400000, 110250 }, // a ring longer than the buffer: the buffer decides
        { 0, 110250, 2 },           // at least two samples to draw between
        { 44100, 1, 2 },            // a ring too short to draw from is never read (see below)
    };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXOscilloscopeOGL2D::samplesPerFrame (c.sampleRate, c.ringLength), c.expected) << c.sampleRate << " " << c.ringLength;

    QUOXShellRig rig;
    QUOXOscilloscopeOGL2D scope (nullptr, rig.processor.get());
    for (int length : { 640, 110250, 400000 })
        for (int rate : { 44100, 768000 })
        {
            OutputRingBuffer ring (length);
            juce::AudioBuffer<float> block (1, 512);
            for (int i = 0; i < 512; ++i)
                block.setSample (0, i, 0.5f);
            scope.readFrame (&ring, rate);
            for (float v : scope.getPoints())
                ASSERT_EQ (v, 0.0f) << "a ring that never held sound draws a flat line";
            ring.append (block, 512);
            scope.readFrame (&ring, rate);
            EXPECT_NEAR (scope.getPoints().back(), 0.5f, 1e-6f) << length << " " << rate;
            for (float v : scope.getPoints())
                ASSERT_TRUE (std::isfinite (v));
        }
}

TEST (QUOXOscilloscopeOGL2D, ARingTooShortToDrawGivesAFlatLine)
{
    QUOXShellRig rig;
    QUOXOscilloscopeOGL2D scope (nullptr, rig.processor.get());
    OutputRingBuffer ring (1);
    juce::AudioBuffer<float> block (1, 64);
    block.clear();
    block.setSample (0, 63, 0.9f);
    ring.append (block, 64);
    scope.readFrame (&ring, 44100);
    for (float v : scope.getPoints())
        ASSERT_EQ (v, 0.0f);
    scope.readFrame (nullptr, 44100);
    for (float v : scope.getPoints())
        ASSERT_EQ (v, 0.0f);
}

// Frames are asked for only while the picture can change: sound arriving, sound scrolling out,
// then one flat line, and nothing more until the next sound.
TEST (QUOXOscilloscopeOGL2D, NoSecondHoldsMoreThanSixtyFrames)
{
    QUOXShellRig rig;
    struct Case
    {
        const char* ticks;
        double spacingMs;
        int count;
        int allowed;
    };
    const Case cases[] = {
        { "a 17 ms frame timer", 17.0, 120, 120 },
        { "ticks of a 100 Hz display", 10.0, 200, 120 },
        { "a burst after a stall", 1.0, 70, 60 },
    };
    for (const auto& c : cases)
    {
        QUOXOscilloscopeOGL2D scope (nullptr, rig.processor.get());
        std::vector<double> taken;
        for (int i = 0; i < c.count; ++i)
            if (scope.takeFrameSlot (1000.0 + i * c.spacingMs))
                taken.push_back (1000.0 + i * c.spacingMs);
        EXPECT_EQ ((int) taken.size(), c.allowed) << c.ticks;
        for (size_t i = 60; i < taken.size(); ++i)
            EXPECT_GE (taken[i] - taken[i - 60], 1000.0) << c.ticks;
    }
}

TEST (QUOXOscilloscopeOGL2D, SilenceStopsTheFramesAfterOneFlatLine)
{
    QUOXShellRig rig;
    QUOXOscilloscopeOGL2D scope (nullptr, rig.processor.get());
    constexpr int rate = 48000, window = rate / 4, block = 512;
    OutputRingBuffer ring (110250);
    juce::AudioBuffer<float> sound (1, block), silence (1, block);
    for (int i = 0; i < block; ++i)
        sound.setSample (0, i, std::sin ((float) i * 0.05f) * 0.5f);
    silence.clear();

    EXPECT_TRUE (scope.frameWanted (&ring, rate)) << "a new ring is drawn once";
    EXPECT_FALSE (scope.frameWanted (&ring, rate)) << "a ring that has not moved draws nothing";
    ring.append (sound, block);
    EXPECT_TRUE (scope.frameWanted (&ring, rate));
    EXPECT_FALSE (scope.isSettled());
    int frames = 0, blocks = 0;
    // Silence until the sound has left the quarter second the picture shows, and a little more.
    for (; blocks * block < window + 8 * block; ++blocks)
    {
        ring.append (silence, block);
        frames += scope.frameWanted (&ring, rate) ? 1 : 0;
    }
    const int blocksToScrollOut = (window + block - 1) / block;
    EXPECT_EQ (frames, blocksToScrollOut) << "every block while the sound scrolls out, then exactly one flat line";
    EXPECT_TRUE (scope.isSettled());
    ring.append (silence, block);
    EXPECT_FALSE (scope.frameWanted (&ring, rate));
    // A quiet tail below a visible pixel counts as silence; a real signal wakes the scope at once.
    juce::AudioBuffer<float> whisper (1, block);
    for (int i = 0; i < block; ++i)
        whisper.setSample (0, i, QUOXOscilloscopeOGL2D::kSilenceLevel * 0.5f);
    ring.append (whisper, block);
    EXPECT_FALSE (scope.frameWanted (&ring, rate));
    ring.append (sound, block);
    EXPECT_TRUE (scope.frameWanted (&ring, rate));
    EXPECT_FALSE (scope.isSettled());
    // A ring replaced at a new rate is drawn anew.
    OutputRingBuffer replaced (110250);
    EXPECT_TRUE (scope.frameWanted (&replaced, 96000));
}

// What the scope's OpenGL context puts on screen: the ring's level as one line across the whole
// width on the skin's clear colour; a new level moves the line within the next frames, and
// nothing of the old line stays. It reads the display itself, so it runs with the tests that have
// the display to themselves.
TEST (QUOXScopeOnScreen, TheLineFollowsTheRing)
{
    QUOXShellRig rig;
    rig.openEditorOnDesktop (1420, 820);
    // Past the processor's building of its cached editor after the prepare.
    QUOXGuiTest::pump (400);
    auto& scope = *masterOf (rig)->oscilloscopeOLG2D;
    // Away from the top left corner, where the windows of the tests before it opened.
    const auto corner = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight();
    const auto inEditor = rig.editor->getLocalArea (&scope, scope.getLocalBounds()).getPosition();
    rig.editor->setTopLeftPosition (corner - juce::Point<int> (scope.getWidth() + 8, scope.getHeight() + 8) - inEditor);
    auto* ring = rig.processor->engine.getOutputRingBuffer();
    if (! scope.isContextAttached() || ring == nullptr || QUOXGuiTest::grabScreen (scope.getScreenBounds()).isNull())
        GTEST_SKIP() << "no OpenGL or no screen to read here";
    const auto clear = QUOXPanelParts::themeColour (rig.processor.get(), 61);
    // The columns whose pixel in a row is not the clear colour; 24 levels of a channel allow for
    // a dithering visual, a half-transparent line differs by far more.
    const auto linedColumns = [&] (const juce::Image& shot, int row) {
        int lined = 0;
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto c = shot.getPixelAt (x, row);
            lined += std::abs (c.getRed() - clear.getRed()) + std::abs (c.getGreen() - clear.getGreen()) + std::abs (c.getBlue() - clear.getBlue()) > 24 ? 1 : 0;
        }
        return lined;
    };
    juce::AudioBuffer<float> block (1, 512);
    for (const float level : { 0.5f, -0.5f })
    {
        // A whole picture's worth of the level: the quarter second at 48 kHz and one block more.
        for (int i = 0; i < 512; ++i)
            block.setSample (0, i, level);
        for (int written = 0; written <= 12000; written += 512)
            ring->append (block, 512);
        // Rows from the top: the line's and the other level's.
        const int row = juce::roundToInt ((1.0f - level) * 0.5f * (float) scope.getHeight());
        const int other = scope.getHeight() - row;
        int lined = 0, stale = 0;
        EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] {
            const auto shot = QUOXGuiTest::grabScreen (scope.getScreenBounds());
            lined = linedColumns (shot, row);
            stale = linedColumns (shot, other);
            return lined >= scope.getWidth() - 1 && stale == 0;
        })) << "level " << level << ": " << lined << " columns lined, " << stale << " columns of the other row";
    }
    rig.editor->removeFromDesktop();
}

// With a chord sounding the scope draws as fast as its timer lets it, never above 60 frames a
// second; once the sound has stopped and scrolled out it settles and stops drawing.
TEST (QUOXOscilloscopeOGL2D, FrameRateStaysAtOrBelowSixty)
{
    QUOXShellRig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.openEditor();
    auto* master = masterOf (rig);
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    // Past the processor's building of its cached editor after the prepare.
    QUOXGuiTest::pump (1200);
    auto& scope = *master->oscilloscopeOLG2D;
    if (! scope.isContextAttached())
        GTEST_SKIP() << "no OpenGL here";
    juce::AudioBuffer<float> buffer (2, 512);
    // Blocks in real time, from the message thread between the events.
    const auto play = [&] (double milliseconds) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        double played = 0.0;
        while (juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
        {
            for (; played < juce::Time::getMillisecondCounterHiRes() - start; played += 512.0 / 48.0)
            {
                juce::MidiBuffer midi;
                buffer.clear();
                rig.processor->processBlock (buffer, midi);
            }
            QUOXGuiTest::pump (2);
        }
    };
    // Plays until the state holds (a busy machine only takes longer), within the hang bound.
    const auto playUntil = [&] (auto&& done) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! done() && juce::Time::getMillisecondCounterHiRes() - start < QUOXWaitBound::kHangMs)
            play (20);
        return done();
    };
    for (int note : { 60, 64, 67 })
        rig.processor->keyboardState.noteOn (2, note, 0.8f);
    play (300);
    // The frames the scope asks for: the window system adds one for each expose, and windows of
    // tests running beside this one on the same display come and go over it.
    int before = scope.getFramesRequested();
    auto start = juce::Time::getMillisecondCounterHiRes();
    play (1500);
    double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    // The cap holds in every second however loaded the machine is; how many frames a loaded
    // machine manages below it is not the scope's to promise, but a sounding scope keeps drawing.
    EXPECT_LT ((scope.getFramesRequested() - before) / seconds, 61.0);
    before = scope.getFramesRendered();
    EXPECT_TRUE (playUntil ([&] { return scope.getFramesRendered() > before + 2; })) << "a sounding scope keeps drawing";
    EXPECT_EQ (scope.getTickIntervalMs(), QUOXOscilloscopeOGL2D::frameIntervalMs());

    for (int note : { 60, 64, 67 })
        rig.processor->keyboardState.noteOff (2, note, 0.0f);
    EXPECT_TRUE (playUntil ([&] { return scope.getTickIntervalMs() == QUOXOscilloscopeOGL2D::kSilentPollMs; })) << "silence settles the scope";
    before = scope.getFramesRequested();
    play (1000);
    // The scope asks for no frame of its own; a repaint the window system asks for (an expose, a
    // neighbour's repaint over it) may still draw one, against sixty a second while sounding.
    EXPECT_EQ (scope.getFramesRequested() - before, 0) << "a settled flat line is not drawn again";
    rig.editor->removeFromDesktop();
}

// The scope tells Mesa's software rasteriser to draw on the render thread only while its context
// is made; the process's environment is as it was afterwards, and a count the user chose stays.
TEST (QUOXOscilloscopeOGL2D, AttachingLeavesTheRasteriserThreadSettingAsItWas)
{
    for (const char* chosen : { (const char*) nullptr, "3" })
    {
        if (chosen != nullptr)
            setenv ("LP_NUM_THREADS", chosen, 1);
        else
            unsetenv ("LP_NUM_THREADS");
        QUOXShellRig rig;
        rig.openEditor();
        auto* master = masterOf (rig);
        rig.editor->addToDesktop (0);
        rig.editor->setVisible (true);
        QUOXGuiTest::pump (200);
        const bool attached = master->oscilloscopeOLG2D->isContextAttached();
        const char* after = std::getenv ("LP_NUM_THREADS");
        rig.editor->removeFromDesktop();
        unsetenv ("LP_NUM_THREADS");
        if (! attached)
            GTEST_SKIP() << "no OpenGL here";
        if (chosen == nullptr)
            EXPECT_EQ (after, nullptr);
        else
            EXPECT_STREQ (after, chosen);
    }
}

// Milliseconds to paint the look-and-feel gallery (every standard control, 1420 x 820) once the
// knob bodies and fonts are cached, per skin, on one core with the software renderer.
#include "gui/lookandfeel/QUOXLookAndFeelGallery.h"
#include "gui/lookandfeel/QUOXSkinConstruction.h"
#include "processor/QUOXVUMeterSource.h"

#include <benchmark/benchmark.h>

#include <cmath>

static void BM_GalleryPaint (benchmark::State& state)
{
    const int skinIndex = (int) state.range (0);
    auto skin = QUOXSkinConstruction::createSkin (skinIndex);

    QUOXVUMeterSource source;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.7f * std::sin (0.05f * (float) i));
    source.measureBlock (buffer, 512, 1000);

    QUOXLookAndFeelGallery gallery (*skin, nullptr, &source);
    juce::Image frame (juce::Image::ARGB, gallery.getWidth(), gallery.getHeight(), true, juce::SoftwareImageType());
    auto paintFrame = [&] {
        juce::Graphics g (frame);
        gallery.paintEntireComponent (g, false);
    };
    // Warm the caches: knob bodies, typefaces, glyphs, text-editor layout.
    for (int i = 0; i < 3; ++i)
        paintFrame();

    for (auto _ : state)
    {
        paintFrame();
        benchmark::DoNotOptimize (frame.getPixelAt (700, 400));
    }
    state.SetLabel (QUOXSkinConstruction::getSkinName (skinIndex).toStdString());
}
BENCHMARK (BM_GalleryPaint)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

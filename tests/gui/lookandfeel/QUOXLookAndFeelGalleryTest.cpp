#include "gui/lookandfeel/QUOXLookAndFeelGallery.h"

#include "QUOXLookAndFeelTestSupport.h"

using namespace QUOXLookAndFeelTest;

namespace
{
    // A stereo source with a signal that shows RMS, peak line, clip box and peak number.
    void fillMeterSource (QUOXVUMeterSource& source)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            const float s = std::sin (0.05f * (float) i);
            buffer.setSample (0, i, 0.5f * s);
            buffer.setSample (1, i, 1.2f * s);
        }
        for (int block = 0; block < 8; ++block)
            source.measureBlock (buffer, 512, 1000 + block);
    }

}

// Every control of the page renders in every skin; the pictures go to the build tree.
TEST (QUOXLookAndFeelGallery, RendersEverySkinToPNG)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    modulate (processor, QUOXLookAndFeelGallery::kModulatedKnobID, 30.0f, 1);
    processor.midiCCMap.requestLearn (0, QUOXLookAndFeelGallery::kLearnKnobID);

    QUOXVUMeterSource source;
    fillMeterSource (source);

    const auto folder = buildOutputFolder();
    for (int s = 0; s < kNumSkins; ++s)
    {
        auto& skin = *processor.lookAndFeels[s];
        QUOXLookAndFeelGallery gallery (skin, &processor, &source);
        // Text editors take their indents and fonts while painting: the second paint shows them laid out.
        snapshot (gallery);
        const auto image = snapshot (gallery);
        ASSERT_EQ (image.getWidth(), QUOXLookAndFeelGallery::kWidth);
        ASSERT_EQ (image.getHeight(), QUOXLookAndFeelGallery::kHeight);
        EXPECT_TRUE (writePNG (image, folder.getChildFile (juce::String ("gallery_") + kSkinNames[s] + ".png")));

        // The page background is the skin's panel gradient (top colour 57).
        EXPECT_TRUE (near (image.getPixelAt (2, 2), skin.findThemeColour (57), 4));
    }
}

/*
 * Builds skins by index, renders components or colours into ARGB images and compares the results,
 * so a test can predict a picture and check it against what a skin drew. A prediction starts on a
 * blank canvas, a component goes through a snapshot at scale 1, and the two meet in an exact or a
 * tolerant comparison. The remaining helpers put a processor into a modulated state and write
 * images to disk.
 */
#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/lookandfeel/QUOXSkinConstruction.h"
#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXScopedDataFolder.h"
#include "processor/QUOXVUMeterSource.h"

#include <gtest/gtest.h>

#include <cmath>

// Small helpers shared by the look-and-feel tests: skins, an off-screen canvas, pixel reads.
namespace QUOXLookAndFeelTest
{
    constexpr int kNumSkins = QUOXSkinConstruction::kNumSkins;
    // Indexed like makeSkin, so the order of the names has to follow the order in which the skins
    // are created.
    inline const char* const kSkinNames[kNumSkins] = { "Classic", "IceCubes", "BloodTech", "Dark" };

    inline std::unique_ptr<QUOXLookAndFeel> makeSkin (int index) { return QUOXSkinConstruction::createSkin (index); }

    // A processor with its own data folder, for knobs and buttons that look at its state.
    struct ProcessorFixture
    {
        // Declared before the processor, so the folder exists when the processor is constructed
        // and outlasts its destruction.
        QUOXScopedDataFolder folder;
        std::unique_ptr<QUOXAudioProcessor> processor = std::make_unique<QUOXAudioProcessor>();
    };

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    inline juce::Image canvas (int w, int h, juce::Colour background = juce::Colours::transparentBlack)
    {
        // The image is cleared on creation, so the default transparent background leaves every
        // pixel at zero and not at leftover memory.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        return image;
    }

    // Colours are compared channel by channel with a tolerance for antialiasing and premultiplication.
    inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        // Signed differences, so both directions count: with tolerance 3, a red of 0x13 against
        // 0x10 passes and 0x14 fails. Alpha is held to the same limit.
        const int d[] = { actual.getAlpha() - expected.getAlpha(), actual.getRed() - expected.getRed(),
                          actual.getGreen() - expected.getGreen(), actual.getBlue() - expected.getBlue() };
        for (int x : d)
            if (std::abs (x) > tolerance)
                return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                                     << expected.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }

    // Composites a colour over an opaque background with the renderer's own arithmetic.
    inline juce::Colour over (juce::Colour background, juce::Colour top)
    {
        juce::Image pixel (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (pixel);
        g.fillAll (background);
        g.fillAll (top);
        return pixel.getPixelAt (0, 0);
    }

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Comparing the sizes first keeps the loop from reading outside the smaller image.
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // Sets slot 1 of the matrix to modulate a parameter, as a loaded patch would.
    inline void modulate (QUOXAudioProcessor& processor, const juce::String& parameterID, float amount, int polarity)
    {
        auto& settings = processor.engine.m_settingsObject;
        // The same number marks the destination as modulated and is stored in the slot, so flag
        // and slot agree.
        const int destination = processor.modDestinationByParameterID.at (parameterID);
        settings.m_bDestinationModulated[(size_t) destination] = true;
        settings.m_bSlotInUse[0] = true;
        auto& slot = settings.m_modMatrixSlots[0];
        slot.destination->store ((float) destination);
        slot.value->store (amount);
        slot.source->store (2.0f);
        slot.polarity->store ((float) polarity);
    }

    inline juce::File buildOutputFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("gallery");
        folder.createDirectory();
        return folder;
    }

    inline bool writePNG (const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }
}

#include "QUOXPanelsTestSupport.h"

#include "engine/effects/CQUOXFXBus.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/panels/QUOXFXComponent.h"
#include "gui/panels/QUOXFilterComponent.h"
#include "gui/panels/QUOXFilterDisplay.h"

#include <gtest/gtest.h>

namespace
{
// A patch with something on every panel: two oscillator banks with unison, noise and sampler
// settings, two filters, three matrix slots and effects on two buses; written to a patch file and
// loaded back the way a preset is.
void loadScreenshotPatch (QUOXAudioProcessor& p)
{
    using QUOXPanelsTest::setParameter;
    setParameter (p, "m_bOscOnOff_OscB", 1.0f);
    setParameter (p, "m_iNumOscs_OscA", 5.0f);
    setParameter (p, "m_fOscDetune_OscA", 30.0f);
    setParameter (p, "m_fOscWTPos_OscB", 40.0f);
    setParameter (p, "m_iOscOct_OscB", -1.0f);
    setParameter (p, "m_bNoiseOnOff", 1.0f);
    setParameter (p, "m_fNoiseGain", 20.0f);
    setParameter (p, "m_bOnOff_Filter1", 1.0f);
    p.setParameterText ("m_uFilterType_Filter1", "DQF LPF 24", false);
    setParameter (p, "m_fFilterCutoff_Filter1", 2000.0f);
    setParameter (p, "m_fFilterReso_Filter1", 70.0f);
    setParameter (p, "m_bOnOff_Filter2", 1.0f);
    p.setParameterText ("m_uFilterType_Filter2", "BQF HPF", false);
    setParameter (p, "m_fFilterCutoff_Filter2", 300.0f);
    const char* const sources[] = { "LFO1", "MSEG1", "Velocity" };
    for (int slot = 1; slot <= 3; ++slot)
    {
        const auto n = juce::String (slot);
        p.setParameterText ("m_uModMatSrce" + n, sources[slot - 1], false);
        p.setParameterText ("m_uModMatDest" + n, p.parameterState.getParameter ("m_uModMatDest" + n)->getText (0.1f * (float) slot, 128), false);
        setParameter (p, "m_fModMatVal" + n, 20.0f * (float) slot);
        setParameter (p, "m_fModMatCurve" + n, -30.0f + 25.0f * (float) slot);
    }
    for (auto [bus, index] : { std::pair<int, int> { 0, 1 }, { 0, 11 }, { 0, 12 }, { 1, 5 } })
        p.setParameterText (p.engine.fxBuses[(size_t) bus]->fxSlots[(size_t) index].effect->m_onOffParameterID, "On", false);

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmoth2-screenshot-patch.qmp");
    ASSERT_TRUE (p.savePatchXMLFile (file));
    p.initialisePatch();
    QUOXPresetElement out;
    ASSERT_TRUE (p.loadPatchFile (file.loadFileAsString(), false, p.getCurrentPreset(), 0, &out));
    // The loader applies it on its own thread.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return p.parameterState.getParameter ("m_bOscOnOff_OscB")->getValue() == 1.0f; }))
        << "the patch came back";
    file.deleteFile();
}

void writePNG (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace

// Every skin, every tab (and every bus page of the FX tab), with a patch loaded and a chord
// playing: written as PNG files into the build tree for a look, and probed for the skin's own
// colours.
TEST (QUOXPanelScreenshots, EverySkinAndTabRendersWithAPatchAndAChord)
{
    QUOXShellRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.openEditorOnDesktop (1420, 820);
    // Past the processor's building of its cached editor after the prepare.
    QUOXGuiTest::pump (400);
    loadScreenshotPatch (p);
    QUOXGuiTest::pump (300);
    for (int note : { 60, 64, 67 })
        p.keyboardState.noteOn (2, note, 0.8f);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto play = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            p.processBlock (buffer, midi);
            QUOXGuiTest::pump (2);
        }
    };
    play (60);

    // Beside the test binary, inside the build tree.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("panels_screenshots");
    folder.createDirectory();
    auto& frame = rig.frame();
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.setSkin (skin);
        for (int tab = 0; tab < QUOXQuillmothComponent::numTabs; ++tab)
        {
            frame.tabbedComponent->setCurrentTabIndex (tab, true);
            auto* fx = dynamic_cast<QUOXFXComponent*> (frame.getPage (tab));
            const int pages = fx != nullptr ? fx->busTabs->getNumTabs() : 1;
            for (int page = 0; page < pages; ++page)
            {
                if (fx != nullptr)
                    fx->busTabs->setCurrentTabIndex (page, true);
                play (10);
                if (auto* filter = dynamic_cast<QUOXFilterComponent*> (frame.getPage (tab)))
                {
                    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! filter->getDisplay()->busy; }));
                }
                play (5);
                auto image = editor.createComponentSnapshot (editor.getLocalBounds());
                auto name = "skin" + juce::String (skin) + "_" + juce::String (QUOXQuillmothComponent::tabNames[tab]).removeCharacters (" ");
                if (fx != nullptr)
                    name << "_BUS" << (page + 1);
                writePNG (image, folder.getChildFile (name + ".png"));
                // The master panel's gradient starts in the skin's colour 80 at its left edge.
                const auto expected = p.getCurrentLookAndFeel().findThemeColour (80);
                const auto probe = image.getPixelAt (frame.masterVoicingComponent->getX() + 2, 74);
                EXPECT_LT (std::abs ((int) (probe.getBrightness() * 255) - (int) (expected.getBrightness() * 255)), 60) << skin << " " << name;
            }
        }
    }
    p.keyboardState.allNotesOff (2);
    play (5);
    editor.removeFromDesktop();
}

#include "QUOXPanelsTestSupport.h"

#include "gui/panels/QUOXFilterComponent.h"
#include "gui/panels/QUOXFilterDisplay.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include <gtest/gtest.h>

// Every skin, the tabs that hold the synth panels, with a chord playing: written as PNG files
// into the build tree for a look, and probed for the skin's own colours.
TEST (QUOXPanelScreenshots, EverySkinAndPanelTabRenders)
{
    QUOXShellRig rig;
    auto& p = *rig.processor;
    auto& editor = rig.openEditorOnDesktop (1420, 820);
    // A filter and a matrix slot in use, so that the response and a curve show (once the initial
    // patch, which a prepare loads, is in place).
    QUOXPanelsTest::setParameter (p, "m_bOnOff_Filter1", 1.0f);
    p.setParameterText ("m_uFilterType_Filter1", "DQF LPF 24", false);
    QUOXPanelsTest::setParameter (p, "m_fFilterCutoff_Filter1", 2000.0f);
    QUOXPanelsTest::setParameter (p, "m_fFilterReso_Filter1", 70.0f);
    p.setParameterText ("m_uModMatSrce1", "LFO1", false);
    p.setParameterText ("m_uModMatDest1", p.parameterState.getParameter ("m_uModMatDest1")->getText (0.3f, 128), false);
    QUOXPanelsTest::setParameter (p, "m_fModMatVal1", 60.0f);
    QUOXPanelsTest::setParameter (p, "m_fModMatCurve1", 30.0f);
    for (int note : { 60, 64, 67 })
        p.keyboardState.noteOn (2, note, 0.8f);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 40; ++i)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
    // Beside the test binary, inside the build tree.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("panels_screenshots");
    folder.createDirectory();
    auto& frame = rig.frame();
    for (int skin = 0; skin < 4; ++skin)
    {
        editor.setSkin (skin);
        for (int tab : { QUOXQuillmothComponent::tabFilter, QUOXQuillmothComponent::tabMatrix, QUOXQuillmothComponent::tabFX })
        {
            frame.tabbedComponent->setCurrentTabIndex (tab, true);
            if (tab == QUOXQuillmothComponent::tabFilter)
            {
                auto* filter = dynamic_cast<QUOXFilterComponent*> (frame.getPage (tab));
                QUOXGuiTest::pump (100);
                ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! filter->getDisplay()->busy; }, 5000));
            }
            QUOXGuiTest::pump (150);
            auto image = editor.createComponentSnapshot (editor.getLocalBounds());
            juce::PNGImageFormat png;
            auto file = folder.getChildFile ("skin" + juce::String (skin) + "_" + juce::String (QUOXQuillmothComponent::tabNames[tab]).removeCharacters (" ")
                                             + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (png.writeImageToStream (image, out));
            // The master panel's gradient starts in the skin's colour 80 at its left edge.
            const auto expected = p.getCurrentLookAndFeel().findThemeColour (80);
            const auto probe = image.getPixelAt (frame.masterVoicingComponent->getX() + 2, 74);
            EXPECT_LT (std::abs ((int) probe.getBrightness() * 255 - (int) expected.getBrightness() * 255), 60) << skin;
        }
    }
    p.keyboardState.allNotesOff (2);
    editor.removeFromDesktop();
}

// Renders the controls of this subsystem in every skin to PNG files in the build tree (for people
// to look at), and checks a few pixels that only a working drawing gives.
#include "engine/effects/CQUOXFXBus.h"
#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/controls/QUOXDragMatrix.h"
#include "gui/controls/QUOXDragSource.h"
#include "gui/controls/QUOXManualDualValueEditor.h"
#include "gui/controls/QUOXManualValueEditor.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/effects/QUOXFXPane.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// In the order of skinIndex and lookAndFeels, since one loop counter indexes all three; the names
// end up in the file names.
const char* const kSkinNames[] = { "Classic", "IceCubes", "BloodTech", "Dark" };

// The folder sits beside the test executable and is created on first use, so the working directory
// does not matter.
juce::File galleryFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("controls_gallery");
    folder.createDirectory();
    return folder;
}

bool writePNG (const juce::Image& image, const juce::String& name)
{
    const auto file = galleryFolder().getChildFile (name + ".png");
    // FileOutputStream opens an existing file at its end, so without the delete a second run would
    // append its PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // A file that cannot be opened gives false before anything is encoded, and the caller's
    // EXPECT_TRUE reports it.
    return out.openedOk() && png.writeImageToStream (image, out);
}

// One flat colour per accordion panel, so the picture shows where the boundary lies.
struct Fill : juce::Component
{
    explicit Fill (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

// Also a DragAndDropContainer, so a child that looks for a drag container among its parents finds
// one, as it would in an editor.
struct Sheet : juce::Component, juce::DragAndDropContainer
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1d22)); }
};

// keep owns the label, while the sheet just shows it: adding a child to a component passes no
// ownership.
juce::Label& caption (juce::OwnedArray<juce::Component>& keep, Sheet& sheet, const juce::String& text, int x, int y)
{
    auto* label = new juce::Label ({}, text);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setBounds (x, y, 600, 18);
    sheet.addAndMakeVisible (label);
    keep.add (label);
    return *label;
}

// Takes ownership of c through keep and returns it with its own type, so a caller can go on to set
// members that Component lacks.
template <class Control>
Control& place (juce::OwnedArray<juce::Component>& keep, Sheet& sheet, Control* c, juce::Rectangle<int> bounds)
{
    c->setBounds (bounds);
    sheet.addAndMakeVisible (c);
    keep.add (c);
    return *c;
}

// Returns a bare pointer that the caller has to pass to place or add to keep, or it leaks. The
// processor is assigned before bindParameter, which receives nothing but the ID.
QUOXParameterSlider* knob (QUOXAudioProcessor& p, const juce::String& id)
{
    auto* s = new QUOXParameterSlider (id);
    s->processor = &p;
    s->bindParameter (id);
    s->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    return s;
}
} // namespace

TEST (QUOXControlsGallery, RendersEverySkinToPNG)
{
    for (int skin = 0; skin < 4; ++skin)
    {
        // A fresh processor per skin, so parameter values, the learn request and the effect
        // switches of one round do not show in the next picture.
        QUOXAudioProcessor p;
        p.skinIndex = skin;
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        // The processor owns this look-and-feel, hence the detaching at the end of the round.
        auto& lf = *p.lookAndFeels[skin];
        // Slots 1 and 2 modulate the first knobs, so they draw their rings.
        p.setParameterText ("m_uModMatSrce1", "LFO1", false);
        p.setParameterText ("m_uModMatDest1", "Filter1Cutoff", false);
        p.setParameterText ("m_fModMatVal1", "40", false);
        p.setParameterText ("m_uModMatPolarity1", "Unipolar", false);
        p.setParameterText ("m_uModMatSrce2", "Velocity", false);
        p.setParameterText ("m_uModMatDest2", "Filter2Cutoff", false);
        p.setParameterText ("m_fModMatVal2", "-60", false);
        p.setParameterText ("m_fFilterCutoff_Filter1", "3000", false);
        p.setParameterText ("m_fFilterCutoff_Filter2", "800", false);

        Sheet sheet;
        sheet.setLookAndFeel (&lf);
        sheet.setSize (1200, 760);
        // Declared after sheet and so destroyed before it: the controls leave a parent that still
        // exists.
        juce::OwnedArray<juce::Component> keep;

        // Knobs in their states: modulated (unipolar, bipolar), plain, MIDI-learn target, disabled,
        // a plain knob, a switch on and off, a choice box.
        caption (keep, sheet, "Knobs: modulated uni / bi, plain, learn, disabled, plain knob", 10, 10);
        place (keep, sheet, knob (p, "m_fFilterCutoff_Filter1"), { 10, 30, 70, 70 });
        place (keep, sheet, knob (p, "m_fFilterCutoff_Filter2"), { 90, 30, 70, 70 });
        place (keep, sheet, knob (p, "m_fMasterTune"), { 170, 30, 70, 70 });
        place (keep, sheet, knob (p, "m_fPortamento"), { 250, 30, 70, 70 });
        // Requesting a learn puts the m_fPortamento knob in its learn state for the picture;
        // cancelLearn ends it at the bottom of the loop.
        p.midiCCMap.requestLearn (p.parameterState.getParameter ("m_fPortamento")->getParameterIndex(), "m_fPortamento");
        place (keep, sheet, knob (p, "m_fMasterVolumedB"), { 330, 30, 70, 70 }).setEnabled (false);
        // Not bound to a parameter, so its range and value are set by hand: 6.5 of 0 to 10 draws
        // at 65 percent.
        auto& plain = place (keep, sheet, new QUOXSlider ("c_plainKnob"), { 410, 30, 70, 70 });
        plain.processor = &p;
        plain.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        plain.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        plain.setRange (0.0, 10.0);
        plain.setValue (6.5);
        for (int k = 0; k < 2; ++k)
        {
            // The button's name is the parameter ID, which is why getName() serves for the binding
            // and for the value below. The two stand at x = 500 and x = 540, the first On and the
            // second Off.
            auto& b = place (keep, sheet, new QUOXParameterButton (k == 0 ? "m_bLegatoMode" : "m_bOnOff_Filter2"), { 500 + 40 * k, 50, 30, 30 });
            b.processor = &p;
            b.bindParameter (b.getName());
            p.setParameterText (b.getName(), k == 0 ? "On" : "Off", false);
        }
        auto& box = place (keep, sheet, new QUOXParameterComboBox ("m_uPolyMode"), { 600, 50, 120, 24 });
        box.processor = &p;
        box.bindParameter ("m_uPolyMode");

        // Source tiles, a matrix row.
        caption (keep, sheet, "Source tiles and a matrix row", 10, 110);
        const char* tiles[][2] = { { "c_dd_Velocity", "Velocity" }, { "c_dd_LFO1", "n/a" }, { "c_dd_CustomModulator2", "Wobble" }, { "c_dd_CustomModulator3", "Custom3" } };
        for (int t = 0; t < 4; ++t)
        {
            // Tiles start every 130 pixels (10, 140, 270, 400). The n/a tile is 40 by 40, the
            // square shape of a tile without a source, and the others are 120 wide.
            auto& tile = place (keep, sheet, new QUOXDragSource (tiles[t][0], tiles[t][1]), { 10 + 130 * t, 130, t == 1 ? 40 : 120, 40 });
            tile.processor = &p;
            // The handle has a processor pointer of its own, which setting the tile's does not
            // fill in here. lookAndFeelChanged is called by hand once both are in place.
            tile.dragHandle->processor = &p;
            tile.lookAndFeelChanged();
        }
        // Row index 0 stands for matrix slot 1, so the row shows the LFO1 to Filter1Cutoff routing
        // set above.
        place (keep, sheet, new QUOXDragMatrix (&p, nullptr, 0), { 10, 185, 1000, 44 }).lookAndFeelChanged();

        // Both dialogs and the bubble.
        caption (keep, sheet, "Value dialogs and the value bubble", 10, 240);
        auto& target = *knob (p, "m_fFilterCutoff_Filter1");
        // Never placed on the sheet, but kept alive with the other controls because both dialogs
        // take it by reference.
        keep.add (&target);
        // release() gives up the returned pointer's ownership, and place then hands the dialog to
        // keep; with two owners it would be deleted twice.
        place (keep, sheet, QUOXManualValueEditor::create (p, "m_fFilterCutoff_Filter1", target, textOf (p, "m_fFilterCutoff_Filter1")).release(), { 10, 265, 300, 30 });
        place (keep, sheet, QUOXManualDualValueEditor::create (p, "m_fFilterCutoff_Filter1", target, 1200.0f, 4800.0f, 1).release(), { 330, 265, 300, 60 });
        auto& bubbled = place (keep, sheet, knob (p, "m_fMasterTune"), { 720, 280, 50, 50 });
        bubbled.popupHandler.mouseDrag (mouseEventOn (bubbled, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1));
        // Called directly because no message loop runs between here and the snapshot, so a bubble
        // that waited for a timer would be missing from the picture.
        bubbled.popupHandler.showBubbleNow();

        // An accordion in split mode beside one in mode 0.
        caption (keep, sheet, "Accordions: split, first fills", 10, 340);
        juce::Colour fills[] = { juce::Colour (0xff35506a), juce::Colour (0xff6a4535) };
        for (int a = 0; a < 2; ++a)
        {
            auto* first = new Fill (fills[0]);
            auto* second = new Fill (fills[1]);
            keep.add (first);
            keep.add (second);
            auto& accordion = place (keep, sheet, new QUOXConcertinaPanel (&p, true), { 10 + 260 * a, 360, 240, 200 });
            accordion.addPanels (first, second, 20000, 20000, true, 0.6f, true, false);
            // Mode 1 splits by the ratio of 0.6. Mode 0 leaves the second panel its header alone,
            // so of 200 pixels the first gets 190 and the second 10.
            accordion.layoutMode = a == 0 ? 1 : 0;
            accordion.applyLayoutMode (false);
        }

        auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writePNG (image, juce::String ("controls_") + kSkinNames[skin]));
        // The bubble is in the sheet, and the dialog painted its background.
        ASSERT_NE (bubbled.popupHandler.getBubble(), nullptr);
        // The bubble has to be a child of the sheet to be in the picture: a snapshot covers a
        // component and its children, not separate desktop windows.
        EXPECT_EQ (bubbled.popupHandler.getBubble()->getParentComponent(), &sheet);
        // At scale 1 an image pixel is a sheet coordinate, so (12, 267) lies 2 pixels inside the
        // corner of the first dialog at (10, 265). Moving that dialog means moving this point.
        EXPECT_EQ (image.getPixelAt (12, 267), juce::Colour (0xff323e44));

        // The effects page of bus 1 with three effects on.
        for (int k = 0; k < CQUOXFXBus::kNumEffects; ++k)
            p.setParameterText (p.engine.fxBuses[0]->fxSlots[(size_t) k].effect->m_onOffParameterID, k == 1 || k == 6 || k == 12 ? "On" : "Off", false);
        QUOXFXPane page (nullptr, &p, 0);
        page.setLookAndFeel (&lf);
        page.setSize (858, 600);
        page.updateContent();
        page.getEffectPane()->filter ({}, false);
        auto* selection = page.getSelectionPane();
        for (int k : { 1, 6, 12 })
            selection->selector->rows[k]->onOffButton->setToggleState (true, juce::sendNotificationSync);
        // The toggles above notify synchronously, so their listeners have already run and the page
        // needs no message loop before it is drawn.
        const auto pageImage = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writePNG (pageImage, juce::String ("fxpage_") + kSkinNames[skin]));
        int shown = 0;
        for (auto* e : page.getEffectPane()->editors)
            shown += e->isVisible() ? 1 : 0;
        // Exactly three, so an editor that is shown although its effect is off fails the test as
        // well.
        EXPECT_EQ (shown, 3);

        // The grouped menus, opened for real and drawn from their windows.
        Sheet host;
        host.setLookAndFeel (&lf);
        host.setSize (400, 300);
        // A real window, without any style flags, so that the box can open its menu as it does in
        // use.
        host.addToDesktop (0);
        host.setVisible (true);
        for (auto id : { juce::String ("m_uModMatDest1"), juce::String ("m_uFilterType_Filter1") })
        {
            QUOXParameterComboBox grouped (id);
            grouped.processor = &p;
            grouped.bindParameter (id);
            host.addAndMakeVisible (grouped);
            grouped.setBounds (20, 20, 160, 22);
            grouped.showPopup();
            // Set from inside the condition below. The menu is a desktop window of its own, so the
            // search goes through the desktop's components and skips the host and anything 40
            // pixels high or less.
            juce::Component* menuWindow = nullptr;
            pumpUntil ([&] {
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &host && c->isShowing() && c->getHeight() > 40)
                        menuWindow = c;
                return menuWindow != nullptr;
            });
            ASSERT_NE (menuWindow, nullptr) << id;
            // substring (3) cuts the m_u prefix: m_uModMatDest1 in the first skin becomes
            // menu_ModMatDest1_Classic.png.
            EXPECT_TRUE (writePNG (menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f),
                                   "menu_" + id.substring (3) + "_" + kSkinNames[skin]));
            juce::PopupMenu::dismissAllActiveMenus();
            // Lets the closing of the menu run its course while the box still exists; grouped is
            // destroyed at the end of this pass.
            pump (50);
            host.removeChildComponent (&grouped);
        }
        host.removeFromDesktop();
        // A look-and-feel must not be destroyed while components still use it. p was declared
        // first, but the detaching here makes the result independent of the order in which things
        // go.
        for (auto* c : keep)
            c->setLookAndFeel (nullptr);
        sheet.setLookAndFeel (nullptr);
        page.setLookAndFeel (nullptr);
        host.setLookAndFeel (nullptr);
        p.midiCCMap.cancelLearn();
    }
}

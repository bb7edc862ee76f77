/*
 * Exercises the controls that are not bound to a parameter: their state after construction, the
 * double-click reset of a slider, the spring-back of the pitch wheel, the drag image of a
 * modulation handle and the MIDI that wheel moves produce. The mouse handlers are called directly
 * with made-up events, so no window is opened. Only the queue test creates a processor; the others
 * run the controls without one.
 */
#include "gui/controls/QUOXButton.h"
#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXImageButton.h"
#include "gui/controls/QUOXModwheelSlider.h"
#include "gui/controls/QUOXPitchbendSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// Both points are the same, so the event is a left press without movement, and the click count
// alone tells a single from a double click.
juce::MouseEvent pressOn (juce::Component& c, int clicks)
{
    return mouseEventOn (c, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), clicks, { 5.0f, 5.0f });
}
} // namespace

TEST (QUOXPlainControls, NameIsComponentIdFromConstruction)
{
    QUOXButton button ("c_someSwitch");
    QUOXComboBox box ("c_someChoice");
    QUOXSlider slider ("c_someKnob");
    QUOXModwheelSlider modwheel ("c_modwheel");
    QUOXPitchbendSlider pitchbend ("c_pitchbend");
    QUOXImageButton handle ("c_dd_LFO1");
    const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21\" height=\"20\"><rect width=\"21\" height=\"20\"/></svg>";
    // The length leaves out the terminating zero of the array, so that only the SVG text is handed
    // over.
    QUOXDrawableButton icon ("c_iconDelSlot", svg, (int) sizeof (svg) - 1, "Delete matrix modulation slot");
    // The list type is spelled out because pointers to different classes would not deduce to a
    // common one.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &button, &box, &slider, &modwheel, &pitchbend, &handle, &icon })
        EXPECT_EQ (c->getComponentID(), c->getName());
    EXPECT_EQ (icon.getTooltip(), "Delete matrix modulation slot");
    EXPECT_NE (icon.getNormalImage(), nullptr);
    EXPECT_FALSE (icon.isOpaque());
    EXPECT_EQ (modwheel.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (pitchbend.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (QUOXPlainControls, DoubleClickReturnsToTheRestValueWithinTheRange)
{
    QUOXSlider slider ("c_knob");
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag); // a press does not move a knob
    slider.setBounds (0, 0, 40, 40);
    slider.setRange (2.0, 10.0); // the rest value 0 was taken before: the nearest legal value is 2
    slider.setValue (7.0);
    slider.mouseDown (pressOn (slider, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);

    QUOXSlider incDec ("c_steps");
    // In this style a double click is no reset: the value stays 3 although the rest value 0 lies
    // within the range.
    incDec.setSliderStyle (juce::Slider::IncDecButtons);
    incDec.setRange (-5.0, 5.0, 1.0);
    incDec.setValue (3.0);
    incDec.setBounds (0, 0, 60, 20);
    incDec.mouseDown (pressOn (incDec, 2));
    EXPECT_DOUBLE_EQ (incDec.getValue(), 3.0);

    // From here the explicit default replaces the rest value taken at construction, so the double
    // click goes from 9 to 5 and no longer to 2.
    slider.setDefaultValue (5.0f);
    slider.setValue (9.0);
    slider.mouseDown (pressOn (slider, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
}

TEST (QUOXPlainControls, PitchWheelSpringsBackModWheelStays)
{
    QUOXPitchbendSlider pitch ("c_pitch");
    QUOXModwheelSlider mod ("c_mod");
    for (juce::Slider* s : std::initializer_list<juce::Slider*> { &pitch, &mod })
    {
        // Both ranges contain 0, so the rest value needs no clamping, unlike in the knob test
        // above.
        s->setRange (s == &pitch ? -8192.0 : 0.0, s == &pitch ? 8192.0 : 127.0);
        s->setBounds (0, 0, 20, 100);
    }
    // The rest value was taken at construction (0 in the framework's default range).
    pitch.setValue (3000.0);
    mod.setValue (90.0);
    pitch.mouseUp (pressOn (pitch, 1));
    mod.mouseUp (pressOn (mod, 1));
    EXPECT_DOUBLE_EQ (pitch.getValue(), 0.0);
    EXPECT_DOUBLE_EQ (mod.getValue(), 90.0);
    pitch.setValue (-500.0);
    // Leaving the wheel springs it back as well, without a mouse release.
    pitch.mouseExit (pressOn (pitch, 1));
    EXPECT_DOUBLE_EQ (pitch.getValue(), 0.0);
    // A double click as the framework delivers it: the press (which also moves a linear wheel to
    // the pointer) and then the double click.
    mod.mouseDown (pressOn (mod, 2));
    mod.mouseDoubleClick (pressOn (mod, 2));
    EXPECT_DOUBLE_EQ (mod.getValue(), 0.0);
}

TEST (QUOXPlainControls, HandleDragImageIs32PixelsInTheTint)
{
    QUOXImageButton handle ("c_dd_LFO1");
    // The last argument clears the image, so every pixel outside the ellipse starts fully
    // transparent.
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    {
        // The inner block ends the graphics context, so drawing is finished before the image is
        // handed to the button.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillEllipse (16.0f, 16.0f, 96.0f, 96.0f);
    }
    handle.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    const auto drag = handle.createDragImage();
    EXPECT_EQ (drag.getWidth(), 32);
    EXPECT_EQ (drag.getHeight(), 32);
    // Scaled from 128 to 32 pixels the circle spans about 4 to 28, so (16, 16) is its centre and
    // (0, 0) lies outside. The bound of 200 leaves room for an image that is not fully opaque.
    EXPECT_GT (drag.getPixelAt (16, 16).getAlpha(), 200);
    EXPECT_EQ (drag.getPixelAt (0, 0).getAlpha(), 0); // outside the shape stays clear
    // Without a processor the drag does nothing at all.
    handle.mouseDrag (pressOn (handle, 1));
    EXPECT_EQ (handle.processor, nullptr);
}

TEST (QUOXPlainControls, WheelMovesReachTheEngineQueueButTheirEchoDoesNot)
{
    QUOXAudioProcessor p;
    QUOXPitchbendSlider pitch ("c_pitch");
    QUOXModwheelSlider mod ("c_mod");
    pitch.setRange (-8192.0, 8192.0);
    mod.setRange (0.0, 127.0);
    pitch.processor = &p;
    mod.processor = &p;
    // Takes everything waiting in the wheel queue and returns it as messages; the last check
    // relies on the queue being empty afterwards.
    auto drain = [&p] {
        juce::MidiBuffer midi;
        p.wheelEventQueue.mergeInto (midi);
        std::vector<juce::MidiMessage> messages;
        for (const auto m : midi)
            messages.push_back (m.getMessage());
        return messages;
    };
    // Throws away whatever the setup may have queued, so the next call returns only the two moves.
    drain();
    pitch.setValue (4096.0, juce::sendNotificationSync);
    mod.setValue (100.0, juce::sendNotificationSync);
    const auto moved = drain();
    ASSERT_FALSE (moved.empty());
    // One matching message per wheel is enough; others in between are allowed and do not reset a
    // flag.
    bool sawPitch = false, sawMod = false;
    for (auto& m : moved)
    {
        // A pitch wheel message counts from 0 with its centre at 8192, so a wheel at 4096 must be
        // sent as 12288.
        if (m.isPitchWheel())
            sawPitch = sawPitch || m.getPitchWheelValue() == 8192 + 4096;
        // Controller 1 is the modulation wheel in MIDI, and its value goes out unscaled.
        if (m.isControllerOfType (1))
            sawMod = sawMod || m.getControllerValue() == 100;
    }
    EXPECT_TRUE (sawPitch);
    EXPECT_TRUE (sawMod);
    // The echo of incoming MIDI moves the wheel without notification: nothing goes back.
    mod.setValue (20.0, juce::dontSendNotification);
    EXPECT_TRUE (drain().empty());
}

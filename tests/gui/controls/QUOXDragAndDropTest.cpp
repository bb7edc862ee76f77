/*
 * Checks drag and drop between modulation slots and between effect rows, and the naming of source
 * tiles, without moving a mouse. A drag is just its description string: dropOn asks the target
 * whether it is interested and then delivers the drop, and the tests read the result from the
 * processor's parameters, the bus order or the preset data. Parameter writes and label changes are
 * checked at once, while control updates and button clicks need the message loop to run first. Row
 * and bus indices count from 0, whereas the numbers in parameter IDs count from 1.
 */
#include "engine/effects/CQUOXFXBus.h"
#include "gui/controls/QUOXDragFX.h"
#include "gui/controls/QUOXDragMatrix.h"
#include "gui/controls/QUOXDragSource.h"
#include "gui/effects/QUOXGUINotifier.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
juce::DragAndDropTarget::SourceDetails described (const juce::String& description)
{
    // Static because the details refer to this component after the function has returned. All
    // drags share it, as the tests tell them apart by description alone.
    static juce::Component source;
    return { description, &source, {} };
}

// Drops like the framework: only on a target that is interested.
template <class Target>
bool dropOn (Target& target, const juce::String& description)
{
    const auto details = described (description);
    // The result says whether the target took the drag, not whether the drop changed anything.
    if (! target.isInterestedInDragSource (details))
        return false;
    target.itemDropped (details);
    return true;
}

// The five parameters of one matrix slot, read together so that a swap can be checked in one
// comparison.
struct SlotValues
{
    juce::String source, polarity, destination;
    float amount, curve;
    bool operator== (const SlotValues& o) const
    {
        // The two numbers are compared with a tolerance because they pass through the 0 to 1 range
        // of the parameter and back, which can cost the last digits.
        return source == o.source && polarity == o.polarity && destination == o.destination && std::abs (amount - o.amount) < 1e-3f
               && std::abs (curve - o.curve) < 1e-3f;
    }
};

// n counts from 1 as in the parameter IDs, so slot 3 belongs to rows[2].
SlotValues slotValues (QUOXAudioProcessor& p, int n)
{
    const auto k = juce::String (n);
    return { textOf (p, "m_uModMatSrce" + k), textOf (p, "m_uModMatPolarity" + k), textOf (p, "m_uModMatDest" + k),
             valueOf (p, "m_fModMatVal" + k), valueOf (p, "m_fModMatCurve" + k) };
}

void setSlot (QUOXAudioProcessor& p, int n, const char* source, const char* polarity, const char* destination, const char* amount, const char* curve)
{
    const auto k = juce::String (n);
    p.setParameterText ("m_uModMatSrce" + k, source, false);
    p.setParameterText ("m_uModMatPolarity" + k, polarity, false);
    p.setParameterText ("m_uModMatDest" + k, destination, false);
    p.setParameterText ("m_fModMatVal" + k, amount, false);
    p.setParameterText ("m_fModMatCurve" + k, curve, false);
}

// Keeps the calls in order, so a test can clear the list, act, and look at the last entry.
struct RecordingNotifier : QUOXGUINotifier
{
    std::vector<std::pair<juce::String, bool>> calls;
    void notifyGUI (const juce::String& name, bool state) override { calls.push_back ({ name, state }); }
};
} // namespace

TEST (QUOXDragAndDrop, MatrixRowsSwapTheirFiveParametersAndDeleteClearsOneSlot)
{
    QUOXAudioProcessor p;
    std::vector<std::unique_ptr<QUOXDragMatrix>> rows;
    for (int s = 0; s < 16; ++s)
        rows.push_back (std::make_unique<QUOXDragMatrix> (&p, nullptr, s));
    setSlot (p, 3, "LFO1", "Unipolar", "Pitch", "25", "10");
    setSlot (p, 7, "Velocity", "Bipolar", "VoiceGain", "-40", "0");
    // Copied before the drop, since the swap overwrites both slots.
    const auto three = slotValues (p, 3), seven = slotValues (p, 7);

    EXPECT_EQ (rows[2]->dragHandle->getName(), "MatrixDragButton2");
    EXPECT_TRUE (dropOn (*rows[6], rows[2]->dragHandle->getName()));
    // A swap, not a copy: slot 7 now holds what slot 3 had and the other way round.
    EXPECT_EQ (slotValues (p, 7), three);
    EXPECT_EQ (slotValues (p, 3), seven);
    // The row controls follow through their bindings.
    pumpUntil ([&] { return rows[6]->sourceBox->getText() == "LFO1"; });
    EXPECT_EQ (rows[6]->sourceBox->getText(), "LFO1");

    // Foreign drags are refused; a number outside the slots changes nothing.
    for (auto foreign : { "c_dd_LFO1", "FXDragButton3", "matrixdragbutton1" })
        EXPECT_FALSE (dropOn (*rows[0], foreign)) << foreign;
    // The prefix is enough to make a row interested, so the drop is accepted here and the number
    // is turned down afterwards.
    EXPECT_TRUE (dropOn (*rows[0], "MatrixDragButton99"));
    EXPECT_EQ (slotValues (p, 3), seven);

    // Cleared first because the swap may have set it already; the check below then speaks for the
    // delete alone.
    p.uiUpdateFlags[0] = false;
    rows[2]->buttonClicked (rows[2]->deleteButton.get());
    EXPECT_EQ (slotValues (p, 3).source, "---");
    EXPECT_EQ (slotValues (p, 3).destination, "---");
    EXPECT_EQ (slotValues (p, 7), three);
    EXPECT_TRUE (p.uiUpdateFlags[0].load());

    // The row's layout.
    rows[0]->setBounds (0, 0, 800, 40);
    // In a row 800 wide and 40 high the handle ends at 752 + 40 = 792, 8 from the right edge, and
    // its 24 pixels are centred as 8 + 24 + 8.
    EXPECT_EQ (rows[0]->amountSlider->getBounds(), juce::Rectangle<int> (486, 0, 40, 40));
    EXPECT_EQ (rows[0]->dragHandle->getBounds(), juce::Rectangle<int> (752, 8, 40, 24));
    EXPECT_EQ (rows[0]->deleteButton->getComponentID(), "c_iconDelSlot");
}

TEST (QUOXDragAndDrop, EffectRowsExchangeTheirPlacesInTheBusOrder)
{
    QUOXAudioProcessor p;
    RecordingNotifier notifier;
    auto& bus = *p.engine.fxBuses[1];
    // Starts from the order 0 to 13, which the expected lists below build on.
    bus.resetFxSequence();
    std::vector<std::unique_ptr<QUOXDragFX>> rows;
    for (int k = 0; k < CQUOXFXBus::kNumEffects; ++k)
        rows.push_back (std::make_unique<QUOXDragFX> (&p, nullptr, &notifier, 1, k, *bus.fxSlots[(size_t) k].effect));

    EXPECT_TRUE (dropOn (*rows[2], "FXDragButton5"));
    // Effects 2 and 5 change places while 3 and 4 stay where they are; a move would have shifted
    // them.
    EXPECT_EQ (bus.getFxSequence(), (std::vector<int> { 0, 1, 5, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12, 13 }));
    // On its own row, a source tile's drag, or another prefix: nothing changes.
    EXPECT_TRUE (dropOn (*rows[4], "FXDragButton4"));
    EXPECT_FALSE (dropOn (*rows[4], "c_dd_LFO1"));
    EXPECT_FALSE (dropOn (*rows[4], "MatrixDragButton1"));
    EXPECT_EQ (bus.getFxSequence(), (std::vector<int> { 0, 1, 5, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12, 13 }));
    // The other buses keep their order.
    EXPECT_EQ (p.engine.fxBuses[0]->getFxSequence(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));

    // The row's switch is its effect's on/off parameter and tells the page when it changes.
    auto& row = *rows[3];
    const auto onOffID = bus.fxSlots[3].effect->m_onOffParameterID;
    EXPECT_EQ (row.onOffButton->getComponentID(), onOffID);
    // Bus index 1 has the suffix _bus2.
    EXPECT_TRUE (onOffID.endsWith ("_bus2"));
    EXPECT_EQ (row.nameLabel->getText(), bus.fxSlots[3].effect->m_effectName);
    notifier.calls.clear();
    // triggerClick only posts the click, so the notification arrives while pump runs the message
    // loop.
    row.onOffButton->triggerClick();
    pump (30);
    ASSERT_FALSE (notifier.calls.empty());
    EXPECT_EQ (notifier.calls.back().first, onOffID);
    // Compared with the button's own state, so the test holds whether the effect started on or
    // off.
    EXPECT_EQ (notifier.calls.back().second, row.onOffButton->getToggleState());
}

TEST (QUOXDragAndDrop, SourceTilesAndCustomModulatorNames)
{
    QUOXAudioProcessor p;
    QUOXDragSource empty ("c_dd_LFO1", "n/a");
    EXPECT_TRUE (empty.noSource);
    EXPECT_EQ (empty.label->getText(), "");
    empty.setBounds (0, 0, 50, 50);
    // Without a source the handle fills the tile except for a margin of 5: 50 - 2 * 5 = 40.
    EXPECT_EQ (empty.dragHandle->getBounds(), juce::Rectangle<int> (5, 5, 40, 40));
    EXPECT_EQ (empty.getComponentID(), "c_dd_LFO1");
    EXPECT_EQ (empty.dragHandle->getName(), "c_dd_LFO1");

    QUOXDragSource velocity ("c_dd_Velocity", "Velocity");
    velocity.setBounds (0, 0, 100, 30);
    // With a source the handle is a square as high as the tile, and the label gets the rest: 100 -
    // 30 = 70.
    EXPECT_EQ (velocity.dragHandle->getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (velocity.label->getBounds(), juce::Rectangle<int> (30, 0, 70, 30));
    EXPECT_FALSE (velocity.label->isEditableOnSingleClick());

    QUOXDragSource custom ("c_dd_CustomModulator3", "Custom3");
    // Set before the label is edited, because the new name is stored in this processor's preset.
    custom.processor = &p;
    custom.dragHandle->processor = &p;
    EXPECT_TRUE (custom.label->isEditableOnSingleClick());
    // Cleared by the user: the tile names itself again and stores that name.
    custom.label->setText ("", juce::sendNotificationSync);
    EXPECT_EQ (custom.label->getText(), "Custom3");
    // Custom modulator 3 is stored at index 2.
    EXPECT_EQ (p.presetData.currentPreset.customModulatorText[2], "Custom3");
    EXPECT_EQ (custom.label->getComponentID(), "");

    QUOXDragSource second ("c_dd_CustomModulator2", "Custom2");
    second.processor = &p;
    // Both flags are lowered so that the checks below prove the renaming raised them.
    p.uiUpdateFlags[0] = false;
    p.presetBrowserNeedsRefresh = false;
    second.label->setText ("Wobble", juce::sendNotificationSync);
    EXPECT_EQ (p.presetData.currentPreset.customModulatorText[1], "Wobble");
    EXPECT_EQ (second.label->getComponentID(), "CustomLabel");
    EXPECT_TRUE (p.uiUpdateFlags[0].load());
    EXPECT_TRUE (p.presetBrowserNeedsRefresh.load());
    second.label->setText ("my custom lfo", juce::sendNotificationSync);
    // A name with "custom" in it leaves the ID empty, even in lower case and in mid-name, just as
    // Custom3 did; Wobble got CustomLabel.
    EXPECT_EQ (second.label->getComponentID(), "");

    // Painting writes nothing.
    const auto before = p.presetData.currentPreset.customModulatorText;
    // The tile needs a size, or the snapshot would have nothing to paint and the comparison would
    // prove nothing.
    second.setBounds (0, 0, 100, 30);
    second.createComponentSnapshot (second.getLocalBounds());
    EXPECT_EQ (p.presetData.currentPreset.customModulatorText, before);
}

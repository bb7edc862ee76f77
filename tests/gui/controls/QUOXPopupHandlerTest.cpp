/*
 * Tests the context menu that controls share, and the value bubble shown during a drag. buildMenu
 * fills a menu and a record for one control, and handleMenuResult later carries out an item id on
 * that record, so a menu has to be built before any result is handled. The tests call both
 * directly and never open the menu on screen. Effects are read back from the processor, either
 * from its parameters and modulation slots or from its controller map, and the helpers turn menus
 * into lines that can be compared by id, text and enabled state.
 */
#include "gui/controls/QUOXButton.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXPopupHandler.h"
#include "gui/controls/QUOXSlider.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
// A copy of what a test needs from a menu item, so it stays valid after the menu is gone.
struct Line
{
    int id;
    juce::String text;
    bool enabled;
};

// The menu as lines; a separator is id -1.
std::vector<Line> linesOf (juce::PopupMenu& menu)
{
    std::vector<Line> lines;
    juce::PopupMenu::MenuItemIterator it (menu, false);
    while (it.next())
    {
        auto& item = it.getItem();
        // Giving separators an id of their own lets a plain list of ids check their places too.
        lines.push_back ({ item.isSeparator ? -1 : item.itemID, item.text, item.isEnabled });
    }
    return lines;
}

std::vector<int> idsOf (const std::vector<Line>& lines)
{
    std::vector<int> ids;
    for (auto& l : lines)
        ids.push_back (l.id);
    return ids;
}

// The first line with the id wins. A missing id gives a visible marker and not an empty string, so
// it cannot pass for an item without text.
juce::String textOfItem (const std::vector<Line>& lines, int id)
{
    for (auto& l : lines)
        if (l.id == id)
            return l.text;
    return "<missing>";
}

// Creates a control named after the parameter and sets its processor before binding. The caller
// owns the control and must let it go before the processor, which is only held by pointer.
template <class Control>
std::unique_ptr<Control> boundControl (QUOXAudioProcessor& p, const juce::String& id)
{
    auto c = std::make_unique<Control> (id);
    c->processor = &p;
    c->bindParameter (id);
    return c;
}

// Builds the menu for a control that must have one and overwrites the caller's record with it. A
// refused menu is recorded as a failure, but the test goes on.
std::vector<Line> menuFor (juce::Component& c, QUOXPopupHandler::MenuRecord& record)
{
    juce::PopupMenu menu;
    EXPECT_TRUE (QUOXPopupHandler::buildMenu (&c, menu, record));
    return linesOf (menu);
}
} // namespace

TEST (QUOXPopupHandler, ItemsAndIdsPerControlKind)
{
    QUOXAudioProcessor p;
    QUOXSlider plain ("c_bendRange");
    plain.processor = &p;
    plain.setRange (0.0, 24.0, 1.0);
    plain.setValue (12.0);
    auto knob = boundControl<QUOXParameterSlider> (p, "m_fFilterCutoff_Filter1");
    auto box = boundControl<QUOXParameterComboBox> (p, "m_uPolyMode");
    auto button = boundControl<QUOXParameterButton> (p, "m_bLegatoMode");

    // The control without a parameter lacks the whole first block as well as 22 and 23. Ids 8 to
    // 13 are in neither list because they appear only on a modulated control.
    const std::vector<int> plainIds { 20, 21, -1, 25, 26, -1, 27, 28 };
    const std::vector<int> parameterIds { 1, 2, 3, 5, 6, 7, -1, 20, 21, 22, 23, -1, 25, 26, -1, 27, 28 };
    struct Case
    {
        juce::Component* control;
        const std::vector<int>* ids;
        const char* modulatable;
    };
    // A null third member marks the plain slider, for which the parameter lines are not looked up.
    for (auto c : { Case { &plain, &plainIds, nullptr }, Case { knob.get(), &parameterIds, "yes" }, Case { box.get(), &parameterIds, "no" },
                    Case { button.get(), &parameterIds, "no" } })
    {
        QUOXPopupHandler::MenuRecord record;
        const auto lines = menuFor (*c.control, record);
        EXPECT_EQ (idsOf (lines), *c.ids) << c.control->getName();
        // The record has to point at the control the menu was built for, since the results act on
        // it.
        EXPECT_EQ (record.control.getComponent(), c.control);
        if (c.modulatable != nullptr)
        {
            EXPECT_EQ (textOfItem (lines, 6), "Is modulatable: " + juce::String (c.modulatable));
            EXPECT_EQ (textOfItem (lines, 7), "Is modulated: no");
            EXPECT_EQ (textOfItem (lines, 2), "Parameter var. name: " + c.control->getComponentID());
            EXPECT_EQ (textOfItem (lines, 5), "Cur. MIDI mapping: ---");
            EXPECT_EQ (textOfItem (lines, 20), "Cur. value: " + textOf (p, c.control->getComponentID()));
        }
        // Only commands can be chosen. Lines that just inform, such as 1 to 7 and the current
        // value 20, must be disabled, and separators are left out by the id test.
        for (auto& l : lines)
            if (l.id > 0)
            {
                EXPECT_EQ (l.enabled, l.id == 13 || l.id == 21 || l.id == 22 || l.id == 23 || l.id >= 25) << l.text;
            }
    }
    QUOXPopupHandler::MenuRecord record;
    // The slider's step of 1 goes with a value text without decimals, \"12\".
    const auto plainLines = menuFor (plain, record);
    EXPECT_EQ (textOfItem (plainLines, 20), "Cur. value: 12");
    EXPECT_EQ (textOfItem (plainLines, 21), "Type in value");
    EXPECT_EQ (textOfItem (plainLines, 27), "Reset all MIDI mappings to defaults");
    EXPECT_EQ (textOfItem (plainLines, 28), "Reset all MIDI mappings to not-mapped");

    // Neither a plain switch nor a child of nothing opens a menu.
    QUOXButton plainSwitch ("c_switch");
    juce::PopupMenu menu;
    // The refusal must come back as false for both calls, the null component included.
    EXPECT_FALSE (QUOXPopupHandler::buildMenu (&plainSwitch, menu, record));
    EXPECT_FALSE (QUOXPopupHandler::buildMenu (nullptr, menu, record));
}

TEST (QUOXPopupHandler, ModulationLinesOfAModulatedKnobIncludingItsBusTwoTwin)
{
    QUOXAudioProcessor p;
    auto cutoff = boundControl<QUOXParameterSlider> (p, "m_fFilterCutoff_Filter1");
    p.setParameterText ("m_uModMatSrce3", "LFO2", false);
    p.setParameterText ("m_uModMatDest3", "Filter1Cutoff", false);
    p.setParameterText ("m_fModMatVal3", "50", false);
    p.setParameterText ("m_uModMatPolarity3", "Unipolar", false);
    QUOXPopupHandler::MenuRecord record;
    const auto lines = menuFor (*cutoff, record);
    EXPECT_EQ (idsOf (lines), (std::vector<int> { 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 20, 21, 22, 23, -1, 25, 26, -1, 27, 28 }));
    EXPECT_EQ (textOfItem (lines, 7), "Is modulated: yes");
    EXPECT_EQ (textOfItem (lines, 8), "Main modulation source: LFO2");
    // The amount was typed as 50 but is listed as a fraction of 1, hence 0.5.
    EXPECT_EQ (textOfItem (lines, 9), "Modulation matrix value: 0.5");
    EXPECT_EQ (textOfItem (lines, 12), "Modulation polarity: Unipolar");
    EXPECT_FLOAT_EQ (record.modStart, (float) cutoff->getValue()); // unipolar: the swing starts at the value
    // The far end of the swing has to stay within the knob's own range, however large the amount
    // is.
    EXPECT_LE (record.modEnd, (float) cutoff->getMaximum());
    EXPECT_GE (record.modEnd, (float) cutoff->getMinimum());
    EXPECT_EQ (record.polarity, 0);

    // A bus-2 effect knob reads the modulation of its bus-1 twin.
    juce::String twin;
    // Looks for any knob that has a real destination (above 0) and also exists with the suffix
    // \"_bus2\", so the test does not depend on one effect's name.
    for (auto& [id, destination] : p.modDestinationByParameterID)
        if (destination > 0 && p.parameterState.getParameter (id + "_bus2") != nullptr && id.startsWith ("m_f"))
        {
            twin = id;
            break;
        }
    ASSERT_TRUE (twin.isNotEmpty());
    auto busTwo = boundControl<QUOXParameterSlider> (p, twin + "_bus2");
    // The destination is looked up under the bus-1 id, because the slot set below must aim at the
    // twin and not at the bus-2 knob itself.
    const int destination = QUOXControlServices::modDestinationOf (p, twin);
    // Slot 4 is used so that slot 3 keeps modulating the cutoff and can show below that it was
    // left alone.
    p.setParameterText ("m_uModMatSrce4", "Velocity", false);
    p.setParameterText ("m_uModMatDest4", ModMatrixDestinationNames[destination], false);
    p.setParameterText ("m_fModMatVal4", "20", false);
    const auto busLines = menuFor (*busTwo, record);
    EXPECT_EQ (textOfItem (busLines, 6), "Is modulatable: yes");
    EXPECT_EQ (textOfItem (busLines, 8), "Main modulation source: Velocity");

    // The record was refilled by the bus-2 menu, so the removal concerns that knob's destination:
    // slot 4 loses its source and slot 3 does not.
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemRemoveModulations, record);
    EXPECT_EQ (textOf (p, "m_uModMatSrce4"), "---");
    EXPECT_EQ (textOf (p, "m_uModMatSrce3"), "LFO2"); // another destination's slot stays
}

TEST (QUOXPopupHandler, RemoveAllModulationsOnAKnobWithoutDestinationTouchesNoSlot)
{
    QUOXAudioProcessor p;
    juce::String notModulatable;
    // Destination 0 means that the knob cannot be modulated. The loop has no break, so the last
    // match is the one kept.
    for (auto& [id, destination] : p.modDestinationByParameterID)
        if (destination == 0 && id.startsWith ("m_f"))
            notModulatable = id;
    ASSERT_TRUE (notModulatable.isNotEmpty());
    // A half-built slot: an amount, no source and no destination.
    p.setParameterText ("m_fModMatVal2", "40", false);
    // The second id belongs to no parameter at all. Neither knob has a destination, and neither
    // may be matched with the slot that has none either, or its amount of 40 would be lost.
    for (auto id : { notModulatable, juce::String ("m_fNoSuchKnob") })
    {
        auto knob = boundControl<QUOXParameterSlider> (p, id);
        QUOXPopupHandler::MenuRecord record;
        menuFor (*knob, record);
        QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemRemoveModulations, record);
        EXPECT_FLOAT_EQ (valueOf (p, "m_fModMatVal2"), 40.0f) << id;
    }
}

TEST (QUOXPopupHandler, LearnForgetAndResetsOfTheControllerMap)
{
    QUOXAudioProcessor p;
    auto volume = boundControl<QUOXParameterSlider> (p, "m_fMasterVolumedB");
    auto portamento = boundControl<QUOXParameterSlider> (p, "m_fPortamento");
    QUOXSlider plain ("c_bendRange");
    plain.processor = &p;
    // The controller map stores parameters by index, so the expected values are taken as indices.
    const int volumeIndex = p.parameterState.getParameter ("m_fMasterVolumedB")->getParameterIndex();
    const int portamentoIndex = p.parameterState.getParameter ("m_fPortamento")->getParameterIndex();
    p.midiCCMap.initDefaultMidiMapping (QUOXMidiCCMap::getParameterIDs (p));
    // A second controller on the volume: the menu names the lower one.
    auto extra = p.midiCCMap.getEntry (100);
    // This edits a copy; the map changes only when the entry is set again below.
    extra.isParameter = true;
    extra.parameterIndex = volumeIndex;
    p.midiCCMap.setEntry (100, extra);

    QUOXPopupHandler::MenuRecord volumeRecord, portamentoRecord, plainRecord;
    // The default mapping puts the volume on controller 111. With 100 added, the search has to
    // name 100 as the lower of the two.
    EXPECT_EQ (textOfItem (menuFor (*volume, volumeRecord), 5), "Cur. MIDI mapping: CC 100");
    EXPECT_EQ (textOfItem (menuFor (*portamento, portamentoRecord), 5), "Cur. MIDI mapping: CC 5");
    menuFor (plain, plainRecord);

    // Forgetting a default mapping (which carries no component id) unmaps it.
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemForgetMidi, volumeRecord);
    // Forgetting clears every controller of the volume, the default 111 and the added 100, while
    // the portamento keeps controller 5.
    EXPECT_EQ (p.midiCCMap.getParameterIndex (111), -1);
    EXPECT_EQ (p.midiCCMap.getParameterIndex (100), -1);
    EXPECT_EQ (p.midiCCMap.getParameterIndex (5), portamentoIndex);

    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemLearnMidi, portamentoRecord);
    EXPECT_EQ (p.midiCCMap.getLearnTarget(), portamentoIndex);
    EXPECT_EQ (p.midiCCMap.getLearnComponentID(), "m_fPortamento");
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemLearnMidi, plainRecord);
    // A control without a parameter has no index, so the target is a fixed marker and the
    // component id tells which control is learning. This request also replaces the portamento's,
    // which was still pending.
    EXPECT_EQ (p.midiCCMap.getLearnTarget(), MidiCCMapping::kControlTarget);
    EXPECT_EQ (p.midiCCMap.getLearnComponentID(), "c_bendRange");

    // A plain control forgets the controllers mapped to its component id, keeping the id text.
    MidiCCMapping byId;
    // An entry for a plain control is found by its component id; the marker in the index field
    // only says that it is in use.
    byId.isParameter = false;
    byId.parameterIndex = MidiCCMapping::kControlTarget;
    byId.componentID = "c_bendRange";
    p.midiCCMap.setEntry (20, byId);
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemForgetMidi, plainRecord);
    EXPECT_EQ (p.midiCCMap.getEntry (20).parameterIndex, -1);
    EXPECT_EQ (p.midiCCMap.getEntry (20).componentID, "c_bendRange");
    // Forgetting also ends the learning that was started for this control above.
    EXPECT_EQ (p.midiCCMap.getLearnTarget(), -1);

    // The two resets concern the whole map, so the record of a control that has nothing to do with
    // volume or portamento serves just as well.
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemResetMidiDefaults, plainRecord);
    EXPECT_EQ (p.midiCCMap.getParameterIndex (111), volumeIndex);
    EXPECT_EQ (p.midiCCMap.getParameterIndex (5), portamentoIndex);
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemResetMidiNone, plainRecord);
    // No controller may keep a mapping, so all 128 entries are compared with a default-constructed
    // one.
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (p.midiCCMap.getEntry (cc), MidiCCMapping()) << cc;
}

TEST (QUOXPopupHandler, ResetToDefaultAndAResultAfterTheControlIsGone)
{
    QUOXAudioProcessor p;
    auto tune = boundControl<QUOXParameterSlider> (p, "m_fMasterTune");
    auto* parameter = p.parameterState.getParameter ("m_fMasterTune");
    // Moves the parameter away first, so that arriving at the default is an effect of the menu
    // item.
    parameter->setValueNotifyingHost (0.9f);
    QUOXPopupHandler::MenuRecord record;
    menuFor (*tune, record);
    QUOXPopupHandler::handleMenuResult (QUOXPopupHandler::itemResetDefault, record);
    EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());

    // The control goes while its menu is open: every result then does nothing.
    parameter->setValueNotifyingHost (0.9f);
    // The record does not own the control and must notice that it is gone; a plain pointer in it
    // would dangle here.
    tune.reset();
    // These are the ids that can be enabled in a menu, from removing modulations to the resets of
    // the controller map. Even the resets, which need no particular control, must be ignored.
    for (int id : { 13, 21, 22, 23, 25, 26, 27, 28 })
        QUOXPopupHandler::handleMenuResult (id, record);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.9f);
    EXPECT_EQ (p.midiCCMap.getLearnTarget(), -1);
    pump (20);
}

TEST (QUOXPopupHandler, DragShowsTheBubbleWithTheValueText)
{
    QUOXAudioProcessor p;
    juce::Component frame;
    frame.setSize (400, 300);
    auto tune = boundControl<QUOXParameterSlider> (p, "m_fMasterTune");
    tune->setBounds (100, 100, 50, 50);
    // The bubble is added to the control's parent, so the control needs one; the frame is declared
    // earlier and therefore outlives it.
    frame.addAndMakeVisible (*tune);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    tune->popupHandler.mouseDrag (mouseEventOn (*tune, { 10.0f, 10.0f }, left, 1, { 10.0f, 20.0f }));
    EXPECT_TRUE (tune->popupHandler.isDragging());
    // Asked for directly, so the test does not depend on when a drag would bring the bubble up.
    tune->popupHandler.showBubbleNow();
    // Has to end the test when there is no bubble, because the next line dereferences it.
    ASSERT_NE (tune->popupHandler.getBubble(), nullptr);
    EXPECT_EQ (tune->popupHandler.getBubble()->getParentComponent(), &frame);
    EXPECT_EQ (QUOXPopupHandler::bubbleTextFor (tune.get()), textOf (p, "m_fMasterTune"));
    tune->popupHandler.mouseUp (mouseEventOn (*tune, { 10.0f, 10.0f }, {}, 1));
    EXPECT_FALSE (tune->popupHandler.isDragging());
}

TEST (QUOXPopupHandler, ATypedOrDraggedValueReadsBackAsTyped)
{
    QUOXAudioProcessor p;
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    // Values whose trip through the normalised range lands a hair below them.
    const Case cases[] = { { "m_fModMatVal1", "6", "6" }, { "m_fOscWTPos_OscA", "6", "6" }, { "m_fMasterVolumedB", "-3", "-3" },
                           { "m_fMasterVolumedB", "12", "12" }, { "m_fModMatVal1", "-6", "-6" }, { "m_fOscWTPos_OscA", "33.3", "33.3" } };
    // A 6 that comes back as something like 5.99999 must still read \"6\", while 33.3 must keep
    // its decimal. The shared processor is no problem, as each round sets its own parameter before
    // reading it.
    for (const auto& c : cases)
    {
        auto knob = boundControl<QUOXParameterSlider> (p, c.id);
        p.setParameterText (c.id, c.typed, false);
        QUOXPopupHandler::MenuRecord record;
        EXPECT_EQ (textOfItem (menuFor (*knob, record), QUOXPopupHandler::itemCurrentValue), juce::String ("Cur. value: ") + c.shown) << c.id << " " << c.typed;
        // The record carries the bare value, without the prefix of the menu line.
        EXPECT_EQ (record.valueText, juce::String (c.shown)) << "the value dialog opens with it";
    }

    // 20 pixels of right-button drag on a modulated knob set its slot's amount to 6.
    auto cutoff = boundControl<QUOXParameterSlider> (p, "m_fFilterCutoff_Filter1");
    // The drag needs a slot that already aims at this knob. Its amount is still the -6 typed in
    // the cases above, so reading 6 afterwards proves that the drag wrote it.
    p.setParameterText ("m_uModMatSrce1", "LFO1", false);
    p.setParameterText ("m_uModMatDest1", "Filter1Cutoff", false);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    cutoff->mouseDrag (mouseEventOn (*cutoff, { 20.0f, 40.0f }, right, 1, { 20.0f, 20.0f }));
    // A second control, bound to the slot's amount, reads the result back through its own menu
    // text.
    auto amount = boundControl<QUOXParameterSlider> (p, "m_fModMatVal1");
    QUOXPopupHandler::MenuRecord record;
    EXPECT_EQ (textOfItem (menuFor (*amount, record), QUOXPopupHandler::itemCurrentValue), "Cur. value: 6");
}

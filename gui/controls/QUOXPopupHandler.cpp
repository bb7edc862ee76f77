/*
 * Gives a control its popup-click menu and the value bubble shown while it is dragged. buildMenu
 * resolves the clicked component to a control and fills a menu plus a MenuRecord; showMenuFor
 * keeps that record alive until the menu closes, and handleMenuResult then acts on it. A press
 * either opens the menu at once or sets menuAwaitsRelease, which a real drag clears and the
 * release consumes. The bubble runs on separate state: the first drag event starts the timer, each
 * tick redraws the text for dragComponent, and the release stops it.
 */
#include "gui/controls/QUOXPopupHandler.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/controls/QUOXManualDualValueEditor.h"
#include "gui/controls/QUOXManualValueEditor.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include <utility>

namespace
{
// Tries the component itself and then its direct parent, no further, so a click on a slider's own
// text box still finds the slider. Null in gives null out.
template <class Control>
Control* controlOf (juce::Component* c)
{
    if (auto* control = dynamic_cast<Control*> (c))
        return control;
    return c != nullptr ? dynamic_cast<Control*> (c->getParentComponent()) : nullptr;
}

juce::String yesNo (bool b)
{
    return b ? "yes" : "no";
}
} // namespace

QUOXPopupHandler::~QUOXPopupHandler()
{
    // The tick uses dragComponent and bubble, so it has to stop before those members are
    // destroyed.
    stopTimer();
}

// Menu and record are left untouched when this returns false, since everything is written after
// the control and processor check.
bool QUOXPopupHandler::buildMenu (juce::Component* eventComponent, juce::PopupMenu& menu, MenuRecord& record)
{
    // The control the click belongs to, in this order of kinds.
    juce::Component* control = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    QUOXParameterSlider* parameterSlider = nullptr;
    QUOXSlider* plainSlider = nullptr;
    // The assignments inside the conditions matter beyond this chain: parameterSlider and
    // plainSlider stay set for the rest of the method and decide where the value text comes from.
    // At most one of them is non-null.
    if ((parameterSlider = controlOf<QUOXParameterSlider> (eventComponent)) != nullptr)
        control = parameterSlider, processor = parameterSlider->processor;
    else if (auto* box = controlOf<QUOXParameterComboBox> (eventComponent))
        control = box, processor = box->processor;
    else if (auto* button = controlOf<QUOXParameterButton> (eventComponent))
        control = button, processor = button->processor;
    else if ((plainSlider = controlOf<QUOXSlider> (eventComponent)) != nullptr)
        control = plainSlider, processor = plainSlider->processor;
    if (control == nullptr || processor == nullptr)
        return false;

    record = {};
    record.control = control;
    record.eventComponent = eventComponent;
    record.editor = QUOXControlServices::activeEditor (processor);
    record.processor = processor;
    record.componentID = control->getComponentID();

    menu.setLookAndFeel (QUOXControlServices::currentSkin (processor));

    // A plain slider edits no parameter; a control whose id names no parameter is treated the same.
    juce::String id = plainSlider != nullptr ? juce::String() : control->getComponentID();
    auto* parameter = id.isNotEmpty() ? processor->parameterState.getParameter (id) : nullptr;
    // From here on a non-empty id means that parameter is not null; the blocks below test only the
    // id and then dereference the parameter.
    if (parameter == nullptr)
        id = {};
    record.parameter = parameter;
    // A combo box or button without a parameter gets neither branch, so its value text stays
    // empty.
    if (plainSlider != nullptr)
        record.valueText = juce::String (plainSlider->getValue());
    else if (parameterSlider != nullptr && parameter == nullptr)
        record.valueText = juce::String (parameterSlider->getValue());

    if (id.isNotEmpty())
    {
        record.valueText = QUOXControlServices::valueTextOf (*parameter);

        bool modulatable = false, modulated = false;
        int destination = -1;
        if (parameterSlider != nullptr)
        {
            // Only sliders can be modulated here, and a destination of 0 or below means none. The
            // && below keeps such a value from being used as an array index, where -1 would become
            // a huge size_t.
            destination = QUOXControlServices::modDestinationOf (*processor, QUOXControlServices::withoutBusSuffix (id));
            modulatable = destination > 0;
            modulated = modulatable && QUOXControlServices::settingsOf (*processor).m_bDestinationModulated[(size_t) destination].load();
        }

        // The lowest controller number wins when several point at the parameter: with CC 7 and CC
        // 74 both mapped to it, the menu shows "CC 7". Without a mapping the dashes remain.
        juce::String controller = "---";
        const int index = parameter->getParameterIndex();
        const auto map = processor->midiCCMap.getAll();
        for (int cc = 0; cc < (int) map.size(); ++cc)
            if (map[(size_t) cc].parameterIndex == index)
            {
                controller = "CC " + juce::String (cc);
                break;
            }

        // Items added with false are disabled: they only show information and can't be chosen, so
        // handleMenuResult has no case for them.
        menu.addItem (itemDescription, "Parameter description: " + parameter->getName (1024), false);
        menu.addItem (itemVarName, "Parameter var. name: " + id, false);
        menu.addItem (itemLabel, "Label: " + parameter->getLabel(), false);
        menu.addItem (itemMidiMapping, "Cur. MIDI mapping: " + controller, false);
        menu.addItem (itemModulatable, "Is modulatable: " + yesNo (modulatable), false);
        menu.addItem (itemModulated, "Is modulated: " + yesNo (modulated), false);

        // A destination flagged as modulated with no slot in use aimed at it shows no lines.
        const int slot = modulated ? QUOXControlServices::firstActiveSlotFor (*processor, destination) : -1;
        if (slot >= 0)
        {
            // The slot value is a percentage of the slider's whole range, applied to both sides of
            // the current value. With range 0 to 10, current value 4 and slot value 30, delta is 3
            // and the span is 1 to 7; polarity 0 starts at the current value instead, giving 4 to
            // 7. With 80, delta is 8 and the ends are clamped to 0 and 10. A negative value turns
            // the span round, so the start may lie above the end.
            const auto& s = QUOXControlServices::settingsOf (*processor).m_modMatrixSlots[(size_t) slot];
            const float value = s.value->load();
            const int source = (int) s.source->load();
            const int polarity = (int) s.polarity->load();
            const double min = parameterSlider->getMinimum();
            // jlimit needs an upper bound that is not below the lower one, hence the jmax.
            const double max = juce::jmax (parameterSlider->getMinimum(), parameterSlider->getMaximum());
            const double cur = parameterSlider->getValue();
            const double amount = (double) (value * 0.01f);
            const double delta = (max - min) * amount;
            record.modStart = juce::jlimit ((float) min, (float) max, (float) (cur - delta));
            record.modEnd = juce::jlimit ((float) min, (float) max, (float) (cur + delta));
            if (polarity == 0)
                record.modStart = (float) cur;
            record.polarity = polarity;
            const int sourceIndex = (int) std::floor ((float) source + 0.5f);
            // An index outside the list of names leaves the name empty.
            const auto sourceName = juce::isPositiveAndBelow (sourceIndex, ModMatrixSourceNames.size()) ? ModMatrixSourceNames[sourceIndex] : juce::String();
            menu.addItem (itemMainSource, "Main modulation source: " + sourceName, false);
            menu.addItem (itemMatrixValue, "Modulation matrix value: " + juce::String (amount), false);
            menu.addItem (itemModStart, "Modulation start value: " + juce::String (record.modStart), false);
            menu.addItem (itemModEnd, "Modulation end value: " + juce::String (record.modEnd), false);
            menu.addItem (itemPolarity, "Modulation polarity: " + juce::String (polarity == 1 ? "Bipolar" : "Unipolar"), false);
            menu.addItem (itemTypeModRange, "Type in mod start and end values", true);
        }
        menu.addSeparator();
    }

    // For a control without a parameter the menu begins here.
    menu.addItem (itemCurrentValue, "Cur. value: " + record.valueText, false);
    menu.addItem (itemTypeValue, "Type in value", true);
    // Both items need a parameter. The second is offered even when the parameter has no modulation
    // destination; choosing it then does nothing.
    if (id.isNotEmpty())
    {
        menu.addItem (itemResetDefault, "Reset to default (same as doubleclick)", true);
        menu.addItem (itemRemoveModulations, "Remove all modulations", true);
    }
    menu.addSeparator();
    menu.addItem (itemLearnMidi, "Learn MIDI", true);
    menu.addItem (itemForgetMidi, "Forget MIDI mapping", true);
    menu.addSeparator();
    menu.addItem (itemResetMidiDefaults, "Reset all MIDI mappings to defaults", true);
    menu.addItem (itemResetMidiNone, "Reset all MIDI mappings to not-mapped", true);
    return true;
}

// Runs after the menu has closed, possibly long after buildMenu. It is static and works from the
// record alone, so it needs no living handler. A menu dismissed without a choice reports 0, which
// falls through to the default case.
void QUOXPopupHandler::handleMenuResult (int result, const MenuRecord& record)
{
    // The control (and with it this handler) may have gone while the menu was open.
    auto* control = record.control.getComponent();
    auto* processor = record.processor;
    if (control == nullptr || processor == nullptr)
        return;
    auto* parameter = record.parameter;

    switch (result)
    {
        case itemTypeModRange:
            if (parameter != nullptr)
                QUOXManualDualValueEditor::open (*processor, parameter->getParameterID(), *control, record.modStart, record.modEnd, record.polarity);
            break;

        case itemTypeValue:
            // A plain control passes an empty id, together with the value text captured when the
            // menu opened.
            QUOXManualValueEditor::open (*processor, parameter != nullptr ? parameter->getParameterID() : juce::String(), *control, record.valueText);
            break;

        case itemResetDefault:
            // Both calls use the normalised 0 to 1 scale, so the default needs no conversion.
            if (parameter != nullptr)
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
            break;

        case itemRemoveModulations:
        {
            // A knob without a destination has no modulations; asking the matrix to remove those of
            // destination "---" would wipe the user's half-built slots.
            const int destination = QUOXControlServices::modDestinationOf (*processor, QUOXControlServices::withoutBusSuffix (control->getComponentID()));
            if (destination <= 0)
                break;
            QUOXControlServices::settingsOf (*processor).modMatrixRemoveAllModulations (destination);
            control->repaint();
            QUOXControlServices::requestEverythingRefreshed (*processor);
            break;
        }

        case itemLearnMidi:
            // Plain controls share the kControlTarget index and are told apart by component id.
            // The forget case below matches on the same pair, so the two must change together.
            processor->midiCCMap.requestLearn (parameter != nullptr ? parameter->getParameterIndex() : MidiCCMapping::kControlTarget,
                                               control->getComponentID());
            // The clicked component may be a child of the control and can vanish while the control
            // lives on, so it is checked separately.
            if (auto* c = record.eventComponent.getComponent())
                c->repaint();
            break;

        case itemForgetMidi:
        {
            // A parameter control forgets every controller mapped to its parameter (the default
            // mappings carry no component id); a plain control those mapped to its component id.
            const int index = parameter != nullptr ? parameter->getParameterIndex() : -1;
            const auto id = control->getComponentID();
            // This is a copy of the table: edits take effect only through setAll below. The loop
            // doesn't stop at the first match, so a parameter mapped to both CC 1 and CC 74 loses
            // both.
            auto map = processor->midiCCMap.getAll();
            for (auto& entry : map)
            {
                const bool match = parameter != nullptr
                                       ? entry.parameterIndex == index
                                       : (entry.parameterIndex == MidiCCMapping::kControlTarget && entry.componentID == id);
                if (match)
                    entry.parameterIndex = MidiCCMapping::kUnmapped;
            }
            processor->midiCCMap.setAll (map);
            processor->midiCCMap.cancelLearn();
            QUOXControlServices::requestEverythingRefreshed (*processor);
            processor->writeSettingsToFileAsync();
            break;
        }

        case itemResetMidiDefaults:
            // This case and the next act on the whole controller map, whichever control the menu
            // was opened on, and then have the settings written.
            processor->midiCCMap.initDefaultMidiMapping (QUOXMidiCCMap::getParameterIDs (*processor));
            processor->writeSettingsToFileAsync();
            break;

        case itemResetMidiNone:
            processor->midiCCMap.clearAll();
            processor->writeSettingsToFileAsync();
            break;

        default:
            break;
    }
}

bool QUOXPopupHandler::dragSetsModulationAmount (juce::Component* eventComponent)
{
    auto* slider = controlOf<QUOXParameterSlider> (eventComponent);
    if (slider == nullptr || slider->processor == nullptr)
        return false;
    const int destination = slider->getModulationDestination();
    // Both conditions count: a knob with a destination but no active slot has no amount to drag,
    // so its menu can open on the press.
    return destination > 0 && QUOXControlServices::firstActiveSlotFor (*slider->processor, destination) >= 0;
}

void QUOXPopupHandler::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts afresh, so a flag left over from a press whose release never arrived can't
    // open a menu later.
    menuAwaitsRelease = false;
    // The framework has delivered the press to the control already; only the popup click is ours.
    if (! e.mods.isPopupMenu())
        return;
    // On a modulated knob the popup button also drags the modulation amount: a menu opened on the
    // press would take the mouse and swallow that drag, so it waits for a release without drag.
    if (dragSetsModulationAmount (e.eventComponent))
    {
        menuAwaitsRelease = true;
        return;
    }
    showMenuFor (e);
}

void QUOXPopupHandler::showMenuFor (const juce::MouseEvent& e)
{
    // The record must outlive this call because the menu is asynchronous. The callback shares
    // ownership of it and does not capture this, so the handler may be destroyed while the menu is
    // open.
    auto record = std::make_shared<MenuRecord>();
    juce::PopupMenu menu;
    if (! buildMenu (e.eventComponent, menu, *record))
        return;
    // Targeted at the control, the menu is dismissed by the framework when the control goes.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (record->control.getComponent()).withMousePosition(),
                        [record] (int result) { handleMenuResult (result, *record); });
}

// With a limit of 4, moving from (10, 10) to (13, 12) is about 3.6 and still a click, while (10,
// 14) is exactly 4 and counts as moved.
bool QUOXPopupHandler::movedSincePress (const juce::MouseEvent& e)
{
    // By distance alone: the framework also counts a press held longer than 300 ms as a drag,
    // which took the menu from a right click held still on a modulated knob.
    return e.position.getDistanceFrom (e.mouseDownPosition) >= kMenuDragDistance;
}

void QUOXPopupHandler::mouseDrag (const juce::MouseEvent& e)
{
    // Once cleared, the flag stays cleared for this press: dragging back to the starting point
    // does not bring the menu back.
    if (movedSincePress (e))
        menuAwaitsRelease = false;
    dragComponent = e.eventComponent;
    // Only the first drag event of a press can start the timer, and only with the left button
    // down. A popup-button drag therefore sets dragging but shows no bubble.
    if (! dragging && e.mods.isLeftButtonDown())
        startTimer (kBubbleIntervalMs);
    dragging = true;
}

void QUOXPopupHandler::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared before the menu opens. The distance is tested again because the release
    // itself may lie away from the press without a drag event in between.
    if (std::exchange (menuAwaitsRelease, false) && ! movedSincePress (e))
        showMenuFor (e);
    if (! dragging)
        return;
    stopTimer();
    dragging = false;
    dragComponent = nullptr;
}

// Unlike buildMenu this looks at the component alone and not at its parent, so a drag inside a
// child shows no bubble. A parameter slider whose id names no parameter also yields nothing,
// although its menu shows the raw value.
juce::String QUOXPopupHandler::bubbleTextFor (juce::Component* component)
{
    if (auto* slider = dynamic_cast<QUOXParameterSlider*> (component))
    {
        if (slider->processor == nullptr)
            return {};
        if (auto* parameter = slider->processor->parameterState.getParameter (slider->getComponentID()))
            return QUOXControlServices::valueTextOf (*parameter);
        return {};
    }
    if (auto* slider = dynamic_cast<QUOXSlider*> (component))
        return juce::String (slider->getValue());
    return {};
}

void QUOXPopupHandler::timerCallback()
{
    auto* component = dragComponent.getComponent();
    // A component deleted during the drag arrives here as null and gives empty text, so the return
    // below also protects every later use of component.
    const auto text = bubbleTextFor (component);
    if (text.isEmpty())
        return;
    QUOXAudioProcessor* processor = nullptr;
    if (auto* s = dynamic_cast<QUOXParameterSlider*> (component))
        processor = s->processor;
    else if (auto* p = dynamic_cast<QUOXSlider*> (component))
        processor = p->processor;
    auto* frame = QUOXControlServices::mainFrameOf (component);
    if (frame == nullptr)
        frame = component->getTopLevelComponent();

    // Created on the first tick that has text, then reused for later drags.
    if (bubble == nullptr)
    {
        bubble = std::make_unique<juce::BubbleMessageComponent>();
        bubble->setLookAndFeel (QUOXControlServices::currentSkin (processor));
    }
    // showAt places the bubble relative to its parent, so it must be attached first. Being a child
    // does not transfer ownership: the handler still owns it, and it moves over if the control now
    // sits in another frame.
    if (bubble->getParentComponent() != frame)
        frame->addChildComponent (*bubble);

    juce::AttributedString shown;
    shown.setJustification (juce::Justification::centred);
    shown.append (text, QUOXControlServices::bubbleFont (processor), juce::Colour (0xffffffff));
    // Each tick renews the 2000 ms display time, so the bubble stays up during the drag and
    // lingers after the last tick. The final false stops it deleting itself, which would clash
    // with the unique_ptr.
    bubble->showAt (component, shown, kBubbleShowMs, true, false);
}

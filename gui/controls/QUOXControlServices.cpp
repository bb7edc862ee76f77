/*
 * Gives the controls their route to the processor's skins, slider list, modulation slots, presets
 * and refresh flags, and turns parameter values into text and text into numbers. The functions
 * keep no state of their own: what they change lives in the processor, the skin or the control
 * passed in. One order matters: typeInFont leaves a height in the current skin, and a later
 * bubbleFont call derives its size from it. Lookups that find nothing answer with null, -1 or a
 * fallback, so callers have to test for these.
 */
#include "gui/controls/QUOXControlServices.h"

#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXPopupHandler.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace QUOXControlServices
{
void setUpControl (juce::Component& control, QUOXPopupHandler& handler, const juce::String& name, bool idIsName)
{
    control.setComponentID (idIsName ? name : juce::String());
    control.setName (name);
    handler.name = name;
    // The control stores a bare pointer to the handler, so the handler must outlive the control or
    // be removed from it first.
    control.addMouseListener (&handler, true);
    control.setRepaintsOnMouseActivity (true);
    control.setBufferedToImage (true);
}

void placeProportionally (juce::Component& child, float w, float h, float x, float y, float childWidth, float childHeight)
{
    // Position and size are rounded separately, so neighbours can miss by a pixel: with w = 10, a
    // child at 0.33 and 0.33 wide covers 3 to 6, while the next at 0.66 starts at 7.
    child.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (childWidth * w), juce::roundToInt (childHeight * h));
}

QUOXLookAndFeel* currentSkin (const QUOXAudioProcessor* processor)
{
    // The range check also covers an empty skin list, where no index passes.
    if (processor == nullptr || ! juce::isPositiveAndBelow (processor->skinIndex, processor->lookAndFeels.size()))
        return nullptr;
    return processor->lookAndFeels[processor->skinIndex];
}

juce::Colour skinColour (const QUOXAudioProcessor* processor, int colourId, juce::Colour fallback)
{
    auto* skin = currentSkin (processor);
    return skin != nullptr ? skin->findThemeColour (colourId) : fallback;
}

juce::Font bubbleFont (const QUOXAudioProcessor* processor)
{
    auto* skin = currentSkin (processor);
    if (skin == nullptr)
        return juce::Font (12.0f);
    return skin->regularFont.withHeight (skin->textEditorFontHeight * 0.75f);
}

juce::Font typeInFont (const QUOXAudioProcessor* processor, int fieldWidth, int fieldHeight)
{
    // A 100 x 20 field gives min (24, 82) = 24; a narrow 20 x 20 one gives min (24, 16.4) = 16.4,
    // so the width takes over.
    const float height = juce::jmin ((float) fieldHeight * 1.2f, (float) fieldWidth * 0.82f);
    auto* skin = currentSkin (processor);
    // Without a skin the height stays unscaled and nothing is kept for the bubble.
    if (skin == nullptr)
        return juce::Font (height, juce::Font::bold);
    const float scaled = height * skin->fontScale;
    // The value bubble takes three quarters of the height typed in last.
    skin->textEditorFontHeight = scaled;
    return skin->boldFont.withHeight (scaled);
}

QUOXAudioProcessorEditor* activeEditor (const QUOXAudioProcessor* processor)
{
    return processor != nullptr ? processor->getQUOXActiveEditor() : nullptr;
}

juce::Component* mainFrameOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    // The search starts at the component's parent. A drag container is not itself a Component
    // type, hence the dynamic_cast across to the object's Component side; a null result passes
    // through it.
    return dynamic_cast<juce::Component*> (juce::DragAndDropContainer::findParentDragContainerFor (component));
}

void updateAll (juce::Component* component)
{
    if (auto* frame = dynamic_cast<QUOXQuillmothComponent*> (mainFrameOf (component)))
        frame->updateAll();
}

void registerParameterSlider (QUOXAudioProcessor* processor, QUOXParameterSlider* slider)
{
    if (processor != nullptr && slider != nullptr)
        processor->parameterSliders.add (slider);
}

void unregisterParameterSlider (QUOXAudioProcessor* processor, QUOXParameterSlider* slider)
{
    if (processor != nullptr)
        processor->parameterSliders.remove (slider);
}

int countRegistrations (const QUOXAudioProcessor* processor, const QUOXParameterSlider* slider)
{
    int n = 0;
    // Runs through the whole list instead of stopping at the first match, so a double registration
    // shows up as 2.
    if (processor != nullptr)
        for (auto* s : processor->parameterSliders)
            n += s == slider ? 1 : 0;
    return n;
}

CQUOXSettings& settingsOf (QUOXAudioProcessor& processor)
{
    return processor.engine.m_settingsObject;
}

juce::String withoutBusSuffix (const juce::String& parameterID)
{
    // Both suffixes are five characters long, and one is removed at most.
    if (parameterID.endsWith ("_bus2") || parameterID.endsWith ("_bus3"))
        return parameterID.dropLastCharacters (5);
    return parameterID;
}

int modDestinationOf (const QUOXAudioProcessor& processor, const juce::String& parameterID)
{
    // The id is looked up exactly as given, so a bus suffix has to be stripped by the caller
    // beforehand. Using find leaves the map unchanged for unknown ids.
    const auto it = processor.modDestinationByParameterID.find (parameterID);
    return it != processor.modDestinationByParameterID.end() ? it->second : -1;
}

int firstActiveSlotFor (const QUOXAudioProcessor& processor, int destination)
{
    auto& settings = const_cast<QUOXAudioProcessor&> (processor).engine.m_settingsObject;
    for (int i = 0; i < CQUOXSettings::kNumSlots; ++i)
    {
        const auto& slot = settings.m_modMatrixSlots[(size_t) i];
        // A null destination ends the whole search, not just this slot's turn.
        if (slot.destination == nullptr)
            return -1;
        if (settings.m_bSlotInUse[(size_t) i].load() && (int) slot.destination->load() == destination)
            return i;
    }
    return -1;
}

void setCustomModulatorName (QUOXAudioProcessor& processor, int entry, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (entry, 4))
        return;
    // The lambda holds name by reference, so it must run before this function returns.
    processor.editCurrentPreset ([entry, &name] (QUOXPresetElement& preset) {
        preset.customModulatorText[(size_t) entry] = name;
    });
}

void requestEverythingRefreshed (QUOXAudioProcessor& processor)
{
    for (auto& flag : processor.uiUpdateFlags)
        flag = true;
    processor.uiUpdateParameter[0] = -1;
    processor.uiUpdateParameter[1] = -1;
}

bool readLeadingFiniteNumber (const juce::String& text, double& result)
{
    const auto t = text.trimStart();
    auto p = t.getCharPointer();
    const auto start = p;
    if (*p == '+' || *p == '-')
        ++p;
    // Digits on both sides of the point count together: ".5" and "5." pass, "-" and "." fail.
    int digits = 0;
    while (p.isDigit())
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return false; // words, "inf" and "nan" have no digits before them
    if (*p == 'e' || *p == 'E')
    {
        // A second pointer looks ahead, and p moves on only if the exponent has a digit: "2em"
        // reads as 2, "1e-3x" as 0.001.
        auto q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (q.isDigit())
        {
            p = q;
            while (p.isDigit())
                ++p;
        }
    }
    // Converting just the scanned part keeps strtod from accepting forms the scan excludes: "0x10"
    // gives 0, not 16.
    const auto number = juce::String (start, p).toStdString();
    char* end = nullptr;
    const double value = std::strtod (number.c_str(), &end);
    // On failure result keeps its earlier value.
    if (! std::isfinite (value))
        return false;
    result = value;
    return true;
}
juce::String valueTextOf (const juce::RangedAudioParameter& parameter)
{
    const float stored = parameter.getValue();
    const auto text = parameter.getText (stored, 200);
    // Only a plain number is shortened: names ("Off") and texts with units stay the parameter's.
    if (! parameter.paramID.startsWith ("m_f") || text.isEmpty() || ! text.containsOnly ("0123456789.-+e"))
        return text;
    const double plain = (double) parameter.convertFrom0to1 (stored);
    // Precision rises from 1 to 5 digits, so the first match is the shortest. For 12.5, one digit
    // gives "1e+01" and is skipped, two give "12", which reads back differently, and three give
    // "12.5".
    for (int digits = 1; digits < 6; ++digits)
    {
        std::ostringstream out;
        // The classic locale fixes the decimal point and adds no digit grouping, whatever the
        // global locale is.
        out.imbue (std::locale::classic());
        out << std::setprecision (digits) << plain;
        const juce::String shorter (out.str());
        // Too few digits for the integer part give an exponent form the parameter would not print.
        if (shorter.containsChar ('e') != text.containsChar ('e'))
            continue;
        // Exact equality is intended: typing the shown text back in must not move the parameter.
        if (parameter.getValueForText (shorter) == stored)
            return shorter;
    }
    return text;
}
} // namespace QUOXControlServices

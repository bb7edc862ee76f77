/*
 * Turns an effect's parameter list into a row of captioned controls. The constructor picks the
 * control type from the first three characters of each parameter id, binds the control and stores
 * it twice: in the owning array of its kind, and in a shared list that keeps parameter order.
 * resized() walks that shared list to hand out columns and finds each caption through captionOf().
 * It does nothing while the effect is fully off, so a caller has to trigger it again after the
 * effect comes back.
 */
#include "gui/effects/QUOXGenericEditor.h"

#include "engine/parameters/CQUOXEffect.h"
#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

QUOXGenericEditor::QUOXGenericEditor (CQUOXEffect& e, QUOXAudioProcessor* p)
    : processor (p), effect (&e)
{
    // The outline and caption colours are read once here, whereas paint() asks the skin again on
    // each call.
    group.setColour (juce::GroupComponent::outlineColourId, QUOXControlServices::skinColour (processor, 56, juce::Colours::grey));
    group.setText (effect->m_effectName);
    addAndMakeVisible (group);

    for (auto* parameter : effect->getParameterList())
    {
        const auto id = parameter->getParameterID();
        // The effect's row on the left owns its on/off switch: a second switch here would bind
        // the parameter twice.
        if (id.equalsIgnoreCase (effect->m_onOffParameterID))
            continue;
        // The type comes from the id alone: "m_fMBMonoFrequency" would give "m_f" and a knob,
        // "m_uFxBusRouting" gives "m_u" and a choice box.
        const auto prefix = id.substring (0, 3);
        juce::Component* control = nullptr;
        juce::OwnedArray<juce::Label>* captions = nullptr;
        if (prefix == "m_f" || prefix == "m_i")
        {
            auto* slider = sliders.add (new QUOXParameterSlider (id));
            slider->processor = processor;
            slider->bindParameter (id);
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            control = slider;
            captions = &sliderCaptions;
        }
        else if (prefix == "m_b")
        {
            auto* toggle = toggles.add (new QUOXParameterButton (id));
            toggle->processor = processor;
            toggle->bindParameter (id);
            control = toggle;
            captions = &toggleCaptions;
        }
        else if (prefix == "m_u")
        {
            auto* combo = combos.add (new QUOXParameterComboBox (id));
            combo->processor = processor;
            combo->bindParameter (id);
            control = combo;
            captions = &comboCaptions;
        }
        if (control == nullptr)
            continue; // an unknown type letter takes no column
        group.addAndMakeVisible (control);
        const auto caption = parameter->getLabel().toUpperCase();
        // Control and caption are added in the same pass, so they share an index in their two
        // arrays. captionOf() depends on this; adding one without the other would shift the
        // captions of all later controls of that kind.
        auto* label = captions->add (new juce::Label (caption, caption));
        label->setJustificationType (juce::Justification::centredBottom);
        label->setColour (juce::Label::textColourId, QUOXControlServices::skinColour (processor, 0, juce::Colours::white));
        group.addAndMakeVisible (label);
        controls.add (control);
    }

    noParamLabel.setJustificationType (juce::Justification::centred);
    noParamLabel.setFont (noParamLabel.getFont().italicised());
    // A starting size only, replaced when the effect pane stacks its editors. Two knobs give 380 x
    // 100 because of the minimum height, three give 380 x 120.
    if (! sliders.isEmpty())
        setSize ((int) (baseWidthExtra + startWidth), juce::jmax (100, (int) ((float) sliders.size() * sliderHeight)));
    else
    {
        group.addAndMakeVisible (noParamLabel);
        setSize (300, 100);
    }
}

QUOXGenericEditor::~QUOXGenericEditor()
{
    setLookAndFeel (nullptr);
}

// Finds the control's kind by cast, then uses its index in that kind's array. A control that is
// not in the array gives index -1, for which OwnedArray returns null, so callers must check the
// result.
juce::Label* QUOXGenericEditor::captionOf (juce::Component* control) const
{
    if (auto* s = dynamic_cast<QUOXParameterSlider*> (control))
        return sliderCaptions[sliders.indexOf (s)];
    if (auto* t = dynamic_cast<QUOXParameterButton*> (control))
        return toggleCaptions[toggles.indexOf (t)];
    if (auto* c = dynamic_cast<QUOXParameterComboBox*> (control))
        return comboCaptions[combos.indexOf (c)];
    return nullptr;
}

void QUOXGenericEditor::paint (juce::Graphics& g)
{
    // The gradient spans the whole component although only the clip region is filled, so a partial
    // repaint matches the pixels around it.
    g.setGradientFill (juce::ColourGradient (QUOXControlServices::skinColour (processor, 121, juce::Colour (0xff2a2f33)), 0.0f, 0.0f,
                                             QUOXControlServices::skinColour (processor, 122, juce::Colour (0xff15181a)),
                                             (float) getWidth(), (float) getHeight(), false));
    g.fillRect (g.getClipBounds());
}

void QUOXGenericEditor::resized()
{
    // A switched-off effect whose fade has ended keeps its last layout.
    if (effect->m_bShallBeOff.load() && effect->m_bIsOff.load())
        return;
    group.setBounds (getLocalBounds());
    noParamLabel.setBounds (0, 0, group.getWidth(), group.getHeight());
    const int gw = group.getWidth(), gh = group.getHeight();
    const int column = gw / kColumns;
    columnWidth = (float) column;

    int x = 0, remaining = gw;
    for (auto* control : controls)
    {
        // Integer division can leave a few pixels over: a width of 963 gives twenty columns of 48,
        // a 21st control gets the last 3, and further ones get zero width.
        const int t = juce::jmin (remaining, column);
        // The lowest 18 percent is the caption strip and the rest is the control area. With a
        // height of 92: h 16, pad 1, captionHeight 14, captionY 77, area 76, top 22 and
        // controlHeight 44.
        const int h = juce::jmin (gh, (int) ((float) gh * 0.18f));
        const int pad = juce::jmin (h, (int) ((float) h * 0.1f));
        const int captionHeight = juce::jmax (0, (h - pad) - (int) ((float) (h - pad) * 0.1f));
        const int captionY = gh - h + pad;
        const int area = gh - h;
        const int top = juce::jmin (area, (int) ((float) area * 0.3f));
        const int controlHeight = juce::jmax (0, (area - top) - (int) ((float) (area - top) * 0.2f));

        if (auto* caption = captionOf (control))
        {
            caption->setBounds (x, captionY, t, captionHeight);
            // Set after the bounds, so a look-and-feel that derives the font from the label's
            // height sees the new one.
            caption->setFont (getLookAndFeel().getLabelFont (*caption));
            // Moves the caption up so that its centre, not its top edge, lies on captionY: with
            // the numbers above it covers 70 to 84.
            caption->setCentrePosition (x + t / 2, captionY);
        }
        if (dynamic_cast<QUOXParameterSlider*> (control) != nullptr)
            control->setBounds (x, top, t, controlHeight);
        else if (dynamic_cast<QUOXParameterButton*> (control) != nullptr)
        {
            // Switches stay square at half the smaller side: a 48 x 44 cell gives 22 x 22.
            const int b = (int) ((float) juce::jmin (controlHeight, t) * 0.5f);
            control->setSize (b, b);
        }
        else
            control->setSize ((int) ((float) t * 0.8f), (int) ((float) controlHeight * 0.25f));
        // setSize() leaves the position alone, so this call is what places switches and choice
        // boxes in their column. It needs the final size and must stay after the branches.
        control->setCentrePosition (x + t / 2, top + controlHeight / 2);
        x += t;
        remaining -= t;
    }
}

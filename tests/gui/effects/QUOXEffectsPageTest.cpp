#include "engine/effects/CQUOXFXBus.h"
#include "gui/effects/QUOXFXPane.h"
#include "gui/effects/QUOXGenericEditor.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
CQUOXEffect& effectOf (QUOXAudioProcessor& p, int bus, int index)
{
    return *p.engine.fxBuses[(size_t) bus]->fxSlots[(size_t) index].effect;
}

void switchEffect (QUOXAudioProcessor& p, CQUOXEffect& effect, bool on)
{
    p.setParameterText (effect.m_onOffParameterID, on ? "On" : "Off", false);
}
} // namespace

TEST (QUOXGenericEditor, OneControlPerParameterKindInTwentyColumns)
{
    QUOXAudioProcessor p;
    for (int index = 0; index < CQUOXFXBus::kNumEffects; ++index)
    {
        auto& effect = effectOf (p, 0, index);
        QUOXGenericEditor editor (effect, &p);
        // Every parameter but the on/off switch, which the effect's row owns.
        juce::Array<CQUOXEffect::Parameter*> parameters;
        for (auto* parameter : effect.getParameterList())
            if (parameter->getParameterID() != effect.m_onOffParameterID)
                parameters.add (parameter);
        ASSERT_FALSE (effect.m_onOffParameterID.isEmpty()) << effect.m_effectName;
        ASSERT_EQ (parameters.size() + 1, effect.getParameterList().size()) << effect.m_effectName;
        ASSERT_EQ (editor.controls.size(), parameters.size()) << effect.m_effectName;
        EXPECT_EQ (editor.group.getText(), effect.m_effectName);
        for (int k = 0; k < parameters.size(); ++k)
        {
            const auto id = parameters[k]->getParameterID();
            auto* control = editor.controls[k];
            EXPECT_EQ (control->getComponentID(), id);
            if (id.startsWith ("m_f") || id.startsWith ("m_i"))
            {
                EXPECT_NE (dynamic_cast<QUOXParameterSlider*> (control), nullptr) << id;
            }
            else if (id.startsWith ("m_b"))
                EXPECT_NE (dynamic_cast<QUOXParameterButton*> (control), nullptr) << id;
            else
                EXPECT_NE (dynamic_cast<QUOXParameterComboBox*> (control), nullptr) << id;
        }
        EXPECT_EQ (editor.getWidth(), editor.sliders.isEmpty() ? 300 : 380);
    }

    // Columns: a twentieth of the width; the switch square, half the smaller of column and height.
    auto& chorus = effectOf (p, 0, 1);
    switchEffect (p, chorus, true);
    QUOXGenericEditor editor (chorus, &p);
    ASSERT_FALSE (chorus.m_bIsOff.load() && chorus.m_bShallBeOff.load());
    for (auto c : { std::pair<int, int> { 400, 20 }, std::pair<int, int> { 399, 19 } })
    {
        editor.setSize (c.first, 100);
        EXPECT_EQ ((int) editor.columnWidth, c.second);
        EXPECT_EQ (editor.controls[0]->getBounds().getCentreX(), c.second / 2);
        EXPECT_EQ (editor.controls[1]->getBounds().getCentreX(), c.second + c.second / 2);
    }
    if (! editor.toggles.isEmpty())
    {
        EXPECT_EQ (editor.toggles[0]->getWidth(), editor.toggles[0]->getHeight());
    }
    for (auto* caption : editor.sliderCaptions)
        EXPECT_EQ (caption->getText(), caption->getText().toUpperCase());

    // Off and faded out: a resize keeps the last layout.
    switchEffect (p, chorus, false);
    chorus.m_bIsOff = true;
    const auto before = editor.controls[0]->getBounds();
    editor.setSize (800, 300);
    EXPECT_EQ (editor.controls[0]->getBounds(), before);
}

TEST (QUOXEffectsPage, EditorsShowStackAndHideAsEffectsSwitch)
{
    QUOXAudioProcessor p;
    for (int k = 0; k < CQUOXFXBus::kNumEffects; ++k)
        switchEffect (p, effectOf (p, 1, k), false);
    QUOXFXPane page (nullptr, &p, 1);
    page.setSize (858, 660); // the horizontal scroll bar (10) leaves a visible height of 650

    auto* effects = page.getEffectPane();
    ASSERT_NE (effects, nullptr);
    ASSERT_EQ (effects->getParentComponent()->getHeight(), 650);
    // The editors are there before anything was painted.
    ASSERT_EQ (effects->editors.size(), CQUOXFXBus::kNumEffects);
    EXPECT_TRUE (effects->editorsCreated);
    page.updateContent();
    for (auto* e : effects->editors)
        EXPECT_FALSE (e->isVisible());

    // The bus-2 page binds its bus controls with "_Bus2".
    auto* selection = page.getSelectionPane();
    EXPECT_EQ (selection->monoSlider->getComponentID(), "m_fMBMonoFrequency_Bus2");
    EXPECT_EQ (selection->routingCombo->getComponentID(), "m_uFxBusRouting_Bus2");
    EXPECT_EQ (selection->monoSlider->getName(), "m_fMBMonoFrequency");

    // Three effects on, by their rows' switches: shown at once, in processing order, 100 high and
    // 102 apart for a visible height of 650.
    auto& rows = selection->selector->rows;
    for (int k : { 9, 2, 5 })
        rows[k]->onOffButton->triggerClick();
    pump (30);
    const int expectedOrder[] = { 2, 5, 9 };
    for (int i = 0; i < 3; ++i)
    {
        auto* e = effects->editors[expectedOrder[i]];
        EXPECT_TRUE (e->isVisible()) << expectedOrder[i];
        EXPECT_EQ (e->getBounds(), juce::Rectangle<int> (0, 102 * i, effects->getWidth(), 100)) << expectedOrder[i];
    }
    EXPECT_EQ (effects->getWidth(), (int) ((float) page.effectViewport->getWidth() * 1.5f));
    rows[5]->onOffButton->triggerClick();
    pump (30);
    EXPECT_FALSE (effects->editors[5]->isVisible());
    EXPECT_EQ (effects->editors[9]->getY(), 102);

    // After a swap the rows and editors follow the new order.
    p.engine.fxBuses[1]->swapEffects (9, 0);
    page.updateContent();
    EXPECT_EQ (effects->editors[9]->getY(), 0);
    EXPECT_EQ (effects->editors[2]->getY(), 102);
    EXPECT_LT (rows[9]->getY(), rows[0]->getY());
    EXPECT_EQ (rows[9]->getY(), 0);

    // Rows stand a twentieth of the selector's height apart, a twenty-fourth high.
    const int h = selection->selector->getHeight();
    EXPECT_EQ (rows[1]->getBounds(), juce::Rectangle<int> (0, (int) ((float) h * 0.05f), selection->selector->getWidth(), h / 24));
}

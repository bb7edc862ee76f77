/*
 * Compares the controls found in a fully opened editor with a hand-written list of the synth
 * panels' parameters. The walk gathers controls from the editor, then from the tab pages and
 * effect bus panes that are not attached at that moment, all into one multimap keyed by parameter
 * id. Each listed id must occur there exactly once, with the expected name and tooltip. Controls
 * outside the list are only printed.
 */
#include "QUOXPanelsTestSupport.h"

#include "gui/panels/QUOXFXComponent.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The parameters the synth panels give a control, as their descriptions list them.
std::set<juce::String> panelParameterIDs()
{
    // A set drops a repeated id silently. The size check in the test is what shows that an entry
    // was listed twice.
    std::set<juce::String> ids;
    for (int f = 1; f <= 3; ++f)
        for (auto* base : { "m_bOnOff", "m_fFilterCutoff", "m_fFilterReso", "m_fFilterDrive", "m_fFilterDryWet", "m_fFilterScale", "m_fFilterGain",
                            "m_fVCFEnvMod", "m_uFilterType", "m_uFilterRouting", "m_uFilterRouting2", "m_uVCFEnv" })
            ids.insert (juce::String (base) + "_Filter" + juce::String (f));
    for (auto* id : { "m_bSamplerOnOff", "m_uSamplerRouting1", "m_uSamplerRouting2", "m_fSamplerGain", "m_fSamplerPan", "m_fSamplerGrainInteronset",
                      "m_fSamplerGrainRandom", "m_uSamplerRootKey", "m_fSamplerCents", "m_fSamplerLoopRange", "m_fSamplerGrainShape", "m_bSamplerLoop",
                      "m_bSamplerLoopOnly", "m_bSamplerLoopPingpong", "m_bSamplerPoly", "m_bSamplerKeytrack", "m_uVCAEnv_Sampler", "m_bNoiseOnOff",
                      "m_uNoiseRouting1", "m_uNoiseRouting2", "m_fNoiseGain", "m_fNoisePan", "m_uNoiseType", "m_fNoiseLowCut", "m_fNoiseHighCut",
                      "m_fNoiseResonance", "m_uVCAEnv_Noise" })
        ids.insert (id);
    for (auto* bank : { "OscA", "OscB", "OscC", "OscD" })
        for (auto* base : { "m_bOscOnOff", "m_iNumOscs", "m_iOscOct", "m_uVCAEnv", "m_uOscRouting1", "m_uOscRouting2", "m_fSpread", "m_fOscDetune",
                            "m_fOscGain", "m_fOscPan", "m_fOscWTPos", "m_fOscMorph", "m_fOscCents", "m_fOscPhase", "m_bOscInverterOnOff",
                            "m_bExciterOnOff", "m_bOscRetrigOnOff", "m_uWTFX", "m_fWTFXVal" })
            ids.insert (juce::String (base) + "_" + bank);
    ids.insert ("m_fPortamento");
    for (auto* id : { "m_fMasterVolumedB", "m_fMasterTune", "m_uPolyMode", "m_fVoiceGain", "m_fPitchMod", "m_bLegatoMode" })
        ids.insert (id);
    for (int n = 1; n <= 16; ++n)
        for (auto* base : { "m_uModMatSrce", "m_uModMatPolarity", "m_uModMatDest", "m_fModMatVal", "m_fModMatCurve" })
            ids.insert (juce::String (base) + juce::String (n));
    return ids;
}
} // namespace

TEST (QUOXPanelBindingCoverage, EveryPanelParameterIsBoundOnceWithItsName)
{
    QUOXShellRig rig;
    rig.openEditor();
    std::multimap<juce::String, juce::Component*> bound;
    QUOXPanelsTest::collectBoundIDs (*rig.editor, bound);
    // The tab host holds only the current page as a child: the others are walked on their own.
    for (int i = 0; i < QUOXQuillmothComponent::numTabs; ++i)
        if (auto* page = rig.frame().getPage (i); page != nullptr && ! rig.editor->isParentOf (page))
            QUOXPanelsTest::collectBoundIDs (*page, bound);
    // Bus panes are nested one level deeper and need the same treatment. The isParentOf test skips
    // the pane already reached through the page, whose controls would otherwise be counted twice.
    if (auto* fx = dynamic_cast<QUOXFXComponent*> (rig.frame().getPage (QUOXQuillmothComponent::tabFX)))
        for (int i = 0; i < fx->busTabs->getNumTabs(); ++i)
            if (auto* pane = fx->busTabs->getTabContentComponent (i); pane != nullptr && ! fx->isParentOf (pane))
                QUOXPanelsTest::collectBoundIDs (*pane, bound);

    const auto golden = panelParameterIDs();
    // 12 ids for each of 3 filters, 27 for sampler and noise, 19 for each of 4 oscillator banks,
    // the portamento, 6 master settings and 5 for each of 16 matrix slots: 226 in all. A parameter
    // added to the list has to be added here too.
    EXPECT_EQ (golden.size(), 36u + 27u + 76u + 1u + 6u + 80u);
    for (const auto& id : golden)
    {
        // Has to stop the test on failure, since the find below is dereferenced without a check.
        ASSERT_EQ (bound.count (id), 1u) << id;
        auto* parameter = rig.processor->parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        auto* control = bound.find (id)->second;
        // Oscillator controls may be named without their bank, so both sides are cut at the
        // suffix: m_fOscGain_OscA is compared as m_fOscGain. An id without "_Osc" is compared
        // whole.
        EXPECT_EQ (control->getName().upToFirstOccurrenceOf ("_Osc", false, false),
                   id.upToFirstOccurrenceOf ("_Osc", false, false));
        EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (control)->getTooltip(), parameter->getName (1024)) << id;
    }
    // Listed ids have passed the count of one by now, so whatever lands in twice lies outside the
    // list.
    std::set<juce::String> all, twice;
    for (auto& [id, c] : bound)
    {
        all.insert (id);
        if (bound.count (id) > 1)
            twice.insert (id);
    }
    std::cout << "[ bound    ] controls bound to a parameter someone else also binds:";
    for (auto& id : twice)
        std::cout << " " << id;
    std::cout << std::endl;
    // What the rest of the editor (effect pages, side panel) adds is reported, not counted.
    int reachable = 0;
    // Counts host parameters and not controls, so a parameter with two controls adds one.
    for (auto* parameter : rig.processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withID != nullptr && all.count (withID->paramID) > 0)
            ++reachable;
    std::cout << "[ bound    ] " << reachable << " of " << rig.processor->getParameters().size() << " host parameters have a control" << std::endl;
}

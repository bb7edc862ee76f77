#include "QUOXPanelsTestSupport.h"

#include "gui/effects/QUOXFXPane.h"
#include "gui/panels/QUOXFXComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// The parameter ids the editor's pages give a control, one a line, as their descriptions list
// them (the oscillator panels' ids with their bank suffixes).
std::set<juce::String> expectedBoundIDs()
{
    const auto file = juce::File (QUOX_TEST_DATA_DIR).getChildFile ("editor_bound_parameter_ids.txt");
    std::set<juce::String> ids;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.trim().isNotEmpty() && ! line.startsWith ("#"))
            ids.insert (line.trim());
    return ids;
}

// Builds every page and every lazily made child: each tab and each bus page of the FX tab is
// made current and painted once, as a user clicking through them would.
void buildEveryPage (QUOXShellRig& rig)
{
    auto& frame = rig.frame();
    rig.editor->setSize (1420, 820);
    for (int tab = 0; tab < QUOXQuillmothComponent::numTabs; ++tab)
    {
        frame.tabbedComponent->setCurrentTabIndex (tab, true);
        if (tab == QUOXQuillmothComponent::tabFX)
            if (auto* fx = dynamic_cast<QUOXFXComponent*> (frame.getPage (tab)))
                for (int bus = 0; bus < fx->busTabs->getNumTabs(); ++bus)
                {
                    fx->busTabs->setCurrentTabIndex (bus, true);
                    if (auto* pane = dynamic_cast<QUOXFXPane*> (fx->busTabs->getTabContentComponent (bus)))
                        if (auto* content = pane->effectViewport->getViewedComponent())
                            (void) content->createComponentSnapshot (content->getLocalBounds().withHeight (100));
                }
        (void) rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
    }
    frame.tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabFilter, true);
}

// Every component below root, with the pages that tab hosts hold off screen (only the current
// page of a tab host is its child).
void collectRoots (juce::Component& root, std::vector<juce::Component*>& roots)
{
    if (std::find (roots.begin(), roots.end(), &root) != roots.end())
        return;
    roots.push_back (&root);
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&root))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i))
                collectRoots (*page, roots);
    for (auto* child : root.getChildren())
        collectRoots (*child, roots);
}

// Every bound control of the editor, the pages the tab hosts hold off screen included.
std::multimap<juce::String, juce::Component*> walkEditor (QUOXShellRig& rig)
{
    std::vector<juce::Component*> roots;
    collectRoots (*rig.editor, roots);
    std::multimap<juce::String, juce::Component*> bound;
    for (auto* component : roots)
        if (const auto id = QUOXPanelsTest::boundIDOf (*component); id.isNotEmpty())
            bound.emplace (id, component);
    return bound;
}
} // namespace

TEST (QUOXEditorBindingWalk, EveryParameterTheEditorShowsIsBoundOnceByIdWithItsName)
{
    QUOXShellRig rig;
    rig.openEditor();
    buildEveryPage (rig);
    const auto bound = walkEditor (rig);
    const auto expected = expectedBoundIDs();
    if (std::getenv ("QUOX_DUMP_BINDINGS") != nullptr)
    {
        for (const auto& [id, c] : bound)
            std::cout << "BOUND " << id << std::endl;
        for (auto* p : rig.processor->getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withID != nullptr && bound.count (withID->paramID) == 0)
                std::cout << "UNBOUND " << withID->paramID << std::endl;
    }
    ASSERT_EQ (expected.size(), 754u);

    std::set<juce::String> seen, twice;
    for (const auto& [id, control] : bound)
    {
        seen.insert (id);
        if (bound.count (id) > 1)
            twice.insert (id);
    }
    for (const auto& id : twice)
        ADD_FAILURE() << id << " is bound by " << bound.count (id) << " controls";
    for (const auto& id : expected)
        if (seen.count (id) == 0)
            ADD_FAILURE() << id << " has no control";
    for (const auto& id : seen)
        if (expected.count (id) == 0)
            ADD_FAILURE() << id << " has a control the pages do not describe";

    for (const auto& [id, control] : bound)
    {
        auto* parameter = rig.processor->parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Panels written once for several banks or modulators (oscillators, LFOs, MSEGs, step
        // sequencers) name their controls without the suffix, which binding appends.
        const auto name = control->getName();
        EXPECT_TRUE (name == id || (name.startsWith ("m_") && id.startsWith (name + "_"))) << name << " bound to " << id;
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (control);
        ASSERT_NE (tip, nullptr) << id;
        EXPECT_EQ (tip->getTooltip(), parameter->getName (1024)) << id;
    }
}

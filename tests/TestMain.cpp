#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "QUOXKeepModulesLoaded.h"

namespace
{
// After every test, for the leak checker (see keepLoadedModules).
struct KeepModulesLoaded : ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { keepLoadedModules(); }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new KeepModulesLoaded());
    // Parameters, timers and value trees expect the framework to be initialised.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

// Every processor made by the tests reads and writes its settings below HOME; the whole test
// program runs with a temporary HOME so that nothing reaches the user's real data folder, even in
// tests that switch the data folder override off again.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
std::string makeTemporaryHome()
{
    char pattern[] = "/tmp/quillmoth2-test-home-XXXXXX";
    const char* made = ::mkdtemp (pattern);
    const std::string home = made != nullptr ? made : "/tmp/quillmoth2-test-home";
    ::setenv ("HOME", home.c_str(), 1);
    return home;
}

class TemporaryHome : public ::testing::Environment
{
public:
    void TearDown() override { juce::File (juce::String (home)).deleteRecursively(); }

private:
    const std::string home = makeTemporaryHome();
};

// Registered while the program starts, before any test (or processor) runs.
[[maybe_unused]] ::testing::Environment* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome());
} // namespace

// tolvek_host: loads the built Tolvek.vst3 the way a DAW does and checks it
// through the host interface only. GoogleTest drives it, so ctest sees every
// check by name; --gtest_filter picks single checks.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>

namespace
{
// The message manager must exist before any plug-in is loaded and outlive
// every instance; the tests themselves release their instances.
class JuceEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        if (const char* home = std::getenv ("HOME"); home != nullptr)
            juce::File (home).createDirectory();

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main (int argc, char** argv)
{
    // Counts as a standalone app, so JUCE installs its own X error handlers:
    // with an editor open Xlib's default one would end the process at the
    // first harmless X error.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}

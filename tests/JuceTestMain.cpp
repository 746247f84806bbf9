#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

// Plug-in and editor tests need the framework initialised on the thread that
// runs them: it then is the message thread.
namespace
{
class JuceEnvironment : public testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
}

int main (int argc, char** argv)
{
    // Counts as a standalone app, so JUCE installs its own X error handlers:
    // under a display (menus, alert windows) Xlib's default one would end the
    // process at the first harmless X error.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new JuceEnvironment);
    return RUN_ALL_TESTS();
}

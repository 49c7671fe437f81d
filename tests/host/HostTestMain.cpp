#include "HostTestHelpers.h"

#include <X11/Xlib.h>

namespace
{
// The framework is brought up once per test executable, on the main thread,
// which becomes the message thread for the host and the plug-in alike.
class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override       { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override    { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

int ignoreXError (Display*, XErrorEvent*)   { return 0; }
}

void HostTest::installQuietXErrorHandler()
{
    // The plug-in's own copy of the framework installs its handler process-wide;
    // once the module is unloaded that handler points nowhere, so put ours back.
    XSetErrorHandler (ignoreXError);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    HostTest::installQuietXErrorHandler();
    return RUN_ALL_TESTS();
}

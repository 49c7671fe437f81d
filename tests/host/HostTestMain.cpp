#include "DirectHosting.h"
#include "HostTestHelpers.h"
#include "../JuceTestEnvironment.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)   { return 0; }
}

void HostTest::installQuietXErrorHandler()
{
    // The plug-in's own copy of the framework installs its handler process-wide;
    // once the module is unloaded that handler points nowhere, so put ours back.
    XSetErrorHandler (ignoreXError);
}

void DirectHosting::afterModuleClosed()
{
    HostTest::installQuietXErrorHandler();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment());
    HostTest::installQuietXErrorHandler();
    return RUN_ALL_TESTS();
}

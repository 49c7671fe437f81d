// The main of the small executable that hosts the bundle by hand in the sanitizer
// tree, without the framework's host or a display.
#include "HostedModule.h"

#include <gtest/gtest.h>

void DirectHosting::afterModuleClosed() {}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

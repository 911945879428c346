#pragma once

#include "core/ProcessLauncher.h"
#include "tests/support/TestHome.h"

#include <QTest>

// The application object of a test: one per process, as in the program.
inline ProcessLauncher* testLauncher()
{
    return static_cast<ProcessLauncher*>(QCoreApplication::instance());
}

// The private home of the test executable, for fixtures that write into it (RegistryFixture).
inline TestHome*& testHomeInstance()
{
    static TestHome* home = nullptr;
    return home;
}

inline const TestHome& testHome()
{
    return *testHomeInstance();
}

// main() for a test executable that needs the application object: a private home first (so
// that the object's folders and log lie in it), then the ProcessLauncher, then the tests. The
// test object can reach the home through TestHome's environment (HOME, XDG_DATA_HOME,
// ZARMOT_REGISTRY_DIR) or testHome(), and the application object through testLauncher().
#define ZARMOT_LAUNCHER_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char** argv)                                                              \
    {                                                                                            \
        TestHome home;                                                                           \
        testHomeInstance() = &home;                                                              \
        ProcessLauncher launcher(argc, argv);                                                    \
        TestObject test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                  \
    }

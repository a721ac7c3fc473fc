#pragma once

#include <QtTest>

// The test files of one folder share one executable. Each file registers its
// run under its own name ("tst_checkout"); the executable's main() runs the
// file named by its first argument, with the arguments after it (Qt Test's
// own: -v2, a test function's name, ...):
//
//   sales_tests tst_checkout -v2 checkoutRefusals
//
// A test that starts the executable again (a second till, the work on an X
// display) simply passes its own arguments: the name of the file being run is
// handed down to the process it starts.
namespace TestRunner
{

using Entry = int (*)(int argc, char *argv[]);

// Registers `entry` under the base name of the source file `file`.
bool Register(const char *file, Entry entry);

// main() of every test executable.
int Run(int argc, char *argv[]);

} // namespace TestRunner

// Registers `function` (int function(int argc, char *argv[])) as this file's run.
#define MEMBERPOS_TEST_ENTRY(function)                                                             \
    namespace                                                                                      \
    {                                                                                              \
    const bool registeredTestEntry = TestRunner::Register(__FILE__, function);                     \
    }

// Qt Test's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN, as runs of
// a shared executable.
#define MEMBERPOS_TEST_WRAPPER(TestObject, ...)                                                    \
    namespace                                                                                      \
    {                                                                                              \
    int runTestObject(int argc, char *argv[])                                                      \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    }                                                                                              \
    MEMBERPOS_TEST_ENTRY(runTestObject)

#define MEMBERPOS_TEST_MAIN(TestObject) MEMBERPOS_TEST_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define MEMBERPOS_TEST_GUILESS_MAIN(TestObject)                                                    \
    MEMBERPOS_TEST_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define MEMBERPOS_TEST_APPLESS_MAIN(TestObject) MEMBERPOS_TEST_WRAPPER(TestObject)

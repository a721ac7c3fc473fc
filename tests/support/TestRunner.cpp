#include "support/TestRunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// The variable that hands the file being run down to the processes it starts.
const char *const RunningTest = "MEMBERPOS_RUNNING_TEST";

std::map<std::string, TestRunner::Entry> &Entries()
{
    static std::map<std::string, TestRunner::Entry> entries;
    return entries;
}

std::string BaseName(const char *file)
{
    std::string name(file);
    const std::string::size_type slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

int RunEntry(const std::string &name, int argc, char *argv[])
{
    setenv(RunningTest, name.c_str(), 1);
    return Entries().at(name)(argc, argv);
}

} // namespace

bool TestRunner::Register(const char *file, Entry entry)
{
    const bool added = Entries().emplace(BaseName(file), entry).second;
    if (!added) {
        std::fprintf(stderr, "two test files named %s in one executable\n", BaseName(file).c_str());
        std::abort();
    }
    return added;
}

int TestRunner::Run(int argc, char *argv[])
{
    if (argc >= 2 && Entries().count(argv[1])) {
        // Drop the file's name: the test sees the arguments after it.
        std::vector<char *> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        rest.push_back(nullptr);
        int count = argc - 1;
        return RunEntry(argv[1], count, rest.data());
    }
    // A process started by a test: the same file, with its own arguments.
    if (const char *running = std::getenv(RunningTest); running && Entries().count(running))
        return RunEntry(running, argc, argv);
    std::fprintf(stderr, "Usage: %s TEST [Qt Test arguments]\nTESTS:", argv[0]);
    for (const auto &entry : Entries())
        std::fprintf(stderr, " %s", entry.first.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

int main(int argc, char *argv[])
{
    return TestRunner::Run(argc, argv);
}

// The program starts without the WebKit engine's libraries: they cost every
// start about a tenth of a second, so only a run that asks for the engine loads them.
// ICU and libxml2 (a few milliseconds of every start) load when text is first compared
// folding case or a document is first checked.
#include <cstdlib>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;

TEST(ProgramLibrariesTest, LibrariesOnlySomeRunsNeedAreNotLoadedAtStart) {
    // The dynamic loader lists what it loads for the program and exits before running it.
    ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
    const ProgramRun run = runProgram({}, "");
    ::unsetenv("LD_TRACE_LOADED_OBJECTS");
    ASSERT_NE(run.out.find("libc.so"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.out.find("libwebkitgtk"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libgtk"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libicuuc"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libxml2"), std::string::npos) << run.out;
}

}  // namespace

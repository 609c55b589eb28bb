// The program starts without the WebKit engine's libraries: they cost every
// start about a tenth of a second, so only a run that asks for the engine loads them.
// ICU and libxml2 (a few milliseconds of every start) load when text is first compared
// folding case or a document is first checked. The libraries the program links in
// are not loaded at all.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
#ifdef PANDORI_STATIC_LIBRARIES
    // Built in, so there is nothing of them to load.
    for (const char* library : {"libstdc++", "libsqlite3", "libpng", "libjpeg", "libpugixml"})
        EXPECT_EQ(run.out.find(library), std::string::npos) << library << "\n" << run.out;
#endif
}

#ifdef PANDORI_STATIC_LIBRARIES
// What is linked in is not exported: libraries loaded later (the WebKit engine and those
// under it) keep binding to their own C++ runtime, SQLite, libpng and libjpeg.
TEST(ProgramLibrariesTest, LinkedInLibrariesAreNotExported) {
    const std::string command = std::string("readelf --dyn-syms --wide ") + PANDORI_PROGRAM;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string symbols;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) symbols.append(buffer, got);
    // The program's own code is exported to the engine module.
    ASSERT_NE(symbols.find("_ZN8platform"), std::string::npos) << symbols.substr(0, 2000);
    for (const char* symbol : {" sqlite3_open_v2", " png_create_read_struct", " jpeg_start_decompress", " _Znwm",
                               " _ZNSt6thread"})
        EXPECT_EQ(symbols.find(symbol), std::string::npos) << symbol;
}
#endif

}  // namespace

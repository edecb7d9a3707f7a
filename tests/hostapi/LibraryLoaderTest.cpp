/*
 * Looks up functions in small fixture libraries by their Windows names and calls them, so an
 * address is proved to work and not just to be non-null. The name qvFixtureBeside.dll stands for
 * libqvFixtureBeside.so, sought beside the executable and in the absolute folders of
 * LD_LIBRARY_PATH. LoaderPath sets that variable for one scope. A failed lookup has to come back
 * as null.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "hostapi/keloLib.h"

// C linkage keeps the name unmangled and default visibility survives a build that hides symbols; a
// dynamic lookup also needs the executable linked with its symbols exported.
extern "C" __attribute__((visibility("default"))) int QvTestHostExport() {
    return 5;
}

namespace {

namespace fs = std::filesystem;
using AnswerFn = int (*)();

// Sets LD_LIBRARY_PATH for one test and restores it.
class LoaderPath {
public:
    explicit LoaderPath(const std::string &value) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char *old = std::getenv("LD_LIBRARY_PATH"))
            m_old = old, m_had = true;
        // With glibc, dlopen keeps the value from program start, so a change made here counts only
        // if the lookup reads the variable itself.
        setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    }
    ~LoaderPath() {
        if (m_had)
            setenv("LD_LIBRARY_PATH", m_old.c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
    }

private:
    std::string m_old;
    // Tells a variable that was unset from one set to an empty text, so the destructor can remove
    // it again.
    bool m_had = false;
};

const std::string kFixtures = QV_FIXTURE_DIR;

int callAnswer(void *address) {
    // Nothing checks the signature; the call is valid only for exports that take no argument and
    // return int.
    return reinterpret_cast<AnswerFn>(address)();
}

TEST(LibraryLoader, FindsTheLibraryBesideTheExecutableUnderItsWindowsName) {
    void *address = GetLibProcAddress("qvFixtureBeside.dll", "FixtureAnswer");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(callAnswer(address), 42);
    EXPECT_EQ(GetLibProcAddress("QVFIXTUREBESIDE.DLL", "FixtureAnswer"), nullptr)
        << "file names are case-sensitive here";
    EXPECT_EQ(GetLibProcAddress("libqvFixtureBeside.so", "FixtureAnswer"), address);
}

TEST(LibraryLoader, MissingLibrariesSymbolsAndDependenciesGiveNone) {
    LoaderPath path(kFixtures);
    struct Case {
        const char *dll;
        const char *symbol;
        bool found;
    } cases[] = {
        {"qvFixturePresent.dll", "FixtureAnswer", true},
        {"qvFixturePresent.dll", "NoSuchExport", false},
        {"qvFixturePresent.dll", "", false},
        {"qvNoSuchLibrary.dll", "FixtureAnswer", false},
        {"qvFixtureNeedsDependency.dll", "FixtureAnswer", false},
        {"qvFixtureUnresolved.dll", "FixtureAnswer", false},
        {"", "FixtureAnswer", false},
        {"fixtures/qvFixturePresent.dll", "FixtureAnswer", false},
    };
    // A library that lacks a dependency or has an unresolved symbol counts as not found, and so
    // does a relative name with a folder in it, though an absolute path works.
    for (const Case &c : cases)
        EXPECT_EQ(GetLibProcAddress(c.dll, c.symbol) != nullptr, c.found)
            << c.dll << " " << c.symbol;
    const std::string absolute = kFixtures + "/libqvFixturePresent.so";
    ASSERT_NE(GetLibProcAddress(absolute, "FixtureAnswer"), nullptr);
    EXPECT_EQ(callAnswer(GetLibProcAddress(absolute, "FixtureAnswer")), 42);
}

TEST(LibraryLoader, NeverLooksInTheCurrentDirectory) {
    const fs::path dir = fs::temp_directory_path() / ("qvloader-cwd-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The copy is a loadable library, so null below means that the directory was not searched.
    fs::copy_file(kFixtures + "/libqvFixturePresent.so", dir / "libqvFixtureCwd.so",
                  fs::copy_options::overwrite_existing);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    {
        // The empty entry after the last colon matters as well: the dynamic linker reads it as the
        // current directory.
        LoaderPath path(".:relative/dir:");
        EXPECT_EQ(GetLibProcAddress("qvFixtureCwd.dll", "FixtureAnswer"), nullptr);
        EXPECT_EQ(GetLibProcAddress("./libqvFixtureCwd.so", "FixtureAnswer"), nullptr);
    }
    // The process leaves the directory before it is removed, so later tests have a valid one.
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(LibraryLoader, ALibraryThatAppearsLaterIsFound) {
    const fs::path dir = fs::temp_directory_path() / ("qvloader-late-" + std::to_string(getpid()));
    fs::create_directories(dir);
    LoaderPath path(dir.string());
    // This miss must not be remembered, or the lookup after the copy would fail too.
    EXPECT_EQ(GetLibProcAddress("qvFixtureLate.dll", "FixtureAnswer"), nullptr);
    fs::copy_file(kFixtures + "/libqvFixturePresent.so", dir / "libqvFixtureLate.so");
    void *address = GetLibProcAddress("qvFixtureLate.dll", "FixtureAnswer");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(callAnswer(address), 42);
    fs::remove_all(dir);
}

TEST(LibraryLoader, HostExportsComeFromTheExecutable) {
    void *address = GetHostProcAddress("QvTestHostExport");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(callAnswer(address), 5);
    EXPECT_EQ(GetHostProcAddress("FindActionCallBackMissing"), nullptr);
    EXPECT_EQ(GetHostProcAddress(""), nullptr);
}

}  // namespace

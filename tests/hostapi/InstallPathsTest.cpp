/*
 * Checks how the library, data and translation folders follow from the executable's folder, and
 * where a program's ini file goes, on a small directory tree built for each test. A bin folder
 * counts as installed when lib/qvworkprogress beside it is a folder; otherwise everything stays
 * with the executable. The ini file stays there too unless the program is installed or the place
 * cannot be written. One test asks about the running test program itself and needs the catalogue
 * file next to it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hostapi/core/InstallPaths.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// A prefix laid out as the package installs it, and a build folder beside it.
class InstallPathsTest : public ::testing::Test {
protected:
    InstallPathsTest() {
        fs::create_directories(m_folder.path() / "usr/bin");
        fs::create_directories(m_folder.path() / "usr/lib/qvworkprogress");
        fs::create_directories(m_folder.path() / "build/bin");
        // A bin folder whose "library folder" is a file is no installation.
        fs::create_directories(m_folder.path() / "fake/bin");
        fs::create_directories(m_folder.path() / "fake/lib");
        // Creating and dropping the stream at once leaves an empty file under that name.
        std::ofstream(m_folder.path() / "fake/lib/qvworkprogress");
    }

    // A trailing slash survives the join, so "usr/bin/" reaches the lookup in that form.
    std::string at(const std::string &relative) const { return (m_folder.path() / relative); }

    TestFolder m_folder{"install-paths"};
};

TEST_F(InstallPathsTest, FindsEachKindBesideTheBuildExecutableOrAtItsInstalledPlace) {
    // The fixture creates no usr/share, so those rows show that the data path follows from the
    // library folder alone and need not exist.
    struct Case {
        const char *executableFolder;
        InstallKind kind;
        const char *expected;
    } cases[] = {
        {"build/bin", InstallKind::Library, "build/bin"},
        {"build/bin", InstallKind::Data, "build/bin"},
        {"build/bin", InstallKind::Translations, "build/bin/translations"},
        {"usr/bin", InstallKind::Library, "usr/lib/qvworkprogress"},
        {"usr/bin", InstallKind::Data, "usr/share/qvworkprogress"},
        {"usr/bin", InstallKind::Translations, "usr/share/qvworkprogress/translations"},
        {"usr/bin/", InstallKind::Data, "usr/share/qvworkprogress"},
        {"usr/lib/qvworkprogress", InstallKind::Data, "usr/lib/qvworkprogress"},
        {"fake/bin", InstallKind::Library, "fake/bin"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InstallFolderFor(c.kind, at(c.executableFolder)), at(c.expected))
            << c.executableFolder << " kind " << static_cast<int>(c.kind);
    }
}

TEST_F(InstallPathsTest, ThisProcessRunsFromTheBuildFolder) {
    const std::string own = ExecutableFolder();
    // The comparisons below mean something only if this really is the folder of the test program,
    // so the test stops here otherwise.
    ASSERT_TRUE(fs::exists(fs::path(own) / "test_hostapi_core"));
    EXPECT_EQ(InstallFolder(InstallKind::Library), own);
    EXPECT_EQ(InstallFile(InstallKind::Data, kCatalogueFileName), own + "/catalogue.xml");
    EXPECT_TRUE(fs::exists(InstallFile(InstallKind::Data, kCatalogueFileName)));
}

TEST_F(InstallPathsTest, KeepsTheIniFileBesideTheExecutableOnlyWhereItCanBeWritten) {
    std::ofstream(at("usr/bin/qvlist.ini")) << "[LastSelect]\n";
    // The folder does not exist at this point; a missing configuration folder is no reason to fall
    // back to the executable's.
    const std::string config = at("config");
    struct Case {
        const char *executable;
        const char *expected;  // relative to the test folder
    } cases[] = {
        {"build/bin/qvhost", "build/bin/qvhost.ini"},
        {"build/bin/qvhost.exe", "build/bin/qvhost.ini"},
        {"build/bin/host.v2.bin", "build/bin/host.v2.ini"},
        // An installed program adds no file to its bin folder; one already there is used.
        {"usr/bin/qvhost", "config/qvhost/qvhost.ini"},
        {"usr/bin/qvlist", "usr/bin/qvlist.ini"},
        {"missing/bin/qvhost", "config/qvhost/qvhost.ini"},
    };
    // Only the last extension is replaced: host.v2.bin gives host.v2.ini, and a name without one
    // gets .ini added.
    for (const Case &c : cases)
        EXPECT_EQ(ProgramIniFileFor(at(c.executable), config), at(c.expected)) << c.executable;
    EXPECT_EQ(ProgramIniFileFor(at("missing/bin/qvhost"), ""), at("missing/bin/qvhost.ini"))
        << "without a configuration folder the file stays where the executable is";
}

TEST_F(InstallPathsTest, MovesTheIniFileOfAReadOnlyFolderToTheConfigurationFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    const std::string config = at("config");
    fs::create_directories(at("readonly/bin"));
    std::ofstream(at("readonly/bin/qvlist.ini")) << "[LastSelect]\n";
    fs::permissions(at("readonly/bin/qvlist.ini"), fs::perms::owner_read);
    // The ini file had to be made first, as a folder without write permission takes no new file.
    // The execute bit stays, since without it nothing inside could be reached.
    fs::permissions(at("readonly/bin"), fs::perms::owner_read | fs::perms::owner_exec);
    // No lib folder stands beside this bin, so permissions decide: qvhost has no file and cannot
    // add one, qvlist has one it can only read.
    EXPECT_EQ(ProgramIniFileFor(at("readonly/bin/qvhost"), config), at("config/qvhost/qvhost.ini"));
    EXPECT_EQ(ProgramIniFileFor(at("readonly/bin/qvlist"), config), at("config/qvlist/qvlist.ini"));
    // Write permission comes back so that the folder's content can be deleted again.
    fs::permissions(at("readonly/bin"), fs::perms::owner_all);
}

}  // namespace

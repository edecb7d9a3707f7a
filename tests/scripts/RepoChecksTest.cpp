/*
 * Runs the repository's check scripts as child processes and judges them by exit status, where 0
 * means accepted. The parameterized tests build a small input in a temporary folder, run one
 * script on it and compare the verdict with the one the case expects. The two tree tests run the
 * same scripts without arguments and expect the repository itself to pass. The captured output
 * serves only to explain a failure.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// status is the exit code, or -1 when the process crashed; output holds stdout and stderr
// together.
struct RunResult {
    int status;
    std::string output;
};

RunResult run(const QString &program, const QStringList &args, const QString &folder = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    // -1 turns off Qt's default limit of 30 seconds, so a slow script is waited for to its end.
    process.waitForFinished(-1);
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, process.readAll().toStdString()};
}

RunResult runCheck(const char *script, const QStringList &args) {
    return run(QStringLiteral(QV_SOURCE_DIR "/scripts/") + QString::fromLatin1(script), args);
}

// Writes `text` to `relative` under `folder`, making the folders on the way.
void writeFile(const QTemporaryDir &folder, const std::string &relative, const std::string &text) {
    const std::filesystem::path path = folder.path().toStdString() + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a script reads it.
    std::ofstream(path) << text;
}

struct LayerCase {
    const char *file;
    const char *header;
    bool allowed;
};

class LayerGate : public ::testing::TestWithParam<LayerCase> {};

// A tree of one source that includes one header, indexed by git as the gate expects.
TEST_P(LayerGate, JudgesOneInclude) {
    const LayerCase &c = GetParam();
    QTemporaryDir tree;
    // Only the including file is written; the header need not exist, because the verdict rests on
    // the two paths.
    writeFile(tree, c.file, std::string("#include \"") + c.header + "\"\n");
    ASSERT_EQ(run("git", {"init", "-q"}, tree.path()).status, 0);
    // Staged but not committed: being in the index is enough for the gate to see the file.
    ASSERT_EQ(run("git", {"add", "-A"}, tree.path()).status, 0);
    const RunResult result = runCheck("check-layers", {tree.path()});
    EXPECT_EQ(result.status == 0, c.allowed) << c.file << " -> " << c.header << "\n"
                                             << result.output;
}

// Some headers appear with both verdicts: FilterConditions.h is refused to platform/widgets and
// allowed to dialogs, so a gate that accepts or refuses everything fails.
INSTANTIATE_TEST_SUITE_P(
    Includes, LayerGate,
    ::testing::Values(
        // The business service lies below the demo host, which uses it.
        LayerCase{"host/service/SqlReply.cpp", "host/app/HostOptions.h", false},
        LayerCase{"host/app/HostSession.cpp", "host/service/SqlReply.h", true},
        // A core counts as its folder for those who include it...
        LayerCase{"platform/widgets/CellText.cpp", "listframe/core/FilterConditions.h", false},
        LayerCase{"dialogs/SelectForm.cpp", "listframe/core/FilterConditions.h", true},
        // ...and stays free of widgets, its own folder's included.
        LayerCase{"listframe/core/ColumnSpec.cpp", "listframe/ListFrame.h", false},
        LayerCase{"listframe/core/ColumnSpec.cpp", "hostapi/core/RowsetXml.h", true},
        // Folders of one level stand side by side.
        LayerCase{"host/list/AccountSetList.cpp", "host/app/HostOptions.h", false},
        LayerCase{"platform/chart/TChart.cpp", "platform/widgets/DBGridEh.h", false},
        // Tests may use everything; nothing uses them; every source lies in a layer.
        LayerCase{"tests/host/app/HostTest.cpp", "host/app/HostOptions.h", true},
        LayerCase{"module/Exports.cpp", "tests/support/HostBlock.h", false},
        LayerCase{"tools/Extra.cpp", "platform/data/Variant.h", false}));

TEST(LayerGateTree, FailsWithoutSourcesAndPassesOnTheRepository) {
    QTemporaryDir empty;  // no git: no file list
    // A missing file list must count as a failure, or a gate that looked at nothing would pass.
    EXPECT_NE(runCheck("check-layers", {empty.path()}).status, 0);
    const RunResult real = runCheck("check-layers", {});
    EXPECT_EQ(real.status, 0) << real.output;
}

// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ScriptCase {
    const char *name;
    const char *text;
    bool allowed;
};

class ScriptGate : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptGate, JudgesOneScript) {
    const ScriptCase &c = GetParam();
    QTemporaryDir folder;
    writeFile(folder, "script", c.text);
    const RunResult result = runCheck("check-scripts", {folder.filePath("script")});
    EXPECT_EQ(result.status == 0, c.allowed) << c.text << "\n" << result.output;
}

// A list with && or || is refused even inside a function or subshell, and a closing || true does
// not excuse it. A single command with || true passes, as do conditions, [[ ]] and (( )), and
// operators inside quotes, comments or heredocs.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptGate,
    ::testing::Values(
        ScriptCase{"AndList", "cmake --build b && scripts/check-hardening b\n", false},
        ScriptCase{"OrList", "[ -d b ] || exit 2\n", false},
        ScriptCase{"InSubshellAndFunction", "f() {\n    (cd b && make)\n}\n", false},
        ScriptCase{"TrueAfterAList", "[ -n \"$p\" ] && kill \"$p\" || true\n", false},
        ScriptCase{"Conditions",
                   "if [ a ] && [ b ]; then\n    :\nfi\nwhile [ a ] ||\n    [ b ]; do :; done\n",
                   true},
        ScriptCase{"Nested", "x=$(grep y z || true)\n[[ a && b ]]\n(( a || b ))\n", true},
        ScriptCase{"IgnoredOnPurpose", "kill \"$p\" 2>/dev/null || true\n", true},
        ScriptCase{
            "QuotedCommentedHeredoc",
            "echo 'a && b' \"c || d\"  # e && f\ncat <<EOF\ng && h\nEOF\ntrap 'a || b' EXIT\n",
            true}),
    [](const ::testing::TestParamInfo<ScriptCase> &info) { return std::string(info.param.name); });

TEST(ScriptGateTree, PassesOnTheRepository) {
    const RunResult real = runCheck("check-scripts", {});
    EXPECT_EQ(real.status, 0) << real.output;
}

}  // namespace

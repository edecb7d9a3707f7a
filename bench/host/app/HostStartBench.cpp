// The main job end to end: qvhost started on a demo database of N account sets, timed until it
// has applied its first load and saved its screenshot, with the peak resident memory of the
// process. Prints one line per size and the growth from 100k to 1M account sets, which must stay
// linear.
//
//   bench_host_start [--sizes 300,10000,100000,1000000] [--runs 3] [--exceptions 100]
//                    [--data FOLDER] [--host PATH]
//
// The databases are generated once per size, exception share, business date and schema, and
// kept in FOLDER (default: bench-data in the build folder).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/service/DemoData.h"
#include "host/service/ServiceSchema.h"
#include "hostapi/core/Trunc.h"
#include "hostapi/qvLib.h"
#include "platform/data/OleDate.h"

// Takes the options through parse, works out the host's business day once, and for each size gets
// a database from cachedDatabase and passes it to runHost as many times as asked. runHost starts
// the host as a child process, follows its standard output through a pipe and collects its exit
// status and memory use into a Run. main condenses the runs of a size into a Row, prints the table
// after the last size and then checks the limits. The exit code is 0 on success, 1 for a failed
// run or an exceeded limit, and 2 for bad usage.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The defaults of data and host depend on the program's own folder, so parse fills them in.
struct Options {
    std::vector<int> sizes = {300, 10'000, 100'000, 1'000'000};
    int runs = 3;
    int exceptionPercent = 100;
    QString data;
    QString host;
};

// When ok is false, error holds the reason and the figures may be unset or partial.
struct Run {
    bool ok = false;
    double firstLoad = 0;  // seconds from start to the saved screenshot
    double total = 0;      // seconds from start to exit
    double peakMb = 0;     // peak resident set of the host process
    std::string error;
};

// Does not return, so parse can call it in the middle of a branch without handling what follows.
[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr,
                 "bench_host_start: %s\n"
                 "usage: bench_host_start [--sizes N,N,...] [--runs R] [--exceptions PERCENT]\n"
                 "                        [--data FOLDER] [--host PATH]\n",
                 why);
    std::exit(2);
}

Options parse(const QStringList &args) {
    Options o;
    const QString bin = QCoreApplication::applicationDirPath();
    o.data = QDir(bin).filePath(QStringLiteral("../bench-data"));
    o.host = QDir(bin).filePath(QStringLiteral("qvhost"));
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Each option takes a value, so a name in last place is an error, whatever the name.
        if (i + 1 >= args.size())
            usage("missing value");
        const QString &name = args[i];
        const QString value = args[++i];
        // The branches share this flag: a number that does not parse or is out of range clears it,
        // while the two path options leave it true.
        bool ok = true;
        if (name == QLatin1String("--sizes")) {
            // A given list replaces the default sizes instead of adding to them. An empty part, as
            // in "300,,10000", fails toInt and ends in usage.
            o.sizes.clear();
            for (const QString &part : value.split(u',')) {
                const int n = part.toInt(&ok);
                if (!ok || n < 0 || n > kDemoMaxAccountSets)
                    usage("bad size");
                o.sizes.push_back(n);
            }
        } else if (name == QLatin1String("--runs")) {
            o.runs = value.toInt(&ok);
            ok = ok && o.runs > 0;
        } else if (name == QLatin1String("--exceptions")) {
            o.exceptionPercent = value.toInt(&ok);
            ok = ok && o.exceptionPercent >= 0 && o.exceptionPercent <= 100;
        } else if (name == QLatin1String("--data")) {
            o.data = value;
        } else if (name == QLatin1String("--host")) {
            o.host = value;
        } else {
            usage("unknown option");
        }
        if (!ok)
            usage("bad value");
    }
    return o;
}

// The day the host will show: the database's local date plus the step of the host's INI file.
std::int32_t hostBusinessDay(const QString &host) {
    std::int32_t step = 0;
    ReadIniValue(QFileInfo(host).absolutePath().toStdString() + "/qvhost.ini", "SysInfo",
                 "AccountDateStep", step);
    // The whole part of an OLE date is the day and the fraction the time: 46013.75 with a step of
    // 1 gives day 46014.
    return Trunc(oleDateNow() + step);
}

// Databases made under another schema (another set of indexes) are not reused.
QString schemaTag() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The length is one more than the text, so the closing null byte is hashed too and marks where
    // a statement ends. Without it "ab", "c" and "a", "bc" would give the same tag.
    for (const std::string &statement : serviceSchemaStatements())
        hash.addData(
            QByteArrayView(statement.data(), static_cast<qsizetype>(statement.size() + 1)));
    return QString::fromLatin1(hash.result().toHex().left(8));
}

// Everything the content depends on is in the file name, for example demo-300-e100-46013-, then
// eight hex digits and .sqlite. A file of that name is therefore reused unopened, and a new
// business day gets a new file.
QString cachedDatabase(const Options &o, int accountSets, std::int32_t day) {
    QDir().mkpath(o.data);
    const QString path = QDir(o.data).filePath(QStringLiteral("demo-%1-e%2-%3-%4.sqlite")
                                                   .arg(accountSets)
                                                   .arg(o.exceptionPercent)
                                                   .arg(day)
                                                   .arg(schemaTag()));
    if (QFileInfo::exists(path))
        return path;
    std::printf("generating %d account sets ...", accountSets);
    // The line has no newline yet, so without the flush it could stay in the buffer until the
    // generation is over.
    std::fflush(stdout);
    const auto t0 = Clock::now();
    DemoDataOptions demo;
    demo.accountSets = accountSets;
    demo.businessDate = day;
    demo.exceptionPercent = o.exceptionPercent;
    // Built under another name and renamed only when complete, so an interrupted generation never
    // leaves a half-filled file that the next start would reuse. A leftover partial file is
    // removed first.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    createDemoDatabase(partial, demo);
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot rename " + partial.toStdString());
    std::printf(" %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    return path;
}

// Runs the host once, offscreen, in a home folder of its own.
Run runHost(const Options &o, const QString &database, const QTemporaryDir &home) {
    Run run;
    const QString shot = home.filePath(QStringLiteral("shot.png"));
    // The runs share the home folder, so the picture of the previous run is still there.
    QFile::remove(shot);
    const std::string host = o.host.toStdString(), db = database.toStdString(),
                      png = shot.toStdString();
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                    "HOME=" + home.path().toStdString(),
                                    "XDG_DATA_HOME=" + home.filePath("data").toStdString(),
                                    "XDG_CONFIG_HOME=" + home.filePath("config").toStdString()};
    // The variables set above are left out of the inherited ones, or the child would get two
    // entries of one name. The display variables are dropped altogether.
    for (char **e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
            !entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("HOME=") &&
            !entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(entry);
    }
    // These are pointers into the strings of env, so they are taken only once env is complete:
    // another emplace_back could move the strings.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char *argv[] = {host.c_str(), "--db", db.c_str(), "--screenshot", png.c_str(), nullptr};

    int out[2];
    // Close-on-exec keeps both pipe ends out of the host. The copy that dup2 makes as its standard
    // output does not carry the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Standard error goes to a file, so the host cannot block on a second pipe that nobody reads,
    // and the text is at hand if the run fails.
    const std::string errPath = home.filePath("stderr.txt").toStdString();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, host.c_str(), &actions, nullptr,
                                    const_cast<char *const *>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process held the write end, read would never report the end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = std::string("cannot start ") + host + ": " + std::strerror(spawned);
        return run;
    }
    // The host prints its line about the saved screenshot right after the first applied load.
    std::string output;
    char buffer[4096];
    bool saved = false;
    for (;;) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
        // Searches all the output so far, not just the last piece, because the text may be split
        // between two reads. Reading goes on afterwards until the host closes its output.
        if (!saved && output.find("截图已保存") != std::string::npos) {
            saved = true;
            run.firstLoad = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; getrusage for all children would report the largest
    // run so far. A wait cut short by a signal is repeated.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.total = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // The saved line alone is not enough: the host must also exit by itself with code 0.
    run.ok = saved && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        QFile err(QString::fromStdString(errPath));
        err.open(QIODevice::ReadOnly);
        // This is the raw wait status, so an exit code of 1 appears as 256.
        run.error = "host failed (status " + std::to_string(status) +
                    "): " + err.readAll().left(400).toStdString();
    }
    return run;
}

// Sorts its own copy, so the caller's values stay in run order for the table. Needs at least one
// value, which holds because parse insists on a positive run count. For 1, 2, 4 and 9 it gives 3,
// the mean of the middle two.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The format must take exactly one double; a cell longer than 31 characters is cut.
std::string joined(const std::vector<double> &values, const char *format) {
    std::string text;
    char cell[32];
    for (double v : values) {
        std::snprintf(cell, sizeof cell, format, v);
        if (!text.empty())
            text += ' ';
        text += cell;
    }
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(QCoreApplication::arguments());
    QTemporaryDir home;
    if (!home.isValid())
        usage("no temporary folder");
    const std::int32_t day = hostBusinessDay(o.host);

    struct Row {
        int accountSets;
        double firstLoad;
        double peakMb;
        std::vector<double> times, peaks;
    };
    std::vector<Row> rows;
    try {
        for (const int n : o.sizes) {
            const QString database = cachedDatabase(o, n, day);
            Row row{n, 0, 0, {}, {}};
            for (int r = 0; r < o.runs; ++r) {
                const Run run = runHost(o, database, home);
                // One failed run ends the whole benchmark, before any table is printed.
                if (!run.ok) {
                    std::fprintf(stderr, "bench_host_start: %d account sets: %s\n", n,
                                 run.error.c_str());
                    return 1;
                }
                row.times.push_back(run.firstLoad);
                row.peaks.push_back(run.peakMb);
            }
            // The median keeps one slow run from deciding the time, while for memory the worst run
            // counts.
            row.firstLoad = median(row.times);
            row.peakMb = *std::max_element(row.peaks.begin(), row.peaks.end());
            rows.push_back(row);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_host_start: %s\n", e.what());
        return 1;
    }

    std::printf("\nqvhost --screenshot, exceptions for %d%% of the account sets, %d run(s) each\n",
                o.exceptionPercent, o.runs);
    std::printf("%12s  %14s  %13s  %-28s  %s\n", "account sets", "first load s", "peak RSS MB",
                "first load s, each run", "peak RSS MB, each run");
    for (const Row &row : rows)
        std::printf("%12d  %14.2f  %13.0f  %-28s  %s\n", row.accountSets, row.firstLoad, row.peakMb,
                    joined(row.times, "%.2f").c_str(), joined(row.peaks, "%.0f").c_str());

    // Gives null for a size that was not measured, and the first row if a size was listed twice.
    const auto find = [&](int n) -> const Row * {
        for (const Row &row : rows)
            if (row.accountSets == n)
                return &row;
        return nullptr;
    };
    int result = 0;
    // Without both sizes there is nothing to compare, and the limits below are not checked.
    if (const Row *small = find(100'000), *large = find(1'000'000); small && large) {
        // Ten times the data takes ten times as long if growth is strictly linear; the limit of 12
        // leaves some room. With 0.5 s and 5.5 s the ratio is 11 and passes, with 6.5 s it is 13
        // and the exit code becomes 1.
        const double growth = large->firstLoad / small->firstLoad;
        std::printf("t(1M) / t(100k) = %.2f (linear: at most 12)%s\n", growth,
                    growth <= 12 ? "" : "  OVER");
        if (growth > 12)
            result = 1;
        // The memory limit applies only when every account set has exceptions; with a smaller
        // share it is neither printed nor checked.
        if (o.exceptionPercent == 100) {
            std::printf("peak at 1M = %.0f MB (at most 900)%s\n", large->peakMb,
                        large->peakMb <= 900 ? "" : "  OVER");
            if (large->peakMb > 900)
                result = 1;
        }
    }
    return result;
}

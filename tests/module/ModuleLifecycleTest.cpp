// The module as the host sees it: loaded with dlopen from beside the (test) host executable,
// its exports called by name, unloaded with dlclose.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <thread>

#include "hostapi/qvLib.h"
#include "module/qvWorkProgress.h"
#include "platform/data/OleDate.h"
#include "tests/support/FakeBusinessService.h"
#include "tests/support/HostBlock.h"

namespace {

std::string moduleBesideTest() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("libqvWorkProgress.so"))
        .toStdString();
}

class LoadedModule {
public:
    explicit LoadedModule(const std::string &path) {
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            throw std::runtime_error(dlerror());
        progress = reinterpret_cast<MPfunc_ProgressProc>(dlsym(m_handle, "MPfunc_Progress"));
        overview = reinterpret_cast<Show_ZZJDZLProc>(dlsym(m_handle, "Show_ZZJDZL"));
        lastError = reinterpret_cast<qvModuleLastErrorProc>(dlsym(m_handle, "qvModuleLastError"));
    }
    ~LoadedModule() { unload(); }
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    void unload() {
        // As a host does: what the frames left for later deletion goes before their code.
        if (m_handle) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            dlclose(m_handle);
        }
        m_handle = nullptr;
    }

    MPfunc_ProgressProc progress = nullptr;
    Show_ZZJDZLProc overview = nullptr;
    qvModuleLastErrorProc lastError = nullptr;

private:
    void *m_handle = nullptr;
};

// How often the block of `handle` is mapped into, and held open by, this process.
int mappingsOf(std::int64_t handle) {
    std::ifstream maps("/proc/self/maps");
    const std::string name = "/dev/shm" + BlockName(handle);
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0)
            ++count;
    }
    return count;
}

int descriptorsOf(std::int64_t handle) {
    const std::string name = "/dev/shm" + BlockName(handle);
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            char target[512];
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == name)
                ++count;
        }
        closedir(dir);
    }
    return count;
}

// Whether the module's file is mapped into this process.
bool moduleMapped(const std::string &path) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    }
    return false;
}

QColor panelColor(QWidget *frame) {
    auto *panel = frame->findChild<QFrame *>(QStringLiteral("Panel1"));
    return panel ? panel->palette().color(QPalette::Window) : QColor();
}

class ModuleLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        handle = UniqueApplicationHandle();
        qApp->setProperty("qvApplicationHandle", QVariant::fromValue<qlonglong>(handle));
        service.reply("Get_Account_SysParam", SysParamXml("5"));
        service.reply("Get_Database_Date", DatabaseDateXml(*encodeOleDate({2024, 3, 1})));
        SetMsgBoxHook([this](const std::string &text, const std::string &, int) {
            messages.push_back(text);
        });
    }
    void TearDown() override {
        SetMsgBoxHook({});
        qApp->setProperty("qvApplicationHandle", QVariant());
        shm_unlink(BlockName(handle).c_str());
    }

    std::int64_t handle = 0;
    FakeBusinessService service;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(ModuleLifecycle, OpensTheHostsBlockAndItsFramesUseTheHostsColours) {
    HostBlock host(handle);
    host.block().PanelBackColor = 0x00336699;
    const int hostMappings = mappingsOf(handle);  // the test host's own
    const int hostDescriptors = descriptorsOf(handle);
    {
        LoadedModule module(moduleBesideTest());
        EXPECT_EQ(mappingsOf(handle), hostMappings) << "read through a copy, never mapped";
        EXPECT_EQ(descriptorsOf(handle), hostDescriptors + 1);

        QWidget parent;
        parent.resize(700, 500);
        std::int32_t result = -7;
        QWidget *frame = module.progress(&parent, &result);
        ASSERT_NE(frame, nullptr) << module.lastError();
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(module.lastError(), "");
        EXPECT_EQ(frame->parentWidget(), &parent);
        EXPECT_TRUE(frame->objectName().isEmpty());
        EXPECT_EQ(panelColor(frame), QColor(0x99, 0x66, 0x33));
        // The refresh period was asked of the host's gateway.
        const auto asked = service.callsOf("Get_Account_SysParam");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(*asked[0].request.find("Param"), "XTCS_ZZJDSXSJ");

        parent.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->geometry(), parent.rect()) << "the frame fills its parent";
        parent.resize(900, 640);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->geometry(), parent.rect()) << "and follows its size";

        QWidget *overview = module.overview(&parent, &result);
        ASSERT_NE(overview, nullptr) << module.lastError();
        EXPECT_EQ(panelColor(overview), QColor(0x99, 0x66, 0x33));

        delete frame;
        delete overview;
        module.unload();
        EXPECT_EQ(descriptorsOf(handle), hostDescriptors) << "closed at unload";
    }
    EXPECT_TRUE(BlockExists(handle));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ModuleLifecycle, CreatesAZeroBlockThatASecondModuleOpens) {
    ASSERT_FALSE(BlockExists(handle));
    LoadedModule first(moduleBesideTest());
    ASSERT_TRUE(BlockExists(handle));
    QWidget parent;
    QWidget *black = first.progress(&parent, nullptr);
    ASSERT_NE(black, nullptr) << first.lastError();
    EXPECT_EQ(panelColor(black), QColor(Qt::black));

    // Another module of the same host: a second copy of the library, with its own state.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("libqvOtherModule.so"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(moduleBesideTest()), copy));
    LoadedModule second(copy.toStdString());
    EXPECT_EQ(descriptorsOf(handle), 2);
    BlockWriter(handle).block().PanelBackColor = 0x0000FF00;
    QWidget *green = second.progress(&parent, nullptr);
    ASSERT_NE(green, nullptr) << second.lastError();
    EXPECT_EQ(panelColor(green), QColor(0, 255, 0)) << "the second module reads the same block";

    delete green;
    second.unload();
    EXPECT_EQ(descriptorsOf(handle), 1);
    delete black;
    first.unload();
    EXPECT_EQ(descriptorsOf(handle), 0);
}

TEST_F(ModuleLifecycle, AFailedStartIsRaisedAtEveryEntryPointWithoutACrash) {
    struct Case {
        const char *what;
        std::size_t size;
        bool foreign;
        const char *errorPart;
    } cases[] = {
        {"too small", 64, false, "352"},
        {"another user's", kSharedSettingsSize, true, "其他用户"},
    };
    for (const Case &c : cases) {
        if (c.foreign && geteuid() != 0)
            continue;  // only root can give a block away
        HostBlock host(handle, c.size);
        if (c.foreign) {
            ASSERT_EQ(fchown(host.fd(), 4242, 4242), 0);
        }
        const int hostMappings = mappingsOf(handle);
        const int hostDescriptors = descriptorsOf(handle);
        LoadedModule module(moduleBesideTest());
        EXPECT_EQ(mappingsOf(handle), hostMappings) << c.what;
        EXPECT_EQ(descriptorsOf(handle), hostDescriptors) << c.what;

        QWidget parent;
        std::int32_t result = -7;
        EXPECT_EQ(module.progress(&parent, &result), nullptr) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_NE(std::string(module.lastError()).find(c.errorPart), std::string::npos)
            << c.what << ": " << module.lastError();
        result = -7;
        EXPECT_EQ(module.overview(&parent, &result), nullptr) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_NE(std::string(module.lastError()).find(c.errorPart), std::string::npos) << c.what;
        EXPECT_TRUE(parent.findChildren<QWidget *>().isEmpty()) << c.what;

        // The descriptor the failed start closed may be reused by now; unloading must not
        // close it a second time.
        const int unrelated = open("/dev/null", O_RDONLY);
        ASSERT_GE(unrelated, 0);
        module.unload();
        EXPECT_NE(fcntl(unrelated, F_GETFD), -1)
            << c.what << ": unload closed a foreign descriptor";
        close(unrelated);
    }
}

TEST_F(ModuleLifecycle, EachCallGivesANewUnnamedFrameAndANullResultIsAllowed) {
    HostBlock host(handle);
    LoadedModule module(moduleBesideTest());
    QWidget parent;
    QWidget *a = module.progress(&parent, nullptr);
    QWidget *b = module.progress(&parent, nullptr);
    QWidget *c = module.overview(&parent, nullptr);
    QWidget *d = module.overview(&parent, nullptr);
    const QList<QWidget *> frames{a, b, c, d};
    for (QWidget *frame : frames) {
        ASSERT_NE(frame, nullptr) << module.lastError();
        EXPECT_TRUE(frame->objectName().isEmpty());
        EXPECT_EQ(frame->parentWidget(), &parent);
    }
    EXPECT_NE(a, b);
    EXPECT_NE(c, d);
    EXPECT_STREQ(a->metaObject()->className(), "TFrameProgress");
    EXPECT_STREQ(c->metaObject()->className(), "TFrameZZJDZL");
    qDeleteAll(frames);
}

// The host unloads the module while background loads still run: one waits for the service (its
// reply comes while the unload waits), one has its hand-over queued to the thread that unloads.
// The unload waits for both, and the module's code is gone only when no thread runs in it.
TEST_F(ModuleLifecycle, UnloadWaitsForWorkersStillRunning) {
    HostBlock host(handle);
    ReplyGate gate;
    service.on("ProcessOverview",
               gate.hold(Replying(RowsetXml({{"l_type", RsType::Integer}}, {}))));
    service.reply("ProcessException", RowsetXml({{"l_ztbh", RsType::Integer}}, {}));
    service.reply("ZZJDZL_Chart_List", RowsetXml({{"vc_name", RsType::Text}}, {}));
    const std::string path = moduleBesideTest();
    LoadedModule module(path);
    QWidget parent;
    QWidget *progress = module.progress(&parent, nullptr);
    QWidget *overview = module.overview(&parent, nullptr);
    ASSERT_NE(progress, nullptr) << module.lastError();
    ASSERT_NE(overview, nullptr) << module.lastError();
    ASSERT_TRUE(gate.awaitWaiting(1));
    // The overview's worker has its reply at once; no event is run here, so its hand-over
    // stays queued.
    for (int i = 0; i < 1000 && service.callsOf("ZZJDZL_Chart_List").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete progress;
    delete overview;
    // As a host does before unloading: what the frames left for later deletion goes first. Only
    // those events: the queued hand-over stays queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::thread slowReply([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    module.unload();
    slowReply.join();
    EXPECT_FALSE(moduleMapped(path));
    // The exceptions are asked for beside the overview, never again once the unload cancels.
    EXPECT_LE(service.callsOf("ProcessException").size(), 1U) << "the unload cancels the rest";
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty());
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's allocator
#endif

namespace {

// Bytes the allocator has handed out and not got back.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

namespace {

// The address ranges the file at `path` is mapped at in this process.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> mappedRanges(const std::string &path) {
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < path.size() ||
            line.compare(line.size() - path.size(), path.size(), path) != 0)
            continue;
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2)
            ranges.emplace_back(from, to);
    }
    return ranges;
}

}  // namespace

// A host may load the module again and again, and the loader need not put it where it was: each
// cycle here keeps the unloaded copy's addresses taken (inaccessible), so the next load lands
// elsewhere and anything Qt kept pointing into an unloaded copy faults at once. Nor may what Qt
// keeps of a load (type registrations, cache entries) pile up.
TEST_F(ModuleLifecycle, LoadPaintUnloadCyclesAtNewAddressesKeepTheHeapFlat) {
    HostBlock host(handle);
    const std::string path = moduleBesideTest();
    std::vector<std::pair<void *, std::size_t>> taken;
    auto cycle = [&] {
        LoadedModule module(path);
        QWidget parent;
        parent.resize(600, 400);
        QWidget *progress = module.progress(&parent, nullptr);
        QWidget *overview = module.overview(&parent, nullptr);
        ASSERT_TRUE(progress && overview) << module.lastError();
        parent.show();
        QCoreApplication::processEvents();
        delete progress;
        delete overview;
        const auto ranges = mappedRanges(path);
        module.unload();
        for (const auto &[from, to] : ranges) {
            void *at = reinterpret_cast<void *>(from);
            const std::size_t size = to - from;
            if (mmap(at, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1,
                     0) == at)
                taken.emplace_back(at, size);
        }
        service.calls.clear();  // the fake's record, not the host's memory
    };
    // The first cycles fill what is made once per process (fonts, style, glyph caches).
    for (int i = 0; i < 30; ++i)
        cycle();
    const std::size_t before = heapInUse();
    constexpr int kCycles = 100;
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const std::size_t after = heapInUse();
    for (const auto &[at, size] : taken)
        munmap(at, size);
    EXPECT_GT(taken.size(), 100u) << "the unloaded copies' addresses were not taken";
    // A title palette made afresh at each paint used to leave about 30 KB per cycle in the
    // application's pixmap cache. The sanitizers keep about 1 KB per load of their own.
    EXPECT_LT(after, before + kCycles * 4096)
        << "grew by " << (after - before) / kCycles << " bytes per cycle";
}

// How many pixels of `widget`, as painted now, have `color`.
int pixelsOf(QWidget *widget, const QColor &color) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (color.rgb() & 0xFFFFFF);
    }
    return count;
}

TEST_F(ModuleLifecycle, TheGridPaintsWithTheBlocksColoursAndSurvivesABlockCutMeanwhile) {
    HostBlock host(handle);
    auto setRowColours = [&host](std::uint32_t bgr) {
        host.block().GridBackColor = bgr;
        host.block().GridAltBackColor = bgr;
        host.block().GridSelBackColor = bgr;
    };
    setRowColours(0x0000FF00);
    service.reply("ProcessOverview", RowsetXml({{"l_type", RsType::Integer}}, {}));
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back({Variant(i), Variant(-90001), Variant("估值表未生成"), Variant("账套"),
                        Variant("RZQS"), Variant("请检查")});
    service.reply("ProcessException", RowsetXml({{"l_ztbh", RsType::Integer},
                                                 {"l_errCode", RsType::Integer},
                                                 {"vc_error", RsType::Text},
                                                 {"vc_name", RsType::Text},
                                                 {"vc_source", RsType::Text},
                                                 {"vc_exception", RsType::Text}},
                                                rows));
    LoadedModule module(moduleBesideTest());
    QWidget parent;
    parent.resize(800, 600);
    QWidget *frame = module.progress(&parent, nullptr);
    ASSERT_NE(frame, nullptr) << module.lastError();
    parent.show();
    // The module's frame is known by its signals' names only: the reload ends on its worker.
    QSignalSpy reloaded(frame, SIGNAL(reloadFinished(bool)));
    ASSERT_TRUE(QMetaObject::invokeMethod(frame, "RefreshNow", Qt::DirectConnection));
    ASSERT_TRUE(reloaded.wait(10000));
    QCoreApplication::processEvents();
    QWidget *grid = frame->findChild<QWidget *>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);

    EXPECT_GT(pixelsOf(grid, QColor(0, 255, 0)), 1000) << "the rows in the block's colour";
    setRowColours(0x00FF0000);  // the host changes them: the next paint shows it
    EXPECT_EQ(pixelsOf(grid, QColor(0, 255, 0)), 0);
    EXPECT_GT(pixelsOf(grid, QColor(0, 0, 255)), 1000);

    // Another process of the block's owner cuts it: the grid paints on, the colours read zero.
    const pid_t cutter = fork();
    if (cutter == 0) {
        const int fd = shm_open(BlockName(handle).c_str(), O_RDWR, 0);
        _exit(fd >= 0 && ftruncate(fd, 0) == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(cutter, &status, 0), cutter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(pixelsOf(grid, QColor(0, 0, 255)), 0);
    EXPECT_GT(pixelsOf(grid, QColor(0, 0, 0)), 1000);
    delete frame;
}

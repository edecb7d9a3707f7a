// The two views at the window sizes people use, rendered: side by side as the host docks them
// and each alone. Set QV_FRAME_PNG_DIR to a folder to keep the pictures.
#include <QDir>
#include <QSignalSpy>
#include <QSplitter>

#include "platform/widgets/ElidedLabel.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

// Account sets at every stage, as a day of the demo database shows them.
std::string stagesXml() {
    // perStage and codes run in parallel, so the bound of 8 must match both arrays. Numbers run on
    // across the stages: code -1 gets account sets 1 to 4, code 1 gets 5 to 9, and the last of the
    // 18 sets at code 7 is number 60. There is no row with code 0.
    std::vector<std::vector<Variant>> rows;
    const int perStage[] = {4, 5, 4, 9, 5, 4, 11, 18};
    const int codes[] = {-1, 1, 2, 3, 4, 5, 6, 7};
    int ztbh = 1;
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < perStage[s]; ++i)
            rows.push_back({Variant(ztbh++), Variant("账套"), Variant(codes[s])});
    return RowsetXml(
        {{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}, {"l_type", RsType::Integer}},
        rows);
}

std::string exceptionRows() {
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(
            {Variant(i + 1), Variant(-90001 - i), Variant("交收数据不完整"),
             Variant("松花江医疗健康债券型证券投资基金（0001）"), Variant("RZQS"),
             Variant(QStringLiteral("账套 %1 交收数据不完整（错误码 -90003），请核对后重新处理")
                         .arg(i + 1)
                         .toStdString())});
    return ExceptionsXml(rows);
}

// At most 12 different names. The label checks take their expected captions from the front of this
// list, so its order must be the order peopleXml sends.
const QStringList kPeople{"张伟", "王敏",   "李涛", "刘帆", "陈军", "杨洋",
                          "赵静", "黄丽娟", "周强", "吴婷", "张欣", "王磊"};

std::string peopleXml(int count) {
    // Both counts stay above zero, so each person has two bars: finished runs from 1 to 5,
    // unfinished from 10 down to 4. Row 7, for example, is 黄丽娟 with 7 % 5 + 1 = 3 finished, 10 - 0
    // = 10 unfinished and the key "u7". Past 12 rows the names repeat but the keys stay distinct.
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({Variant(kPeople[i % kPeople.size()].toStdString()), Variant(i % 5 + 1),
                        Variant(10 - i % 7), Variant(QStringLiteral("u%1").arg(i).toStdString())});
    return RowsetXml({{"vc_name", RsType::Text},
                      {"ywc", RsType::Integer},
                      {"wwc", RsType::Integer},
                      {"fzr", RsType::Text}},
                     rows);
}

class FrameLayout : public FrameFixture {
protected:
    // The base comes first because it opens the shared settings. The replies must stand before a
    // test makes its frames, since those begin loading in InitFrame.
    void SetUp() override {
        FrameFixture::SetUp();
        service.reply("ProcessException", exceptionRows());
        service.reply("ProcessOverview", stagesXml());
        service.reply("ZZJDZL_Chart_List", peopleXml(6));
    }
    // The frames are locals of the test bodies and are gone by now. The units are released while
    // the shared settings are still open, as the base closes them.
    void TearDown() override {
        releaseFrameUnits();
        FrameFixture::TearDown();
    }

    // Does nothing when the variable is unset or empty. The result of save is not checked, so a
    // folder that cannot be written costs the picture but does not fail the test.
    static void keep(QWidget &widget, const QString &name) {
        const QString dir = qEnvironmentVariable("QV_FRAME_PNG_DIR");
        if (!dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    static void showLoaded(TProgressFrameBase &frame, QSize size) {
        frame.InitFrame(true);
        frame.resize(size);
        frame.show();
        // The spy is connected before the reload is asked for, so that no signal can slip by
        // between the two.
        QSignalSpy reloaded(&frame, &TProgressFrameBase::reloadFinished);
        frame.RefreshNow();
        EXPECT_TRUE(reloaded.wait(10000));
        // Lets layout and paint events left by the reload run before the caller measures labels or
        // takes a picture.
        QCoreApplication::processEvents();
    }
};

// Both views side by side, as the demo host docks them, loaded.
struct HostWindow {
    QSplitter window{Qt::Horizontal};
    // Both frames start without a parent. addWidget in the constructor hands them to the splitter,
    // which deletes them, so these pointers are valid only as long as the HostWindow.
    TFrameProgress *progress = new TFrameProgress;  // Owned by the window.
    TFrameZZJDZL *overview = new TFrameZZJDZL;      // Owned by the window.

    explicit HostWindow(QSize size) {
        // Keeps the splitter from squeezing a frame to nothing in the narrow windows.
        window.setChildrenCollapsible(false);
        window.setHandleWidth(6);
        window.addWidget(progress);
        window.addWidget(overview);
        window.setStretchFactor(0, 3);
        window.setStretchFactor(1, 2);
        progress->InitFrame(true);
        overview->InitFrame(true);
        window.resize(size);
        window.show();
        // Both spies exist before either reload starts, because the two reloads run at the same
        // time and may end in either order.
        QSignalSpy progressReloaded(progress, &TProgressFrameBase::reloadFinished);
        QSignalSpy overviewReloaded(overview, &TProgressFrameBase::reloadFinished);
        progress->RefreshNow();
        overview->RefreshNow();
        EXPECT_TRUE(progressReloaded.wait(10000));
        // wait counts only signals that arrive while it runs. The overview may already have
        // finished during the wait for the other frame, and waiting again would then run into the
        // 10 s limit, so the recorded signals are looked at first.
        EXPECT_TRUE(!overviewReloaded.isEmpty() || overviewReloaded.wait(10000));
        QCoreApplication::processEvents();
    }
};

// Every label (or, with `everyLabel` false, every label shown) lies inside its chart, overlaps
// no other and reads as its caption, whole or shortened with "…".
void expectReadableLabels(TChart *chart, const QStringList &captions, bool everyLabel) {
    // The chart returns one entry per category in caption order, including those it left out,
    // which have an empty rectangle. Labels and captions can therefore be matched by index.
    const std::vector<TChart::TCategoryLabel> labels = chart->CategoryLabels();
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(captions.size()));
    int shown = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const TChart::TCategoryLabel &label = labels[i];
        const QString &caption = captions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(caption.toStdString());
        if (label.rect.isEmpty()) {
            EXPECT_FALSE(everyLabel) << "left out";
            continue;
        }
        ++shown;
        // A label may be broken over several lines, so the breaks are taken out before comparing.
        // A shortened one must be a true beginning of its caption: "生成估…" is cut to "生成估", which
        // starts "生成估值表".
        QString read = label.text;
        read.remove(u'\n');
        if (read.endsWith(QChar(0x2026))) {
            read.chop(1);
            EXPECT_TRUE(caption.startsWith(read)) << label.text.toStdString();
        } else {
            EXPECT_EQ(read, caption);
        }
        EXPECT_TRUE(chart->rect().contains(label.rect))
            << label.rect.x() << "," << label.rect.y() << " " << label.rect.width() << "x"
            << label.rect.height() << " in " << chart->width() << "x" << chart->height();
        // Comparing with the earlier labels alone still covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(label.rect.intersects(labels[j].rect)) << "overlaps label " << j;
    }
    // Even where labels may be left out, at least half, rounded up, must show: 4 of 8 stages, 3 of
    // 6 people, 6 of 12.
    EXPECT_GE(shown, (captions.size() + 1) / 2);
}

}  // namespace

TEST_F(FrameLayout, CategoryLabelsStayReadableAtCommonWindowSizes) {
    // In the order of the codes in stagesXml, from -1 to 7, as the chart lists its categories.
    const QStringList stages{"异常",     "未开始",     "读文件", "清算",
                             "生成凭证", "生成估值表", "对账",   "估值表确认"};
    struct Case {
        QSize window;
        int people;
        // Labels may be left out (never overlap) below 800 x 600, and where there are more
        // categories than lines of text fit across the plot.
        bool everyLabel;
    };
    const Case cases[] = {
        {{1024, 700}, 12, true},
        {{800, 600}, 6, true},
        {{800, 600}, 12, false},
        {{500, 400}, 6, false},
    };
    for (const Case &c : cases) {
        const QString tag =
            QStringLiteral("%1x%2-%3").arg(c.window.width()).arg(c.window.height()).arg(c.people);
        SCOPED_TRACE(tag.toStdString());
        // Replaces the six people set in SetUp, and must come before the frames of this case are
        // made.
        service.reply("ZZJDZL_Chart_List", peopleXml(c.people));
        const QStringList people = kPeople.mid(0, c.people);
        HostWindow host(c.window);
        keep(host.window, QStringLiteral("host-") + tag);
        expectReadableLabels(host.progress->Chart1, stages, c.everyLabel);
        expectReadableLabels(host.overview->Chart1, people, c.everyLabel);

        TFrameProgress progress;
        showLoaded(progress, c.window);
        keep(progress, QStringLiteral("progress-") + tag);
        // Alone, a frame has the whole window width, so every label is required here even in the
        // cases that allow gaps when docked.
        expectReadableLabels(progress.Chart1, stages, true);
        TFrameZZJDZL overview;
        showLoaded(overview, c.window);
        keep(overview, QStringLiteral("overview-") + tag);
        expectReadableLabels(overview.Chart1, people, true);
    }
}

// The refresh image keeps its place at the right; the title ends before it, shortened with "…"
// (and offered whole as a tooltip) when the frame is too narrow for it.
TEST_F(FrameLayout, TheRefreshImageNeverCoversTheTitle) {
    HostWindow host({500, 400});
    QSplitter &window = host.window;
    TFrameProgress *progress = host.progress;
    TFrameZZJDZL *overview = host.overview;
    int shortened = 0;
    // Width 0 stands for the frames as first docked. The other widths are given to the overview
    // directly, past the splitter, whose own division need not yield exactly that width.
    for (int width : {0, 260, 180, 120, 60}) {
        if (width > 0) {
            window.resize(width * 2, 400);
            overview->resize(width, overview->height());
        }
        for (TProgressFrameBase *frame : {static_cast<TProgressFrameBase *>(progress),
                                          static_cast<TProgressFrameBase *>(overview)}) {
            SCOPED_TRACE(frame->width());
            // The image's left edge lies three image widths from the frame's right edge: a 16
            // pixel image in a 260 pixel frame would start at 260 - 48 = 212.
            EXPECT_EQ(frame->Image1->x(), frame->width() - 3 * frame->Image1->width());
            auto *title = qobject_cast<TElidedLabel *>(frame->Label1);
            ASSERT_NE(title, nullptr);
            if (title->width() > 0) {
                // right() is the last pixel inside the title, so a title that ends directly
                // against the image still passes.
                EXPECT_LT(title->geometry().right(), frame->Image1->x());
            } else {
                EXPECT_LE(frame->Image1->x(), title->x() + 4) << "no room for a title";
            }
            // Measured here independently of the label, so Elided is checked both ways: set when
            // the text is too wide, clear when it fits.
            const bool fits = title->fontMetrics().horizontalAdvance(title->text()) <=
                              title->contentsRect().width();
            EXPECT_EQ(title->Elided(), !fits);
            shortened += title->Elided();
        }
        keep(window, QStringLiteral("title-%1").arg(overview->width()));
    }
    // Without a shortened title at some width, the loop would have tested only the easy case.
    EXPECT_GT(shortened, 0);
    // text() still returns the whole title after the narrowest width; shortening affects only what
    // is drawn.
    EXPECT_EQ(overview->Label1->text(), " 做账进度总览");
}

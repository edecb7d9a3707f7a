/*
 * These tests check which events reach a link when a dataset behind a data source moves, changes,
 * opens or closes. The dataset tells its sources and each source tells its links, while a counting
 * link records what arrives. Later tests cover disabled notifications, silent moves, and sources,
 * links or datasets that disappear while still connected.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DataSetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

struct RecordingLink : TDataLink {
    int active = 0, changed = 0, scrolled = 0, scrolledBy = 0;
    std::function<void()> onChanged;
    void activeChanged() override { ++active; }
    void dataSetChanged() override {
        ++changed;
        if (onChanged)
            onChanged();
    }
    void dataSetScrolled(int distance) override {
        ++scrolled;
        scrolledBy += distance;
    }
};

class DataSourceTest : public ::testing::TestWithParam<DataSetKind> {
protected:
    std::unique_ptr<TDataSet> ds = sampleDataSet(GetParam());
    TDataSource source;
    RecordingLink link;
    // Adding the link before binding the dataset lets it hear the bind, so active stands at 1 when
    // a test begins.
    void SetUp() override {
        source.addLink(&link);
        source.setDataSet(ds.get());
    }
};

TEST_P(DataSourceTest, LinksHearWhatHappens) {
    EXPECT_EQ(source.DataSet(), ds.get());
    EXPECT_EQ(link.active, 1);  // the rebind
    ds->Next();
    ds->MoveBy(2);
    ds->Last();
    ds->Next();  // already on the last: no move, no scroll
    // Next moves by 1 and MoveBy by 2: two scrolls, three records in total. Last, Delete and
    // setRecNo report a change instead of a distance.
    EXPECT_EQ(link.scrolled, 2);
    EXPECT_EQ(link.scrolledBy, 3);
    EXPECT_EQ(link.changed, 1);  // Last
    ds->Delete();
    ds->setRecNo(1);
    EXPECT_EQ(link.changed, 3);
    source.setDataSet(nullptr);
    EXPECT_EQ(link.active, 2);
    ds->Close();  // no longer attached: not heard
    EXPECT_EQ(link.active, 2);
}

TEST_P(DataSourceTest, DisabledControlsHearOneChangeAtTheEnd) {
    {
        TDisableControlsGuard outer(ds.get());
        // Disabling nests: the guard and this call each count once, so EnableControls below only
        // brings the count back to one. The whole walk and the delete then arrive as a single
        // change when the guard ends.
        ds->DisableControls();
        EXPECT_TRUE(ds->ControlsDisabled());
        for (ds->First(); !ds->Eof(); ds->Next()) {
        }
        ds->Delete();
        ds->EnableControls();
        EXPECT_EQ(link.changed, 0);  // still disabled by the guard
        EXPECT_EQ(link.scrolled, 0);
    }
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.changed, 1);
    EXPECT_EQ(link.active, 1);
    ds->EnableControls();  // unbalanced: ignored
    EXPECT_EQ(link.changed, 1);

    ds->DisableControls();
    ds->Close();
    ds->EnableControls();
    EXPECT_EQ(link.active, 2);  // the close is told at the end
    EXPECT_EQ(link.changed, 2);

    TDisableControlsGuard none(nullptr);
}

TEST_P(DataSourceTest, GuardEnablesOnTheErrorPath) {
    try {
        TDisableControlsGuard guard(ds.get());
        // The throw leaves the block through the guard's destructor, which enables the controls
        // again. The link hears one change even though the cursor never moved.
        ds->setRecNo(100);
    } catch (const EDatabaseError &) {
    }
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.changed, 1);
}

TEST_P(DataSourceTest, ActiveRecordScopePaintsSilentlyAndRestores) {
    ds->setRecNo(2);
    // The setRecNo above already counted as a change, so later checks compare with this value and
    // not with zero.
    const int changed = link.changed;
    {
        // The scope moves to record 5 for reading only, and its destructor returns to record 2;
        // neither move may reach the link.
        TActiveRecordScope scope(*ds, 5);
        EXPECT_EQ(ds->RecNo(), 5);
        EXPECT_TRUE(ds->FieldByName("vc_name").IsNull());
    }
    EXPECT_EQ(ds->RecNo(), 2);
    ds->setActiveRecordSilently(4);
    EXPECT_EQ(key(*ds), 4);
    EXPECT_EQ(link.changed, changed);
    EXPECT_EQ(link.scrolled, 0);
}

TEST_P(DataSourceTest, DestroyedDataSetDetachesItself) {
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(link.active, 2);
}

TEST_P(DataSourceTest, LinksMayLeaveWhileTheyAreTold) {
    RecordingLink second;
    auto third = std::make_unique<RecordingLink>();
    source.addLink(&second);
    source.addLink(third.get());
    // This link was added first, so it is told first and alters the list during the round. The
    // source must then neither tell the removed link nor touch the destroyed one.
    link.onChanged = [&] {
        source.removeLink(&second);
        third.reset();  // a destroyed link leaves its sources
    };
    ds->First();
    EXPECT_EQ(link.changed, 1);
    EXPECT_EQ(second.changed, 0);
    link.onChanged = nullptr;
    ds->Last();
    EXPECT_EQ(link.changed, 2);
    EXPECT_EQ(second.changed, 0);
}

TEST_P(DataSourceTest, SourceDestroyedBeforeItsDataSetAndLinks) {
    auto other = std::make_unique<TDataSource>();
    RecordingLink late;
    other->addLink(&late);
    other->setDataSet(ds.get());
    // The dataset and the link both outlive the source here, so its destructor has to detach it
    // from each of them.
    other.reset();
    ds->First();  // must not reach the destroyed source
    EXPECT_EQ(late.changed, 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DataSourceTest,
                         ::testing::Values(DataSetKind::Ado, DataSetKind::Mem),
                         [](const auto &info) { return kindName(info.param); });

}  // namespace

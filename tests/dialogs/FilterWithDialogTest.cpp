/*
 * Drives the filter command from end to end: a list frame's find action opens the dialog, a timer
 * callback states conditions and presses a button, and the data set is then walked to see which
 * rows remain. Execute returns only after the dialog closes, so whenShown has to be armed before
 * it. The ini file made for each test carries the conditions from the first opening to the second.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../listframe/ListFrameFixtures.h"
#include "dialogs/SelectForm.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvControls.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DBGridEh.h"

namespace {

namespace fs = std::filesystem;

// The dialog the command is showing, once it is up.
TSelectForm *shownDialog() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TSelectForm *>(w); form && form->isVisible())
            return form;
    }
    return nullptr;
}

// Runs `step` on the dialog as soon as the command has shown it.
void whenShown(std::function<void(TSelectForm &)> step) {
    // Polls every 5 ms, because the command creates the dialog itself and hands out no pointer.
    // The timer has no parent and disposes of itself; deleteLater puts that off to the event loop,
    // since the timer's own signal is still being delivered.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (TSelectForm *form = shownDialog()) {
            timer->deleteLater();
            step(*form);
        }
    });
    timer->start();
}

class FilterWithDialog : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_ini = fs::temp_directory_path() / ("qvfilter-" + std::to_string(getpid()) + ".ini");
        // The file must exist beforehand: the dialog saves into an existing settings file but
        // never creates one.
        std::ofstream(m_ini) << "[SysInfo]\n";
        IniFilename() = m_ini.string();
        RegisterSelectForm();
        SetWaitFormHook({[](const std::string &) {}, [] {}, {}, {}});
    }
    void TearDown() override {
        // The hook, the factory and the ini name are global, so they are cleared for the tests
        // that follow.
        SetWaitFormHook({});
        setFilterDialogFactory({});
        IniFilename().clear();
        fs::remove(m_ini);
    }
    fs::path m_ini;
};

// The whole road: three conditions stated in the dialog filter the list, and the next opening
// shows them again.
TEST_P(FilterWithDialog, ThreeConditionsFilterTheListAndComeBack) {
    TBaseListFrame frame;
    std::unique_ptr<TDataSet> data;
    if (GetParam()) {
        data = adoDataSet(accountRows(30));
    } else {
        auto memory = std::make_unique<TMemDataSet>();
        memory->setFields({{"l_ztbh", ftInteger},
                           {"vc_name", ftWideString},
                           {"l_errCode", ftInteger},
                           {"l_flag", ftInteger}});
        for (int k = 1; k <= 30; ++k)
            memory->appendRow({k, "账套" + std::to_string(k), k % 3, k % 2});
        memory->Open();
        data = std::move(memory);
    }
    frame.setLookField("l_ztbh");
    frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套");
    frame.ApplyColumnSpec(frame.FindColumn("l_ztbh", true), "title=编号");
    TColumnEh *code = frame.FindColumn("l_errCode", true);
    frame.ApplyColumnSpec(code, "title=来源");
    // Keys and captions pair up by position, so "错误" typed in the dialog stands for code 2.
    code->KeyList().setCommaText("0,1,2");
    code->PickList().setCommaText("正常,警告,错误");
    frame.dsData()->setDataSet(data.get());

    // Operator 4 (contains) leaves 1 and 10 to 19, operator 6 (greater than) with 11 leaves 12 to
    // 19, and code 2, where k % 3 is 2, leaves 14 and 17.
    whenShown([](TSelectForm &form) {
        form.Edit(1)->setText("账套1");  // 账套1, 账套10 .. 账套19
        form.tj(1)->setValue("4");
        form.ToolButton1Click(form.ToolButton1());
        form.zd(2)->setValue("l_ztbh");
        form.zdChange(2);
        form.cEdit(2)->setValue(11);
        form.tj(2)->setValue("6");
        form.ToolButton1Click(form.ToolButton1());
        form.zd(3)->setValue("l_errCode");
        form.zdChange(3);
        form.Edit(3)->setText("错误");
        form.BBtnOK()->click();
    });
    EXPECT_TRUE(frame.acFind()->Execute());
    std::vector<int> keys;
    for (data->First(); !data->Eof(); data->Next())
        keys.push_back(static_cast<int>(data->FieldByName("l_ztbh").AsInteger()));
    EXPECT_EQ(keys, (std::vector<int>{14, 17}));

    std::vector<std::string> restored;
    whenShown([&restored](TSelectForm &form) {
        for (int n = 1; n <= form.RowCount(); ++n)
            restored.push_back(form.zd(n)->Value() + " " + form.tj(n)->Value());
        form.BBtnCancel()->click();
    });
    frame.acFind()->Execute();
    // The third row's operator was never touched, so it comes back as "0", equals.
    EXPECT_EQ(restored, (std::vector<std::string>{"vc_name 4", "l_ztbh 6", "l_errCode 0"}));
    // Cancel leaves the filter of the first run in force.
    EXPECT_EQ(data->RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothDataSetKinds, FilterWithDialog, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "ADO" : "Memory"; });

}  // namespace

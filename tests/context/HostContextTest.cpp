/*
 * Exercises the helpers that get settings and data from the host: the INI path, the business date,
 * system parameters, dictionaries and a form's look. In the tests that send requests, a
 * FakeBusinessService is created first, gives prepared replies or failures and records the calls,
 * so a test can check both the helper's result and what was sent. MessageBoxSpy catches messages
 * in place of a real box. The INI file, the message hook, the application property and the opened
 * settings are shared by the whole process, so the tests that change them undo it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <optional>

#include "context/SharedSettings.h"
#include "context/qvPubUtils.h"
#include "hostapi/core/BusinessRequest.h"
#include "hostapi/qvLib.h"
#include "platform/data/OleDate.h"
#include "tests/support/FakeBusinessService.h"
#include "tests/support/HostBlock.h"

namespace {

// An OLE date counts days, with the time of day as the fraction: 15:30 adds about 0.6458. The
// result is dereferenced unchecked, so the arguments must form a valid date.
double date(int y, int m, int d, int hh = 0, int mm = 0) {
    return *encodeOleDate({y, m, d, hh, mm, 0, 0});
}

struct ShownMessage {
    std::string text;
    std::string caption;
    int flags;
};

// Collects what the host's message box would have shown.
class MessageBoxSpy {
public:
    // The hook captures this, so the spy must stay at its address while the hook is set.
    MessageBoxSpy() {
        SetMsgBoxHook([this](const std::string &text, const std::string &caption, int flags) {
            shown.push_back({text, caption, flags});
        });
    }
    // Clears the hook, which would otherwise push into a destroyed vector at the next message.
    ~MessageBoxSpy() { SetMsgBoxHook({}); }
    std::vector<ShownMessage> shown;
};

// Returns a marker for a missing attribute, so that it differs from one sent with an empty value.
std::string attribute(const RecordedCall &call, const std::string &name) {
    const std::string *value = call.request.find(name);
    return value ? *value : "<absent>";
}

}  // namespace

// The build folder is writable: the module reads the INI file beside the executable there.
TEST(HostIniPath, IsBesideTheExecutableInTheBuildFolder) {
    EXPECT_EQ(
        HostIniPath(),
        QDir(QCoreApplication::applicationDirPath()).filePath("test_context.ini").toStdString());
}

// The database clock comes through the host's qvCommon library, which asks the gateway.
TEST(GetBusinessDate, AddsTheStepBeforeDroppingTheTimeOfDay) {
    FakeBusinessService service;
    const std::string ini = HostIniPath();
    // The step moves whole days across month and year ends: 1 March 2024 with -1 gives 29
    // February. The 23:59 row shows that the time is cut off, not rounded: 31 December plus one
    // day is 1 January 23:59, which rounding would turn into 2 January.
    struct Case {
        double databaseNow;
        std::optional<int> step;  // nullopt: no such key
        double expected;
    } cases[] = {
        {date(2024, 3, 1, 15, 30), -1, date(2024, 2, 29)},
        {date(2024, 3, 1, 15, 30), 0, date(2024, 3, 1)},
        {date(2024, 3, 1, 0, 0), 0, date(2024, 3, 1)},
        {date(2024, 3, 1, 0, 0), -1, date(2024, 2, 29)},
        {date(2023, 12, 31, 23, 59), 1, date(2024, 1, 1)},
        {date(2024, 3, 1, 15, 30), std::nullopt, date(2024, 3, 1)},
    };
    for (const Case &c : cases) {
        // Removes the previous case's step; the nullopt case then runs with no file at all and
        // must behave like step 0.
        std::remove(ini.c_str());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // GetBusinessDate reads it.
        if (c.step)
            std::ofstream(ini) << "[SysInfo]\nAccountDateStep=" << *c.step << "\n";
        service.reply("Get_Database_Date", DatabaseDateXml(c.databaseNow));
        EXPECT_EQ(GetBusinessDate(), c.expected)
            << *formatOleDate(c.databaseNow) << " step " << c.step.value_or(0);
    }
    // A file left here would shift the business date for later callers that read the same path.
    std::remove(ini.c_str());
}

TEST(GetSysParam, SendsTheNameInUpperCaseWithTheDefault) {
    FakeBusinessService service;
    // The 7 is the reply's result code, which GetSysParam must return unchanged beside the value.
    service.reply("Get_Account_SysParam", SysParamXml("10"), 7);
    std::string value;
    EXPECT_EQ(GetSysParam(3, "xtcs_zzjdsxsj", "5", value), 7);
    EXPECT_EQ(value, "10");
    // ASSERT stops the test here, as calls[0] would not exist without a recorded call.
    ASSERT_EQ(service.calls.size(), 1u);
    const RecordedCall &call = service.calls[0];
    EXPECT_EQ(call.method, "Get_Account_SysParam");
    EXPECT_EQ(attribute(call, "FundID"), "3");
    EXPECT_EQ(attribute(call, "Param"), "XTCS_ZZJDSXSJ");
    EXPECT_EQ(attribute(call, "Default"), "5");
    // The description is sent as an empty attribute; a missing one would read "<absent>".
    EXPECT_EQ(attribute(call, "Desc"), "");
}

// Quotes and markup in the name or the default stay inside their attribute.
TEST(GetSysParam, EscapesItsAttributeValues) {
    FakeBusinessService service;
    service.reply("Get_Account_SysParam", RowsetXml({{"vc_value", RsType::Text}}, {}));
    // Unescaped, this name would close its attribute and add a second FundID. The whole name is
    // put in upper case, so the embedded text comes back as FUNDID.
    const std::string name = "a\" FundID=\"9";
    const std::string defaultValue = "5\"/><Param x=\"&amp;";
    // The literal &amp; has to survive as typed, so its ampersand must itself be escaped when
    // sent.
    std::string value;
    EXPECT_EQ(GetSysParam(0, name, defaultValue, value), 0);
    EXPECT_EQ(value, defaultValue);
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(attribute(service.calls[0], "FundID"), "0");
    EXPECT_EQ(attribute(service.calls[0], "Param"), "A\" FUNDID=\"9");
    EXPECT_EQ(attribute(service.calls[0], "Default"), defaultValue);
}

TEST(GetSysParam, KeepsTheDefaultWhenTheReplyHasNoValue) {
    FakeBusinessService service;
    MessageBoxSpy messages;
    // The default stands in for a missing record or rowset only; a Null value counts as a value
    // and gives an empty string.
    struct Case {
        const char *what;
        std::string reply;
        int result;
        const char *expected;
    } cases[] = {
        {"no records", RowsetXml({{"vc_value", RsType::Text}}, {}), 4, "5"},
        {"no rowset", "<nothing/>", 2, "5"},
        {"a Null value", RowsetXml({{"vc_value", RsType::Text}}, {{Variant::null()}}), 0, ""},
    };
    for (const Case &c : cases) {
        service.reply("Get_Account_SysParam", c.reply, c.result);
        // The stale text shows that the output is overwritten even when the reply has no value.
        std::string value = "stale";
        EXPECT_EQ(GetSysParam(0, "p", "5", value), c.result) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(GetSysParam(0, "p", "5"), c.expected) << c.what;
    }
    // A reply without a value is not a failure, so no message appears.
    EXPECT_TRUE(messages.shown.empty());
}

TEST(GetSysParam, AFailureShowsItsTextUnderTheCaptionAndKeepsTheDefault) {
    FakeBusinessService service;
    MessageBoxSpy messages;
    service.fail("Get_Account_SysParam", "参数表不存在", -5);
    std::string value;
    EXPECT_EQ(GetSysParam(0, "p", "5", value), -5);
    EXPECT_EQ(value, "5");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "参数表不存在");
    EXPECT_EQ(messages.shown[0].caption, "获取参数");
    EXPECT_EQ(messages.shown[0].flags, 48);

    // The count stays at 1 from the first failure, while the default is still returned.
    service.fail("Get_Account_SysParam", "", -5);
    EXPECT_EQ(GetSysParam(0, "p", "5"), "5");
    EXPECT_EQ(messages.shown.size(), 1u) << "an empty error text shows nothing";
}

namespace {

// The host dictionary table behind qvCommon's FillDictionaryToItems.
void serveDictionary(
    FakeBusinessService &service,
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> dicts) {
    // The handler holds its own copy of the tables, so the caller's argument need not outlive this
    // call. Each request must carry DictName, as the pointer is dereferenced unchecked; an unknown
    // name gets an empty rowset and result 0, not an error.
    service.on("Get_Dictionary",
               [dicts](const BusinessRequest &request, std::string &reply, std::string &) {
                   std::vector<std::vector<Variant>> rows;
                   if (const auto it = dicts.find(*request.find("DictName")); it != dicts.end()) {
                       for (const auto &[value, caption] : it->second)
                           rows.push_back({Variant(value), Variant(caption)});
                   }
                   reply = RowsetXml({{"value", RsType::Text}, {"caption", RsType::Text}}, rows);
                   return 0;
               });
}

}  // namespace

TEST(FillDictionary, PrefixesTheCaptionsOfTheAccountSetDictionaries) {
    FakeBusinessService service;
    const std::vector<std::pair<std::string, std::string>> entries{{"1", "A"}, {"2", "B"}};
    serveDictionary(service, {{"基金账套", entries},
                              {"用户账套", entries},
                              {"管理账套", entries},
                              {"用户列表", entries}});
    // A Boolean prefix decides in either direction. Anything else, be it Null, empty or the text
    // "true", leaves it to the dictionary's name: the three account-set dictionaries turn value 1
    // and caption A into 1_A, the user list keeps A.
    struct Case {
        const char *dict;
        Variant prefix;
        QStringList captions;
    } cases[] = {
        {"基金账套", Variant::null(), {"1_A", "2_B"}},
        {"用户账套", Variant::null(), {"1_A", "2_B"}},
        {"管理账套", Variant(), {"1_A", "2_B"}},
        {"用户列表", Variant::null(), {"A", "B"}},
        {"基金账套", Variant(false), {"A", "B"}},
        {"用户列表", Variant(true), {"1_A", "2_B"}},
        {"用户列表", Variant("true"), {"A", "B"}},  // not a Boolean: decided by the name
    };
    for (const Case &c : cases) {
        // The old entries show that the lists are replaced, not appended to.
        QStringList values{"old"};
        QStringList captions{"old"};
        EXPECT_EQ(FillDictionary(c.dict, &values, &captions, c.prefix, false), 2) << c.dict;
        EXPECT_EQ(values, (QStringList{"1", "2"})) << c.dict;
        EXPECT_EQ(captions, c.captions) << c.dict << " " << c.prefix.describe();
    }
    // The short form: no explicit prefix, no leading entry.
    QStringList values;
    QStringList captions;
    EXPECT_EQ(FillDictionary("基金账套", &values, &captions), 2);
    EXPECT_EQ(captions, (QStringList{"1_A", "2_B"}));
}

TEST(FillDictionary, AddAllPutsTheAllEntryFirstFromTwoEntriesOn) {
    FakeBusinessService service;
    serveDictionary(service, {{"一项", {{"7", "甲"}}}, {"两项", {{"7", "甲"}, {"8", "乙"}}}});

    QStringList values;
    QStringList captions;
    EXPECT_EQ(FillDictionary("一项", &values, &captions, Variant::null(), true), 1);
    EXPECT_EQ(values, (QStringList{"7"}));
    EXPECT_EQ(captions, (QStringList{"甲"}));

    // The result counts the dictionary's own entries: 2, although both lists now hold three with
    // the added one.
    EXPECT_EQ(FillDictionary("两项", &values, &captions, Variant::null(), true), 2);
    EXPECT_EQ(values, (QStringList{"0", "7", "8"}));
    EXPECT_EQ(captions, (QStringList{"<全部>", "甲", "乙"}));

    // Either list may be missing.
    QStringList onlyCaptions;
    EXPECT_EQ(FillDictionary("两项", nullptr, &onlyCaptions, Variant(true), true), 2);
    EXPECT_EQ(onlyCaptions, (QStringList{"<全部>", "甲", "乙"}));
}

TEST(FillDictionary, AnUnreadableDictionaryChangesNothing) {
    FakeBusinessService service;
    service.fail("Get_Dictionary", "字典表不存在");
    QStringList values{"keep"};
    QStringList captions{"keep"};
    // Only the sign of the result is checked; zero or less means that nothing was read, and then
    // not even the leading entry is added.
    EXPECT_LE(FillDictionary("基金账套", &values, &captions, Variant::null(), true), 0);
    EXPECT_EQ(values, QStringList{"keep"});
    EXPECT_EQ(captions, QStringList{"keep"});
}

TEST(SkinForm, AppliesTheHostsLookOnlyWithTheSettingsBlock) {
    const QColor hostBack(10, 20, 30);
    qApp->setProperty("qvSkinBackColor", hostBack);
    QWidget form;
    const QColor own = form.palette().color(QPalette::Window);

    // Requires that no earlier test left the settings open, or the first half would prove nothing.
    ASSERT_EQ(SharedSettings(), nullptr);
    // The colour property is already set at this point, so the missing block alone keeps the
    // form's own look.
    SkinForm(&form, 0);
    EXPECT_EQ(form.palette().color(QPalette::Window), own) << "no block: the form keeps its look";

    const std::int64_t handle = UniqueApplicationHandle();
    HostBlock block(handle);
    // The block for this handle has to exist before the settings are opened by the same handle.
    OpenSharedSettings(handle);
    SkinForm(&form, 0);
    EXPECT_EQ(form.palette().color(QPalette::Window), hostBack);
    // Closed while the block still exists, and so that later tests start without shared settings.
    CloseSharedSettings();
    // An invalid QVariant removes the dynamic property from the application object, which outlives
    // this test.
    qApp->setProperty("qvSkinBackColor", QVariant());
}

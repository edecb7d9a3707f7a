// What a person is told when qvhost cannot start: a sentence that says what to do first, the
// error's own words kept as details.

#include <gtest/gtest.h>

#include "host/app/StartupErrorBox.h"

TEST(StartupError, LeadsWithWhatToDoAndKeepsTheErrorAsDetails) {
    struct Case {
        const char *error;
        const char *leadStart;
    };
    const Case cases[] = {
        {"文件夹不存在：/nowhere", "数据库所在的文件夹不存在。"},
        {"无法连接数据库服务器：connection refused", "无法连接数据库服务器。"},
        {"无法打开数据库：database is locked", "数据库正被其他程序锁定。"},
        {"“用户列表”中没有用户 x；可用的用户：…", "找不到指定的用户。"},
        {"磁盘 I/O 错误", "qvhost 无法启动。"},
    };
    for (const Case &c : cases) {
        const StartupErrorText text = DescribeStartupError(QString::fromUtf8(c.error));
        EXPECT_TRUE(text.lead.startsWith(QString::fromUtf8(c.leadStart))) << c.error;
        EXPECT_TRUE(text.lead.endsWith(QStringLiteral("。"))) << "one sentence: " << c.error;
        EXPECT_EQ(text.details, QString::fromUtf8(c.error));
    }
}

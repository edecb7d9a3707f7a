/*
 * Turns the raw text of a startup error into a sentence a person can act on and shows it in a
 * modal box. Causes are recognised by fragments of the error text alone, so rewording or
 * translating a message elsewhere makes it fall through to the general sentence.
 */
#include "host/app/StartupErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <array>

namespace {

struct Cause {
    const char *marker;  // a part of the error text that names the cause
    const char *lead;
};

// The causes a person can act on, by what the error text says.
constexpr std::array kCauses = {
    Cause{"文件夹不存在", "数据库所在的文件夹不存在。请检查 --db 给出的路径后重新启动。"},
    Cause{"无法创建文件夹", "无法创建数据目录。请检查用户目录的权限或剩余空间后重新启动。"},
    Cause{"无法连接数据库服务器",
          "无法连接数据库服务器。请确认服务器已启动、地址和用户正确后重新启动。"},
    Cause{"database is locked", "数据库正被其他程序锁定。请关闭占用它的程序后重新启动。"},
    Cause{"用户列表", "找不到指定的用户。请用“用户列表”中的代码或姓名重新启动。"},
    Cause{"文件已存在", "该文件已存在，--demo-accounts 只新建演示数据库。请换一个新文件名。"},
};

}  // namespace

StartupErrorText DescribeStartupError(const QString &error) {
    // The first marker found wins, so table order decides for a text that holds two. The match is
    // case-sensitive.
    for (const Cause &cause : kCauses) {
        if (error.contains(QString::fromUtf8(cause.marker)))
            return {QString::fromUtf8(cause.lead), error};
    }
    return {QStringLiteral("qvhost 无法启动。请按下面的详细信息处理后重新启动。"), error};
}

void ShowStartupError(const QString &error, bool unattended) {
    const QString platform = QGuiApplication::platformName();
    // exec() blocks until someone closes the box, so a run nobody watches has to leave before it.
    if (unattended || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal"))
        return;
    const StartupErrorText text = DescribeStartupError(error);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("qvhost"), text.lead, QMessageBox::Ok);
    box.setInformativeText(QStringLiteral("详细信息："));
    box.setDetailedText(text.details);
    box.exec();
}

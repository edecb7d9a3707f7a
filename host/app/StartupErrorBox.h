#pragma once

#include <QString>

// What a person is told when qvhost cannot start: one Chinese sentence that says what happened
// and what to do, with the error's own text (the driver's words) as details.
struct StartupErrorText {
    QString lead;
    QString details;
};
StartupErrorText DescribeStartupError(const QString &error);

// Shows it in a message box when there is a display to show it on (not offscreen, not for a
// run without a user); stderr has it either way.
void ShowStartupError(const QString &error, bool unattended);

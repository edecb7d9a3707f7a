#pragma once

#include <QStringList>

#include "platform/data/Exceptions.h"

// The value of the command-line option at `i` (the next argument), moving `i` onto it; an
// option given last or with an empty value is an error that names it.
inline QString OptionValue(const QStringList &arguments, qsizetype &i) {
    if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
        throw Exception("选项 " + arguments[i].toStdString() + " 缺少参数");
    return arguments[++i];
}

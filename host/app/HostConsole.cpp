/*
 * Turns each message into one UTF-8 line; stdout is flushed per line so piped output arrives
 * promptly.
 */
#include "host/app/HostConsole.h"

#include <QString>
#include <cstdio>

void say(const QString &line) {
    std::printf("qvhost: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void complain(const QString &line) {
    std::fprintf(stderr, "qvhost: %s\n", line.toUtf8().constData());
}

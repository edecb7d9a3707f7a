#pragma once

class QString;

// qvhost's lines for whoever started it, each prefixed "qvhost: ": what it did on stdout, what
// went wrong on stderr.
void say(const QString &line);
void complain(const QString &line);

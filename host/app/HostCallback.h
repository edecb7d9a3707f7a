#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "context/SwitchRec.h"

// The host executable is linked with ENABLE_EXPORTS; this marks what the module finds in it.
#define QV_HOST_EXPORT __attribute__((visibility("default")))

// The host's FindActionCallBack (exported from the executable, found by the module with
// dlsym): it shows the action in the main window and prints it on stdout.
extern "C" QV_HOST_EXPORT void QV_STDCALL FindActionCallBack(const char *action, const char *kind,
                                                             std::int32_t flag, SwitchRec record);

// One line describing a call: the action, the index, the date and the person key.
QString DescribeHostAction(const char *action, const char *kind, std::int32_t flag,
                           const SwitchRec &record);

// Receives each description (the main window's status bar); empty: only stdout.
void SetHostActionReporter(std::function<void(const QString &)> reporter);

// Acts on each call after it was reported (the host's views); empty: nothing more.
void SetHostActionHandler(std::function<void(const char *action, const SwitchRec &record)> handler);

#pragma once

#include "context/SwitchRec.h"

// Asks the host to open its view for `action` with `record`. Does nothing when the host
// executable does not export FindActionCallBack.
void sendHostAction(const char *action, const SwitchRec &record);

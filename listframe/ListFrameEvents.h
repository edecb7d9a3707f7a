#pragma once

#include <cstdint>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/Event.h"
#include "platform/data/Variant.h"
#include "platform/widgets/EnumSet.h"

class QObject;

// The owner loads or reloads the list; it may open, requery or replace the dataset it is given.
using TRefreshEvent = TEvent<void(TDataSet *&ADataSet)>;
// NodeID arrives Null; the owner may leave the key of the record it created in it.
using TAddNodeEvent = TEvent<bool(Variant &NodeID)>;
// Edit, delete, open, verify, undo and cancel verification: True means reload.
using TEditNodeEvent = TEvent<bool(const Variant &NodeID)>;
using TCanSelectEvent = TEvent<void(const Variant &NodeID, bool &CanSelect)>;
using TMultiSelectAction = TEvent<void(QObject *Sender, Variant &ASelects, const std::string &act)>;

enum TVerifyMode : std::uint8_t { vmUndo, vmUnVerify };

// One bit per mode: bit 0 vmUndo, bit 1 vmUnVerify.
using TVerifyModes = TSet<TVerifyMode>;

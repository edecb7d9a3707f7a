#pragma once

#include <string_view>

#include "platform/data/Event.h"

class QObject;
class TMenuItem;
class TPopupMenu;

// The item at a path of captions separated by "|" ("显示|收入|金额"), starting at the menu's top
// level; with `create`, missing items are appended on the way. The item reached gets `onClick`
// as its click handler, also when that is empty. nullptr without a menu, for an empty path or
// an empty part, and for a missing item when `create` is off.
TMenuItem *FindMenuPath(TPopupMenu *menu, std::string_view path, bool create,
                        TEvent<void(QObject *sender)> onClick);

#pragma once

// The host's utility package: message box, INI access, dates, string helpers, the variant list,
// list sort. Built as the shared library qvLib (host and module share it, and with it the
// settings-file path `IniFilename` the host sets). Its controls are in qvControls.h.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"
#include "qvLib_export.h"

class QWidget;

// Message-box flags: the Windows MB_ values the host's box takes.
inline constexpr int kMbIconStop = 16;
inline constexpr int kMbIconQuestion = 32;
inline constexpr int kMbIconWarning = 48;
inline constexpr int kMbIconInformation = 64;

// A modal box with an OK button; `flags` choose the icon. Its result is not read.
QV_LIB_EXPORT void qvMsgBox(const std::string &text, const std::string &caption, int flags);

// Replaces the message box (tests see what would have been shown); an empty function restores
// the real one.
using MsgBoxHook = std::function<void(const std::string &text, const std::string &caption, int)>;
QV_LIB_EXPORT void SetMsgBoxHook(MsgBoxHook hook);

// The integer stored under section/key of the INI file at `path`; `value` keeps what it held
// when there is none (callers set it to 0 first).
QV_LIB_EXPORT void ReadIniValue(const std::string &path, const std::string &section,
                                const std::string &key, std::int32_t &value);

// "yyyy-MM-dd" and back. The reader accepts what the writer writes and raises EVariantError on
// anything else; `defaultDate` is kept for the signature of the original and not used.
QV_LIB_EXPORT std::string qvDateToStr(double date);
QV_LIB_EXPORT double qvStrToDateTime(const std::string &text, double defaultDate);

// The pieces of `text` between separators, in order.
QV_LIB_EXPORT std::vector<std::string> StrToArray(const std::string &text, char separator);

// True for a text of one character that is a digit 0-9.
QV_LIB_EXPORT bool isNumeric(std::string_view oneChar);

QV_LIB_EXPORT Variant IIF(bool condition, const Variant &whenTrue, const Variant &whenFalse);

// Sorts a list of pointers in place with a compare of two items (<0, 0, >0); a list of one item
// or none is left alone.
QV_LIB_EXPORT void doListSort(std::vector<void *> &list, int (*compare)(void *, void *));

// The host's settings file, set by the host.
QV_LIB_EXPORT std::string &IniFilename();

// A list of variants in insertion order with a hash index beside it, so IndexOf stays O(1) on
// average; arrays are found element by element.
class QV_LIB_EXPORT TVariantList {
public:
    TVariantList();
    ~TVariantList();
    TVariantList(const TVariantList &) = delete;
    TVariantList &operator=(const TVariantList &) = delete;

    int Add(const Variant &value);        // returns its index
    const Variant &Get(int index) const;  // raises EVariantError when out of range
    void Delete(int index);
    int IndexOf(const Variant &value) const;  // -1 when absent; the first equal entry
    // Room for `count` entries in all, so a long run of Adds does not regrow the index.
    void Reserve(int count);
    void Clear();
    int Count() const;

private:
    struct Impl;
    Impl *m_impl;  // Owned.
};

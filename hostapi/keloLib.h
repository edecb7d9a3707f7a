#pragma once

// The host's service package as the module sees it: the business-service gateway, the rowset
// XML reader, the business-date truncation, the library loader, the wait form and the ADO field
// reader. Built as the shared library keloLib, which the host and every module load once, so the
// provider the host installs is the one every module's call reaches.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hostapi/core/BusinessRequest.h"
#include "hostapi/core/Trunc.h"
#include "keloLib_export.h"
#include "platform/data/Recordset.h"
#include "platform/data/Variant.h"

// What stands behind the gateway: the host installs one at start-up. Called from the
// user-interface thread and from workers at the same time. Returns below 0 on failure with
// `error` set (possibly empty); otherwise `reply` holds the reply XML.
class QV_KELO_EXPORT IBusinessService {
public:
    virtual ~IBusinessService();
    virtual int call(const std::string &method, const std::string &param, std::string &reply,
                     std::string &error) = 0;
    // What the gateway calls: the request already read, its attributes at hand. The default
    // passes the text on to call().
    virtual int invoke(const std::string &method, const BusinessRequest &request,
                       std::string &reply, std::string &error) {
        return call(method, request.text, reply, error);
    }
    // A worker thread's start and end of gateway use (COM initialisation on the original
    // platform): per-thread database connections are made and dropped here.
    virtual void threadAttach() {}
    virtual void threadDetach() {}
};

// Installs the process-wide provider (nullptr removes it). Not owned by the gateway: the host
// keeps it alive while calls may be made.
QV_KELO_EXPORT void SetBusinessService(IBusinessService *service);

// The gateway. Below 0: failure, `error` is a message or empty. Otherwise `reply` holds the
// reply XML as text. Never throws: no provider, a provider that throws, a request that is not
// well-formed XML all give a result below 0 with a clear error text.
QV_KELO_EXPORT int BussinessMethod(const std::string &method, const std::string &param,
                                   Variant &reply, std::string &error);

// RAII for a worker's use of the gateway: attaches the calling thread, detaches on exit.
class QV_KELO_EXPORT TGatewayThreadScope {
public:
    TGatewayThreadScope();
    ~TGatewayThreadScope();
    TGatewayThreadScope(const TGatewayThreadScope &) = delete;
    TGatewayThreadScope &operator=(const TGatewayThreadScope &) = delete;

private:
    // The provider installation this scope attached to: detaching goes to the same one only.
    std::uint64_t m_generation = 0;
};

// The reply XML (ADO persisted rowset) as a recordset on its first record, or nullptr. When
// `reason` is given it receives why there is none (for logging).
QV_KELO_EXPORT RecordsetPtr XmlToRecordSet(std::string_view xml, std::string *reason = nullptr);
// The same on a reply handed over (XmlToRecordSet(reply.takeString())): parsed in place, no
// copy of the text is made.
QV_KELO_EXPORT RecordsetPtr XmlToRecordSet(std::string &&xml, std::string *reason = nullptr);
inline RecordsetPtr XmlToRecordSet(const char *xml, std::string *reason = nullptr) {
    return XmlToRecordSet(std::string_view(xml ? xml : ""), reason);
}

// Looks up `exportName` in the host library `dllName` ("qvCommon.dll" resolves to
// libqvCommon.so in the host's library folder, which is beside the host executable in the build
// folder, then on the loader path). nullptr when the library
// or the export is missing. Libraries are opened with RTLD_NOW and absolute paths only.
QV_KELO_EXPORT void *GetLibProcAddress(const std::string &dllName, const std::string &exportName);

// The host executable's own export (dlopen(nullptr)), or nullptr.
QV_KELO_EXPORT void *GetHostProcAddress(const std::string &exportName);

// A small modeless wait window; a second show only changes its text.
QV_KELO_EXPORT void ShowWaitForm(const std::string &text);
QV_KELO_EXPORT void CloseWaitForm();
// A progress bar under the wait form's text: `done` of `total` (total <= 0 hides the bar).
// Painted at once, without processing events, so no input or timer runs inside the caller's
// work; nothing happens while no wait form is shown.
QV_KELO_EXPORT void SetWaitFormProgress(std::int64_t done, std::int64_t total);

// A "取消" button on the wait form that calls `onCancel` on the user-interface thread; an empty
// function removes it (as does closing the form). Only useful while the caller keeps the event
// loop turning, e.g. while a worker does the work.
QV_KELO_EXPORT void SetWaitFormCancel(std::function<void()> onCancel);

// Replaces the wait form (tests see the texts): show(text) and close(). Empty functions restore
// the real window. cancel receives what SetWaitFormCancel offers (empty when it is withdrawn).
struct WaitFormHook {
    std::function<void(const std::string &)> show;
    std::function<void()> close;
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    std::function<void(const std::function<void()> &onCancel)> cancel;
};
QV_KELO_EXPORT void SetWaitFormHook(WaitFormHook hook);

// The ADO field reader: the current row's value of `field` as a Variant suitable for locating the
// record again (Numeric values keep their exact decimal value as a float or integer).
QV_KELO_EXPORT Variant ReadFieldValue(const Recordset &recordset, std::string_view field);

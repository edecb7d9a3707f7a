#include "host/tools/qvload/Desktop.h"

#include <optional>
#include <random>
#include <thread>

#include "host/service/ServiceCatalogue.h"
#include "host/tools/qvload/DesktopService.h"
#include "host/tools/qvload/ServerUsage.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writers choose among the first open exceptions of the list: the ones every user sees first.
constexpr int kHotExceptions = 16;

struct OpenException {
    std::int64_t ztbh;
    std::int64_t errCode;
    std::string errText;
};

std::int64_t microsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

std::vector<OpenException> firstOpenExceptions(const std::string &reply) {
    std::vector<OpenException> out;
    const RecordsetPtr rs = XmlToRecordSet(reply);
    if (!rs)
        return out;
    const int ztbh = rs->fieldIndex("l_ztbh");
    const int code = rs->fieldIndex("l_errCode");
    const int text = rs->fieldIndex("vc_error");
    for (rs->MoveFirst(); !rs->EOF_() && static_cast<int>(out.size()) < kHotExceptions;
         rs->MoveNext())
        out.push_back(
            {rs->value(ztbh).toInt(), rs->value(code).toInt(), rs->value(text).toString()});
    return out;
}

// Calls a write method and files the outcome; true when the desktop was told it succeeded.
bool write(const char *method, const std::string &request, LatencyLog &log) {
    Variant reply;
    std::string error;
    const Clock::time_point start = Clock::now();
    const int rc = BussinessMethod(method, request, reply, error);
    const std::int64_t micros = microsSince(start);
    if (rc >= 0) {
        log.success(method, micros);
        return true;
    }
    if (error == kRecordChangedText)
        log.conflict(method);
    else
        log.error(method, error);
    return false;
}

// The version of an account set as a desktop reads it; 0 when it could not be read.
std::int64_t shownVersion(int ztbh, LatencyLog &log) {
    const char *method = "Account_Set_Record";
    Variant reply;
    std::string error;
    const Clock::time_point start = Clock::now();
    const int rc =
        BussinessMethod(method, "<Param Ztbh=\"" + std::to_string(ztbh) + "\"/>", reply, error);
    const std::int64_t micros = microsSince(start);
    if (rc < 0) {
        log.error(method, error);
        return 0;
    }
    log.success(method, micros);
    const RecordsetPtr rs = XmlToRecordSet(reply.toString());
    if (!rs || rs->RecordCount() <= 0)
        return 0;
    rs->MoveFirst();
    return rs->value("l_version").toInt();
}

struct Backend {
    bool asked = false;  // the server answered which it is
    int pid = 0;         // 0: not known, or not this desktop's alone
    int socket = -1;
};

// The backend behind this thread's reading connection, and this end of its socket.
Backend backendOfThread() {
    Variant reply;
    std::string error;
    if (BussinessMethod(kBackendPidMethod, "<Param/>", reply, error) < 0)
        return {};
    const RecordsetPtr rs = XmlToRecordSet(reply.toString());
    if (!rs || rs->RecordCount() <= 0)
        return {};
    rs->MoveFirst();
    Backend backend;
    backend.asked = true;
    backend.pid = static_cast<int>(rs->value(0).toInt());
    if (!rs->value(1).isNull()) {
        backend.socket = socketBetweenPorts(static_cast<int>(rs->value(1).toInt()),
                                            static_cast<int>(rs->value(2).toInt()));
        // The server's client is not this process (a pooler between): its backend serves
        // others too, so its cost is not this desktop's.
        if (backend.socket < 0)
            backend.pid = 0;
    }
    return backend;
}

std::optional<ServerUsage> usageNow(bool postgres, const Backend &backend) {
    if (!postgres)
        return threadUsage();
    return backend.pid > 0 ? backendUsage(backend.pid, backend.socket) : std::nullopt;
}

}  // namespace

std::string exceptionKey(std::int64_t ztbh, std::int64_t errCode, const std::string &errText) {
    return std::to_string(ztbh) + "|" + std::to_string(errCode) + "|" + errText;
}

DesktopResult runDesktop(const DesktopPlan &plan) {
    DesktopResult result;
    const DesktopServiceScope service(*plan.catalogue, *plan.settings);
    TGatewayThreadScope gateway;
    std::mt19937_64 rng(static_cast<std::uint64_t>(plan.id) * 7919 + 1);
    const std::string request = "<Param Ywrq=\"" + std::to_string(plan.businessDay) + "\" />";

    // Desktops do not start in step: each begins somewhere in its first period.
    const auto period = std::chrono::milliseconds(plan.periodMs);
    auto next =
        Clock::now() + std::chrono::milliseconds(
                           plan.periodMs > 0 ? rng() % static_cast<unsigned>(plan.periodMs) : 0);
    bool first = true;
    Backend backend;
    while (true) {
        std::this_thread::sleep_until(std::min(next, plan.end));
        if (Clock::now() >= plan.end)
            break;
        // A refresh that took longer than the period is followed by one at once, not by one for
        // each period missed: a desktop's timer fires once for all of them.
        next += period;
        if (next < Clock::now())
            next = Clock::now() + period;
        std::vector<OpenException> open;
        // The backend is known before the first refresh, so that its cold reads are measured
        // as well as the refreshes after them.
        if (first && plan.postgres)
            backend = backendOfThread();
        for (const char *method : {"ProcessOverview", "ProcessException", "ZZJDZL_Chart_List"}) {
            Variant reply;
            std::string error;
            const std::optional<ServerUsage> before = usageNow(plan.postgres, backend);
            const Clock::time_point start = Clock::now();
            const int rc = BussinessMethod(method, request, reply, error);
            const std::int64_t micros = microsSince(start);
            const std::optional<ServerUsage> after = usageNow(plan.postgres, backend);
            if (rc < 0) {
                if (first && error.find("无法连接数据库服务器") != std::string::npos) {
                    result.connectFailed = true;
                    result.connectError = error;
                    result.connectFailMicros = micros;
                    return result;  // the user sees the message; this desktop is done
                }
                result.log.error(method, error);
                continue;
            }
            if (plan.postgres && !backend.asked)
                backend = backendOfThread();  // the connection is there now
            // A desktop's first answer is a full read: filed apart, so that the refreshes'
            // figures are those of a desktop that runs all day.
            const std::string filed = first ? std::string(method) + kColdReadSuffix : method;
            if (first)
                result.log.success(filed, micros);
            else
                result.log.refreshed(filed, microsSince(plan.start) - micros, micros);
            const std::string text = reply.takeString();
            if (before && after)
                result.log.cost(
                    filed, {after->cpuSeconds - before->cpuSeconds, after->bytes - before->bytes,
                            static_cast<std::int64_t>(text.size())});
            if (plan.role == DesktopRole::Clearer && std::string_view(method) == "ProcessException")
                open = firstOpenExceptions(text);
        }
        if (first)
            result.firstAnswersAt = microsSince(plan.start);
        first = false;
        if (plan.role == DesktopRole::Clearer && !open.empty()) {
            const OpenException &e = open[rng() % open.size()];
            const std::string clear = "<Param Ywrq=\"" + std::to_string(plan.businessDay) +
                                      "\" Ztbh=\"" + std::to_string(e.ztbh) + "\" ErrCode=\"" +
                                      std::to_string(e.errCode) + "\" ErrText=\"" +
                                      escapeXmlAttribute(e.errText) + "\"/>";
            if (write("Liquidate_Exception", clear, result.log))
                result.cleared.push_back(exceptionKey(e.ztbh, e.errCode, e.errText));
        } else if (plan.role == DesktopRole::Verifier) {
            // The demo's account sets have no maker, so the maker-checker rule never refuses
            // these desktops. A desktop names the version it was shown: it reads the record
            // first, as a user looks at it before verifying.
            const int ztbh = 1 + static_cast<int>(rng() % kHotAccountSets);
            const bool verify = rng() % 2 == 0;
            const std::int64_t version = shownVersion(ztbh, result.log);
            const std::string request = "<Param Ztbh=\"" + std::to_string(ztbh) + "\" Version=\"" +
                                        std::to_string(version) + "\" User=\"desk" +
                                        std::to_string(plan.id) + "\"/>";
            if (version > 0 &&
                write(verify ? "Account_Set_Verify" : "Account_Set_UnVerify", request, result.log))
                result.verifications.emplace_back(ztbh, verify ? 1 : -1);
        }
    }
    return result;
}

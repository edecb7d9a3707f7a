#pragma once

// A business service for tests: canned replies per method, every request recorded with its
// attributes. Installed for the lifetime of the object. Workers call it beside the test's own
// thread: handlers and the record are guarded, and a handler runs outside the lock, so one that
// is held (ReplyGate) blocks only its caller.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostapi/core/RowsetXml.h"
#include "hostapi/keloLib.h"

struct RecordedCall {
    std::string method;
    BusinessRequest request;
};

class FakeBusinessService : public IBusinessService {
public:
    using Handler =
        std::function<int(const BusinessRequest &, std::string &reply, std::string &error)>;

    FakeBusinessService() { SetBusinessService(this); }
    ~FakeBusinessService() override { SetBusinessService(nullptr); }
    FakeBusinessService(const FakeBusinessService &) = delete;
    FakeBusinessService &operator=(const FakeBusinessService &) = delete;

    void on(const std::string &method, Handler handler) {
        std::lock_guard lock(m_mutex);
        m_handlers[method] = std::move(handler);
    }
    void reply(const std::string &method, std::string xml, int result = 0) {
        on(method, [xml = std::move(xml), result](const BusinessRequest &, std::string &reply,
                                                  std::string &) {
            reply = xml;
            return result;
        });
    }
    void fail(const std::string &method, std::string error, int result = -1) {
        on(method, [error = std::move(error), result](const BusinessRequest &, std::string &,
                                                      std::string &out) {
            out = error;
            return result;
        });
    }

    int call(const std::string &, const std::string &, std::string &, std::string &error) override {
        error = "the gateway calls invoke()";
        return -99;
    }
    int invoke(const std::string &method, const BusinessRequest &request, std::string &reply,
               std::string &error) override {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            calls.push_back({method, request});
            const auto it = m_handlers.find(method);
            if (it != m_handlers.end())
                handler = it->second;
        }
        if (!handler) {
            error = "未知的业务方法：" + method;
            return -1;
        }
        return handler(request, reply, error);
    }

    std::vector<RecordedCall> callsOf(const std::string &method) const {
        std::lock_guard lock(m_mutex);
        std::vector<RecordedCall> result;
        for (const RecordedCall &c : calls) {
            if (c.method == method)
                result.push_back(c);
        }
        return result;
    }

    // Read directly only while no worker calls the service.
    std::vector<RecordedCall> calls;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
};

// Holds the replies of a handler until it is opened: a request that is slow on purpose.
// hold(handler) gives the held handler; waiting() tells how many callers are held right now.
class ReplyGate {
public:
    ~ReplyGate() { open(); }

    FakeBusinessService::Handler hold(FakeBusinessService::Handler handler) {
        return [this, handler = std::move(handler)](const BusinessRequest &request,
                                                    std::string &reply, std::string &error) {
            {
                std::unique_lock lock(m_mutex);
                ++m_waiting;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_open; });
                --m_waiting;
            }
            return handler(request, reply, error);
        };
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Until `count` callers are held; false when that does not happen within `seconds`.
    bool awaitWaiting(int count, int seconds = 10) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds),
                                  [&] { return m_waiting >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

// A handler giving `xml` (result 0).
inline FakeBusinessService::Handler Replying(std::string xml) {
    return [xml = std::move(xml)](const BusinessRequest &, std::string &reply, std::string &) {
        reply = xml;
        return 0;
    };
}

inline std::string RowsetXml(std::vector<RsField> fields,
                             const std::vector<std::vector<Variant>> &rows) {
    RowsetXmlWriter writer(std::move(fields));
    for (const auto &row : rows)
        writer.addRow(row.data(), row.size());
    return writer.finish();
}

// The database clock's reply: one dateTime value.
inline std::string DatabaseDateXml(double oleDate) {
    return RowsetXml({{"d_now", RsType::DateTime}}, {{Variant::fromDate(oleDate)}});
}

// A system parameter's reply.
inline std::string SysParamXml(const std::string &value) {
    return RowsetXml({{"vc_value", RsType::Text}, {"vc_name", RsType::Text}},
                     {{Variant(value), Variant("参数")}});
}

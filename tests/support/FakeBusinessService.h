#pragma once

// A business service for tests: canned replies per method, every request recorded with its
// attributes. Installed for the lifetime of the object.

#include <functional>
#include <map>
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

    void on(const std::string &method, Handler handler) { m_handlers[method] = std::move(handler); }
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
        calls.push_back({method, request});
        const auto it = m_handlers.find(method);
        if (it == m_handlers.end()) {
            error = "未知的业务方法：" + method;
            return -1;
        }
        return it->second(request, reply, error);
    }

    std::vector<RecordedCall> callsOf(const std::string &method) const {
        std::vector<RecordedCall> result;
        for (const RecordedCall &c : calls) {
            if (c.method == method)
                result.push_back(c);
        }
        return result;
    }

    std::vector<RecordedCall> calls;

private:
    std::map<std::string, Handler> m_handlers;
};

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

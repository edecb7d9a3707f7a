#include "host/service/RequestBinding.h"

#include <QVariant>
#include <charconv>
#include <cstdint>
#include <optional>

namespace {

template <typename T>
std::optional<T> number(const std::string &text) {
    T value{};
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

bool bindRequest(QSqlQuery &query, const CatalogueMethod &method,
                 const CatalogueStatement &statement, const BusinessRequest &request,
                 std::string &error) {
    for (const std::string &name : statement.placeholders) {
        const CatalogueParam &param = *method.param(name);
        const std::string *text = request.find(name);
        QVariant value;
        if (!text) {
            if (!param.optional) {
                error = "业务方法 " + method.name + " 缺少参数 " + param.name;
                return false;
            }
        } else if (param.type == ParamType::Text) {
            value = QString::fromStdString(*text);
        } else if (param.type == ParamType::Integer) {
            const auto n = number<std::int64_t>(*text);
            if (!n) {
                error = "业务方法 " + method.name + " 的参数 " + param.name + " 不是整数：“" +
                        text->substr(0, 60) + "”";
                return false;
            }
            value = QVariant::fromValue<qlonglong>(*n);
        } else {
            const auto d = number<double>(*text);
            if (!d) {
                error = "业务方法 " + method.name + " 的参数 " + param.name + " 不是数值：“" +
                        text->substr(0, 60) + "”";
                return false;
            }
            value = *d;
        }
        query.bindValue(QString::fromStdString(":" + name), value);
    }
    return true;
}

/*
 * Turns the text attributes of a business request into typed values and binds them to a query by
 * placeholder name. bindRequest first has requestValues walk the statement's placeholders and
 * convert each attribute as its declared parameter says. The resulting vector runs parallel to
 * statement.placeholders, so one index gives both value and name. Everything is converted before
 * the first bind, so a refused request leaves the query untouched.
 */
#include "host/service/RequestBinding.h"

#include <QVariant>
#include <charconv>
#include <optional>

namespace {

template <typename T>
std::optional<T> number(const std::string &text) {
    T value{};
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12a" stops at the "a" and gives nullopt, as do "", " 12"
    // and a value outside the range of T.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

bool requestValues(const CatalogueMethod &method, const CatalogueStatement &statement,
                   const BusinessRequest &request, std::vector<RequestValue> &values,
                   std::string &error) {
    values.clear();
    values.reserve(statement.placeholders.size());
    for (const std::string &name : statement.placeholders) {
        // The statement must be one checked against method.params: the catalogue refuses an
        // undeclared placeholder on loading, which makes this lookup non-null. Since and Keys are
        // declared for the changes statements only and are not in params.
        const CatalogueParam &param = *method.param(name);
        const std::string *text = request.find(name);
        RequestValue value;
        if (!text) {
            if (!param.optional) {
                error = "业务方法 " + method.name + " 缺少参数 " + param.name;
                return false;
            }
        } else if (param.type == ParamType::Text) {
            value.kind = RequestValue::Kind::Text;
            // Points into `request`, which therefore has to outlive `values`.
            value.text = text;
        } else if (param.type == ParamType::Integer) {
            const auto n = number<std::int64_t>(*text);
            if (!n) {
                error = "业务方法 " + method.name + " 的参数 " + param.name + " 不是整数：“" +
                        text->substr(0, 60) + "”";
                return false;
            }
            value.kind = RequestValue::Kind::Integer;
            value.integer = *n;
        } else {
            const auto d = number<double>(*text);
            if (!d) {
                error = "业务方法 " + method.name + " 的参数 " + param.name + " 不是数值：“" +
                        text->substr(0, 60) + "”";
                return false;
            }
            value.kind = RequestValue::Kind::Float;
            value.number = *d;
        }
        values.push_back(value);
    }
    return true;
}

bool bindRequest(QSqlQuery &query, const CatalogueMethod &method,
                 const CatalogueStatement &statement, const BusinessRequest &request,
                 std::string &error) {
    std::vector<RequestValue> values;
    if (!requestValues(method, statement, request, values, error))
        return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const RequestValue &v = values[i];
        QVariant bound;
        switch (v.kind) {
            // The QVariant stays invalid, which Qt SQL binds as NULL.
            case RequestValue::Kind::Null:
                break;
            case RequestValue::Kind::Integer:
                bound = QVariant::fromValue<qlonglong>(v.integer);
                break;
            case RequestValue::Kind::Float:
                bound = v.number;
                break;
            case RequestValue::Kind::Text:
                bound = QString::fromStdString(*v.text);
                break;
        }
        query.bindValue(QString::fromStdString(":" + statement.placeholders[i]), bound);
    }
    return true;
}

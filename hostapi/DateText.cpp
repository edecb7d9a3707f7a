/*
 * Converts between a day-count date and its yyyy-MM-dd text. Both directions raise EVariantError
 * with a translated message instead of returning a substitute date.
 */
#include <QCoreApplication>
#include <cmath>
#include <cstdio>

#include "hostapi/qvLib.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

std::string qvDateToStr(double date) {
    // The time of day is cut off towards zero, because in OLE dates the fraction of a negative
    // number still counts forward within its day: -1.25 is 06:00 on day -1, so the day is -1, not
    // -2.
    const auto parts = std::isfinite(date) ? decodeOleDate(std::trunc(date)) : std::nullopt;
    if (!parts)
        throw EVariantError(QCoreApplication::translate("DateText", "日期超出范围：%1")
                                .arg(QString::fromStdString(std::to_string(date)))
                                .toStdString());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", parts->year, parts->month, parts->day);
    return buf;
}

double qvStrToDateTime(const std::string &text, double /*defaultDate*/) {
    // Exactly yyyy-MM-dd: what qvDateToStr writes, nothing looser.
    OleDateParts p;
    // The length test comes first and short-circuits the rest, which keeps the fixed positions
    // used here and in digits inside the text.
    bool ok = text.size() == 10 && text[4] == '-' && text[7] == '-';
    auto digits = [&](std::size_t from, std::size_t count, int &value) {
        value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    ok = ok && digits(0, 4, p.year) && digits(5, 2, p.month) && digits(8, 2, p.day);
    const auto date = ok ? encodeOleDate(p) : std::nullopt;
    if (!date)
        throw EVariantError(
            QCoreApplication::translate("DateText", "“%1”不是有效的日期（格式 yyyy-MM-dd）")
                .arg(QString::fromStdString(text))
                .toStdString());
    return *date;
}

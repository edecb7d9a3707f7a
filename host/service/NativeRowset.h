#pragma once

// The rowset reply of a read method written straight from the driver's own value texts: the
// common values (integers into integer and text columns, texts into text columns) are copied
// or escaped as they come; any other value makes its row go the Qt Sql path's way (the value as
// Qt Sql would give it, converted and checked as there), so the reply is byte for byte the one
// that path writes.

#include <QVariant>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/service/SqlReply.h"
#include "hostapi/core/RowsetXml.h"

class NativeRowset {
public:
    // `expectedBytes` reserves the reply once (0: grown as it comes).
    NativeRowset(const CatalogueMethod &method, std::vector<RsField> fields,
                 const ReplyLimits &limits, std::size_t expectedBytes);
    NativeRowset(const NativeRowset &) = delete;
    NativeRowset &operator=(const NativeRowset &) = delete;

    std::size_t width() const { return m_writer.fields().size(); }
    RsType type(std::size_t column) const { return m_writer.fields()[column].type; }

    // Raises the row cap's Exception past it; where the row begins.
    std::size_t beginRow() {
        if (++m_rows > m_limits.rows)
            throwRowCap(m_limits);
        m_rowStart = m_out.size();
        m_out += "\t<z:row";
        return m_rowStart;
    }
    // The reply so far.
    std::size_t size() const { return m_out.size(); }
    // A value whose text is already the reply's (an integer's decimal digits).
    void plain(std::size_t column, std::string_view text) {
        m_out += m_writer.attributeStart(column);
        m_out += text;
        m_out += '\'';
    }
    // The attribute's start, the digits and the closing quote in one append.
    void integer(std::size_t column, std::int64_t value) {
        const std::string &start = m_writer.attributeStart(column);
        char text[96];
        if (start.size() > sizeof text - 24) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            return plain(column, std::string_view(digits, static_cast<std::size_t>(end - digits)));
        }
        start.copy(text, start.size());
        char *end = std::to_chars(text + start.size(), text + sizeof text - 1, value).ptr;
        *end++ = '\'';
        m_out.append(text, end);
    }
    void text(std::size_t column, std::string_view text);
    // The same for a text that must be well-formed UTF-8 of XML characters; false (the row
    // left to rewriteRow) otherwise.
    bool xmlText(std::size_t column, std::string_view text);
    // A date or timestamp text (SQLite keeps them as texts) into a column of a date type, written
    // as the Qt Sql path writes it; false (nothing written) for a text that path must judge.
    bool dateText(std::size_t column, std::string_view text);
    // Raises the byte cap's Exception past it.
    void endRow() {
        m_out += "/>\n";
        checkBytes();
    }
    // Drops what the row wrote and writes it from `values`, the row as Qt Sql gives it; raises
    // Exception for a value that does not fit its column.
    void rewriteRow(const std::vector<QVariant> &values);

    std::string finish() { return m_writer.finish(); }

    // Whether an integer fits a column of an integer type.
    static bool fits(RsType type, std::int64_t value);

private:
    void checkBytes() const {
        if (static_cast<std::int64_t>(m_out.size()) > m_limits.bytes)
            throwByteCap(m_limits);
    }

    const CatalogueMethod &m_method;
    ReplyLimits m_limits;
    RowsetXmlWriter m_writer;
    std::string &m_out;             // m_writer's
    std::vector<Variant> m_values;  // a row rewritten
    std::size_t m_rowStart = 0;
    std::int64_t m_rows = 0;
};

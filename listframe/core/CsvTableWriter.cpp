#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "listframe/core/TableExport.h"

namespace {

// Rows are gathered in one buffer and written in large blocks.
constexpr std::size_t kFlushAt = 1 << 20;

class CsvTableWriter final : public TableWriter {
public:
    explicit CsvTableWriter(const std::string &path) {
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file)
            fail();
        m_buffer.reserve(kFlushAt + 4096);
        // The byte order mark makes spreadsheets read the file as UTF-8.
        m_buffer += "\xEF\xBB\xBF";
    }
    ~CsvTableWriter() override {
        if (m_file)
            std::fclose(m_file);
    }

    void begin(const std::vector<ExportColumn> &columns) override {
        appendRecord(columns, &ExportColumn::title);
    }

    void row(std::span<const ExportCell> cells) override {
        appendRecord(cells, &ExportCell::text);
        if (m_buffer.size() >= kFlushAt)
            flush();
    }

    void finish() override {
        flush();
        // A full disk may only show at the flush or the close.
        if (std::fflush(m_file) != 0 || ::fsync(fileno(m_file)) != 0)
            fail();
        FILE *file = m_file;
        m_file = nullptr;
        if (std::fclose(file) != 0)
            fail();
    }

private:
    // One record: the texts `member` names, separated by commas, ended by CRLF.
    template <typename Items, typename Member>
    void appendRecord(const Items &items, Member member) {
        bool first = true;
        for (const auto &item : items) {
            if (!first)
                m_buffer += ',';
            first = false;
            AppendCsvField(m_buffer, item.*member);
        }
        m_buffer += "\r\n";
    }

    void flush() {
        if (!m_buffer.empty() &&
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            fail();
        m_buffer.clear();
    }

    [[noreturn]] void fail() const { throw std::runtime_error(std::strerror(errno)); }

    FILE *m_file = nullptr;
    std::string m_buffer;
};

}  // namespace

std::unique_ptr<TableWriter> MakeCsvTableWriter(const std::string &path) {
    return std::make_unique<CsvTableWriter>(path);
}

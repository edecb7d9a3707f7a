/*
 * Holds a reply as one text with the position of each row in it, so that changed rows can be
 * exchanged while the others are copied as they stand. During a read, columns() picks the key and
 * order columns, row() notes each row's place and rowsEnd() the end; finish() then makes a
 * KeyedRows of them, sorted if need be. mergeKeyedRows() walks a kept answer and a re-read side by
 * side, which works only because both are in the order of before(), and leaves both unchanged.
 * Input that does not fit raises KeyedRowsUnusable.
 */
#include "host/service/ChangeCacheRows.h"

#include <algorithm>
#include <cstdio>

#include "platform/data/AsciiFold.h"

namespace {

// Whether row `a` of `ra` stands before row `b` of `rb`.
bool before(const KeyedRows &ra, const KeyedRows::Place &a, const KeyedRows &rb,
            const KeyedRows::Place &b) {
    if (a.order != b.order)
        return a.order < b.order;
    // Only `ra` is asked, so both answers must be keyed alike. For text keys Place::key is an
    // index into each answer's own textKeys and says nothing about order.
    if (!ra.textKeyed)
        return a.key < b.key;
    return ra.textKeys[static_cast<std::size_t>(a.key)] <
           rb.textKeys[static_cast<std::size_t>(b.key)];
}

bool isTouched(const KeyedRows &rows, const KeyedRows::Place &p, const TouchedKeys &touched) {
    return rows.textKeyed ? touched.texts.contains(rows.textKeys[static_cast<std::size_t>(p.key)])
                          : touched.integers.contains(p.key);
}

}  // namespace

std::shared_ptr<const std::string> keptText(std::string reply) {
    // A spare of up to an eighth stays, to save a copy: 8 MB of text in a 16 MB buffer is shrunk,
    // in a 9 MB buffer it is not.
    if (reply.capacity() > reply.size() + reply.size() / 8)
        reply.shrink_to_fit();
    return std::make_shared<const std::string>(std::move(reply));
}

void TouchedKeys::add(const NativeValue &key) {
    if (key.null)  // no row has it
        return;
    if (key.integral)
        integers.insert(key.integer);
    else
        texts.emplace(key.text);
}

// Integers and texts share one array: 7 and a"b give [7,"a\"b"]. The order within each set is
// arbitrary.
std::string TouchedKeys::json() const {
    std::string out = "[";
    for (const std::int64_t k : integers) {
        if (out.size() > 1)
            out += ',';
        out += std::to_string(k);
    }
    for (const std::string &k : texts) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        for (const char c : k) {
            // Bytes from 0x80 up, as in UTF-8, pass unchanged. Without the cast below, a signed
            // char would make them negative and so escape them as control characters.
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + ']';
}

std::vector<std::size_t> KeyedRowsReader::columns(const std::vector<std::string> &names,
                                                  std::vector<bool> &hidden) {
    const CatalogueChanges &changes = *m_method.changes;
    // names.size() stands for "not found" in both.
    std::size_t key = names.size();
    std::size_t order = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The names as QSQLITE gives them, without double quotes.
        std::string name = names[i];
        std::erase(name, '"');
        // Matched before the declaration test below, so that an undeclared key or order column is
        // already known as such and gets hidden instead of refused.
        if (equalsIgnoringAsciiCase(name, changes.key))
            key = i;
        if (!changes.order.empty() && equalsIgnoringAsciiCase(name, changes.order))
            order = i;
        if (!m_method.column(name)) {
            if (i != key && i != order)
                throw KeyedRowsUnusable{};
            hidden[i] = true;  // read, not sent
        }
    }
    if (key == names.size() || (!changes.order.empty() && order == names.size()))
        throw KeyedRowsUnusable{};
    // Without an order column the key serves as both. As row() takes integer order values only,
    // such a method needs integer keys.
    if (order == names.size())
        order = key;
    return {key, order};
}

void KeyedRowsReader::row(const NativeValue *values, std::size_t begin, std::size_t) {
    const NativeValue &key = values[0];
    // The values come in the sequence columns() returned: key, then order.
    const NativeValue &order = values[1];
    if (key.null || order.null || !order.integral)
        throw KeyedRowsUnusable{};
    if (m_first) {
        m_rows.rowsBegin = begin;
        m_rows.textKeyed = !key.integral;
        // The first row settles whether keys are integers or texts; a later row of the other kind
        // could not be compared with it.
        m_first = false;
    } else if (m_rows.textKeyed == key.integral) {
        throw KeyedRowsUnusable{};
    }
    KeyedRows::Place place{order.integer, key.integer, begin};
    if (m_rows.textKeyed) {
        place.key = static_cast<std::int64_t>(m_rows.textKeys.size());
        m_rows.textKeys.emplace_back(key.text);
    }
    // An equal order and key also counts as unsorted, which sends the pair to sortRows(), where it
    // is refused.
    if (!m_rows.places.empty() && !before(m_rows, m_rows.places.back(), m_rows, place))
        m_unsorted = true;
    m_rows.places.push_back(place);
}

KeyedRows KeyedRowsReader::finish(std::string reply) {
    m_rows.rowsEnd = m_rowsEnd;
    if (m_first)
        m_rows.rowsBegin = m_rowsEnd;
    // Sorting only permutes the rows between head and tail, so rowsBegin and rowsEnd stay valid.
    if (m_unsorted)
        sortRows(reply);
    m_rows.text = keptText(std::move(reply));
    KeyedRows out = std::move(m_rows);
    m_rows = {};
    m_first = true;
    return out;
}

void KeyedRowsReader::sortRows(std::string &reply) {
    KeyedRows &rows = m_rows;
    std::vector<std::size_t> order(rows.places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return before(rows, rows.places[a], rows, rows.places[b]);
    });
    std::string text = reply.substr(0, rows.rowsBegin);
    text.reserve(reply.size());
    // The new places are gathered apart because rowEnd() reads the next row's old offset until the
    // loop is done. textKeys is not reordered, so the key indexes still hold.
    std::vector<KeyedRows::Place> places;
    places.reserve(order.size());
    for (const std::size_t i : order) {
        if (!places.empty() && !before(rows, places.back(), rows, rows.places[i]))
            throw KeyedRowsUnusable{};  // a key twice
        KeyedRows::Place p = rows.places[i];
        p.offset = text.size();
        places.push_back(p);
        text.append(reply, rows.places[i].offset, rows.rowEnd(i) - rows.places[i].offset);
    }
    text.append(reply, rows.rowsEnd);
    rows.places = std::move(places);
    reply = std::move(text);
}

KeyedRows mergeKeyedRows(const KeyedRows &kept, const TouchedKeys &touched, const KeyedRows &now) {
    // An empty re-read means that the touched rows are all gone, and there is nothing to compare.
    if (!now.places.empty()) {
        if (now.head() != kept.head() || (!kept.places.empty() && now.textKeyed != kept.textKeyed))
            throw KeyedRowsUnusable{};
        // An untouched key here would stand in the result beside its kept row.
        for (const KeyedRows::Place &p : now.places)
            if (!isTouched(now, p, touched))
                throw KeyedRowsUnusable{};
    }
    const std::string &old = *kept.text;
    const std::string &fresh = *now.text;
    KeyedRows out;
    out.textKeyed = kept.places.empty() ? now.textKeyed : kept.textKeyed;
    out.rowsBegin = kept.rowsBegin;
    out.places.reserve(kept.places.size() + now.places.size());
    auto text = std::make_shared<std::string>();
    // The reply keeps its size but for the touched rows: one reservation.
    text->reserve(old.size() + (now.rowsEnd - now.rowsBegin));
    text->append(old, 0, kept.rowsBegin);

    // A run of untouched rows goes with one append; its places move by the same distance.
    std::size_t runFrom = 0;  // first row of the run
    std::size_t runTo = 0;    // past its last
    // Example: kept rows at 10, 20 and 30 end at 40, and the second is replaced by one of 14
    // bytes. The first run is copied to 10, the fresh row lands at 20, and the last run moves from
    // 30 to 34, so rowsEnd becomes 44.
    const auto flush = [&] {
        if (runFrom == runTo)
            return;
        const std::size_t begin = kept.places[runFrom].offset;
        const std::size_t end = kept.rowEnd(runTo - 1);
        const std::size_t to = text->size();
        for (std::size_t i = runFrom; i < runTo; ++i) {
            KeyedRows::Place p = kept.places[i];
            p.offset = p.offset - begin + to;
            if (out.textKeyed) {
                // Dropped rows leave gaps in the old indexes, so text keys are numbered anew as
                // they are copied.
                p.key = static_cast<std::int64_t>(out.textKeys.size());
                out.textKeys.push_back(kept.textKeys[static_cast<std::size_t>(kept.places[i].key)]);
            }
            out.places.push_back(p);
        }
        text->append(old, begin, end - begin);
        runFrom = runTo;
    };
    const auto addFresh = [&](std::size_t j) {
        KeyedRows::Place p = now.places[j];
        p.offset = text->size();
        if (out.textKeyed) {
            p.key = static_cast<std::int64_t>(out.textKeys.size());
            out.textKeys.push_back(now.textKeys[static_cast<std::size_t>(now.places[j].key)]);
        }
        out.places.push_back(p);
        text->append(fresh, now.places[j].offset, now.rowEnd(j) - now.places[j].offset);
    };
    std::size_t j = 0;
    for (std::size_t i = 0; i < kept.places.size(); ++i) {
        const KeyedRows::Place &p = kept.places[i];
        if (isTouched(kept, p, touched)) {
            // The old row is skipped even if a fresh one exists; that one goes in where its own
            // order value puts it, which may be elsewhere.
            flush();
            runFrom = runTo = i + 1;
            continue;
        }
        if (j < now.places.size() && before(now, now.places[j], kept, p)) {
            flush();
            while (j < now.places.size() && before(now, now.places[j], kept, p))
                addFresh(j++);
            runFrom = runTo = i;
        }
        runTo = i + 1;
    }
    flush();
    // Fresh rows that sort after the last untouched row, or the whole re-read if no untouched row
    // is left.
    while (j < now.places.size())
        addFresh(j++);
    out.rowsEnd = text->size();
    text->append(old, kept.rowsEnd);
    out.text = std::move(text);
    return out;
}

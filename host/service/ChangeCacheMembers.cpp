/*
 * Keeps, for an aggregate, the group of each member and its share of each sum, so that a changed
 * member moves its group's totals without the others being read again. The groups are read first;
 * the start of the members' read then sorts and indexes them, because a member is stored with its
 * group's position. Later reads bring changed members as rows or as one packed text, and both end
 * in the same step, which takes back the old share and adds the new one. That step also notes a
 * group's totals before their first change, and writing the rows empties those notes. Input that
 * cannot be counted raises MembersUnusable and may leave the totals half moved, so the object must
 * then be dropped.
 */
#include "host/service/ChangeCacheMembers.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "hostapi/core/RowsetXml.h"
#include "platform/data/AsciiFold.h"
#include "platform/data/Exceptions.h"

namespace {

// A member key past this is not counted: the table by key stays at most 64 MB.
constexpr std::int64_t kMaxMemberKey = std::int64_t{1} << 24;
// A member's cell holds its group's index plus one in the upper 24 bits, so the highest index
// allowed, 2^24 - 2, still fits.
constexpr std::uint32_t kMaxGroups = (std::uint32_t{1} << 24) - 1;
// The low 8 bits of a cell hold the index of a share list; 255 lists take the indexes 0 to 254.
constexpr std::size_t kMaxShares = 255;

// The names as QSQLITE gives them, without double quotes.
std::string plainName(std::string name) {
    std::erase(name, '"');
    return name;
}

bool integerType(RsType type) {
    return type == RsType::Integer || type == RsType::BigInt || type == RsType::SmallInt;
}

// An integer 7 and a text "7" give the same key here, which is why the readers also compare the
// kind of key with m_integerKeys.
std::string keyText(const NativeValue &v) {
    return v.integral ? std::to_string(v.integer) : std::string(v.text);
}

// The integers of `text` separated by `separator`, all of it; none for an empty text.
std::vector<std::int64_t> packedIntegers(std::string_view text, char separator) {
    std::vector<std::int64_t> out;
    if (text.empty())
        return out;
    const char *at = text.data();
    const char *end = at + text.size();
    while (true) {
        std::int64_t n = 0;
        const auto [next, error] = std::from_chars(at, end, n);
        // Also ends a text with a trailing separator: after the comma of "3," there are no digits
        // left to read. A number past 64 bits fails here too.
        if (error != std::errc{})
            throw MembersUnusable{};
        out.push_back(n);
        if (next == end)
            return out;
        if (*next != separator)
            throw MembersUnusable{};
        at = next + 1;
    }
}

}  // namespace

// Every group with its shown values; the order column is read, not sent.
class MemberCounts::GroupsReader : public NativeRowObserver {
public:
    explicit GroupsReader(MemberCounts &counts) : m_counts(counts) {}

    std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                     std::vector<bool> &hidden) override {
        const CatalogueChanges &changes = *m_counts.m_method.changes;
        // An index past the last column stands for "not found"; both columns must be found before
        // the rows are read.
        m_group = m_order = names.size();  // none until found
        m_types.clear();
        m_counts.m_fields.clear();
        std::vector<std::size_t> watched;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string name = plainName(names[i]);
            watched.push_back(i);
            if (equalsIgnoringAsciiCase(name, changes.members->group))
                m_group = i;
            const RsField *column = m_counts.m_method.column(name);
            // Only an order column the method does not declare is taken as the order. A declared
            // one goes on as an ordinary field, leaving m_order unset, and the read is refused
            // below.
            if (equalsIgnoringAsciiCase(name, changes.order) && !column) {
                m_order = i;
                hidden[i] = true;
                // The empty entry keeps m_types in step with the result columns, as row() uses one
                // index for both.
                m_types.emplace_back(std::nullopt);
                continue;
            }
            if (!column || (column->type != RsType::Text && !integerType(column->type)))
                throw MembersUnusable{};
            RsField f = *column;
            f.name = names[i];
            m_counts.m_fields.push_back(std::move(f));
            m_types.emplace_back(column->type);
        }
        if (m_group == names.size() || m_order == names.size())
            throw MembersUnusable{};
        return watched;
    }
    void row(const NativeValue *values, std::size_t, std::size_t) override {
        const NativeValue &key = values[m_group];
        const NativeValue &order = values[m_order];
        if (key.null || order.null || !order.integral)
            throw MembersUnusable{};
        Group g;
        g.key = keyText(key);
        g.integerKey = key.integer;
        g.order = order.integer;
        // The first group decides whether keys are integers or texts; a mix is refused, since
        // sorting and the written places use one kind for all.
        if (m_counts.m_groups.empty())
            m_counts.m_integerKeys = key.integral;
        else if (m_counts.m_integerKeys != key.integral)
            throw MembersUnusable{};
        // The values are added in the order of m_fields, so a field's index there also finds its
        // value in the group; write() relies on this to replace the sums.
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            if (!m_types[i])
                continue;
            const NativeValue &v = values[i];
            if (v.null)
                g.values.emplace_back();
            else if (integerType(*m_types[i]) && v.integral)
                g.values.emplace_back(v.integer);
            else if (*m_types[i] == RsType::Text && !v.integral)
                g.values.emplace_back(v.text);
            else
                throw MembersUnusable{};  // written otherwise than the full read writes it
        }
        m_counts.addGroup(std::move(g));
    }
    void rowsEnd(std::size_t) override {}

private:
    MemberCounts &m_counts;
    std::vector<std::optional<RsType>> m_types;  // by result column; none for the order
    std::size_t m_group = 0;
    std::size_t m_order = 0;
};

// The members' rows: key, group and a share of each sum; none is written.
class MemberCounts::MembersReader : public NativeRowObserver {
public:
    explicit MembersReader(MemberCounts &counts) : m_counts(counts) {}

    std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                     std::vector<bool> &hidden) override {
        const CatalogueMembers &members = *m_counts.m_method.changes->members;
        std::fill(hidden.begin(), hidden.end(), true);
        std::size_t key = names.size();
        std::size_t group = names.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string name = plainName(names[i]);
            if (equalsIgnoringAsciiCase(name, members.key))
                key = i;
            else if (equalsIgnoringAsciiCase(name, members.group))
                group = i;
        }
        if (key == names.size() || group == names.size())
            throw MembersUnusable{};
        // Key and group come first whatever their place in the result, so row() finds them at 0
        // and 1 and the shares from 2 on.
        std::vector<std::size_t> watched{key, group};
        m_counts.sumColumns(names, key, group, watched);
        m_shares.resize(watched.size() - 2);
        return watched;
    }
    void row(const NativeValue *values, std::size_t, std::size_t) override {
        if (m_counts.m_stale)
            return;
        const NativeValue &key = values[0];
        // A null key is a signal, not a member: the counts become stale, the remaining rows are
        // skipped, and the caller reads all groups and members anew.
        if (key.null) {
            m_counts.m_stale = true;
            return;
        }
        if (!key.integral || key.integer < 0 || key.integer >= kMaxMemberKey)
            throw MembersUnusable{};
        const NativeValue &group = values[1];
        // Stays -1 for a null group or one not in the index. The member is then only taken out of
        // its old group, and its shares are not looked at.
        std::int64_t at = -1;
        if (!group.null) {
            at = m_counts.groupOf(group.integral ? std::to_string(group.integer)
                                                 : std::string(group.text));
            if (at >= 0 && group.integral != m_counts.m_integerKeys)
                throw MembersUnusable{};
        }
        if (at >= 0) {
            for (std::size_t i = 0; i < m_shares.size(); ++i) {
                const NativeValue &v = values[i + 2];
                if (v.null || !v.integral)
                    throw MembersUnusable{};
                m_shares[i] = v.integer;
            }
        }
        m_counts.member(key.integer, at, m_shares);
    }
    void rowsEnd(std::size_t) override { m_counts.checkDensity(); }

private:
    MemberCounts &m_counts;
    std::vector<std::int64_t> m_shares;
};

// The one value of a <packed>: the members whose group stayed, or null for <changed>.
class MemberCounts::PackedReader : public NativeRowObserver {
public:
    explicit PackedReader(MemberCounts &counts) : m_counts(counts) {}

    std::vector<std::size_t> columns(const std::vector<std::string> &names,
                                     std::vector<bool> &hidden) override {
        if (names.size() != 1)
            throw MembersUnusable{};
        std::fill(hidden.begin(), hidden.end(), true);
        m_rows = 0;
        // Reset before each read, so that a null value or no row at all leaves it false and the
        // caller turns to the changed members' rows.
        m_counts.m_packedRead = false;
        return {0};
    }
    void row(const NativeValue *values, std::size_t, std::size_t) override {
        if (++m_rows > 1 || values[0].integral)
            throw MembersUnusable{};
        if (values[0].null)
            return;
        m_counts.packed(values[0].text);
        m_counts.m_packedRead = true;
    }
    void rowsEnd(std::size_t) override {}

private:
    MemberCounts &m_counts;
    std::size_t m_rows = 0;
};

// The readers hold a reference to this object, so it has to stay at one address while they are in
// use.
MemberCounts::MemberCounts(const CatalogueMethod &method)
    : m_method(method),
      m_groupsReader(std::make_unique<GroupsReader>(*this)),
      m_membersReader(std::make_unique<MembersReader>(*this)),
      m_packedReader(std::make_unique<PackedReader>(*this)) {}

// Defined here because destroying the readers needs their complete types, which only this file
// has.
MemberCounts::~MemberCounts() = default;

NativeRowObserver &MemberCounts::groupsReader() {
    return *m_groupsReader;
}

NativeRowObserver &MemberCounts::membersReader() {
    return *m_membersReader;
}

NativeRowObserver &MemberCounts::packedReader() {
    return *m_packedReader;
}

void MemberCounts::addGroup(Group group) {
    if (m_groups.size() >= kMaxGroups)
        throw MembersUnusable{};
    // Makes the next members' read sort and index the groups again.
    m_sorted = false;
    m_groups.push_back(std::move(group));
}

// The sums, by the reply column each adds to: the same columns in every read.
void MemberCounts::sumColumns(const std::vector<std::string> &names, std::size_t key,
                              std::size_t group, std::vector<std::size_t> &watched) {
    // This must come before any member is stored: sorting moves the groups, and the cells would
    // then point at the wrong ones.
    if (!m_sorted) {
        // The groups' reads are done: they are put in reply order and indexed.
        std::sort(m_groups.begin(), m_groups.end(), [&](const Group &a, const Group &b) {
            if (a.order != b.order)
                return a.order < b.order;
            // Groups of equal order are put by key, integers by number and texts by their bytes,
            // so 9 comes before 10 but "10" before "9".
            return m_integerKeys ? a.integerKey < b.integerKey : a.key < b.key;
        });
        m_groupIndex.clear();
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            if (!m_groupIndex.emplace(m_groups[i].key, static_cast<std::uint32_t>(i)).second)
                throw MembersUnusable{};  // a group twice
        m_sorted = true;
    }
    std::vector<std::size_t> fields;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == key || i == group)
            continue;
        const std::string name = plainName(names[i]);
        const auto at = std::find_if(m_fields.begin(), m_fields.end(), [&](const RsField &f) {
            return equalsIgnoringAsciiCase(plainName(f.name), name);
        });
        if (at == m_fields.end() || !integerType(at->type))
            throw MembersUnusable{};
        fields.push_back(static_cast<std::size_t>(at - m_fields.begin()));
        watched.push_back(i);
    }
    // The first read fixes which fields are summed and starts them at zero. Shares are matched by
    // position, so later reads must give the same columns in the same order.
    if (m_sumFields.empty()) {
        m_sumFields = fields;
        for (Group &g : m_groups)
            g.sums.assign(fields.size(), 0);
    } else if (fields != m_sumFields) {
        throw MembersUnusable{};
    }
}

std::int64_t MemberCounts::groupOf(std::string_view key) const {
    const auto it = m_groupIndex.find(std::string(key));
    return it == m_groupIndex.end() ? -1 : it->second;
}

// Moves one member to `group`, or out of all groups when it is negative. The old share is taken
// back first, so a member seen again with nothing changed leaves the totals as they were.
void MemberCounts::member(std::int64_t key, std::int64_t group,
                          const std::vector<std::int64_t> &shares) {
    const auto at = static_cast<std::size_t>(key);
    if (at >= m_cells.size()) {
        // A key past the table was never stored, so there is nothing to take back and no need to
        // grow.
        if (group < 0)
            return;
        // Growing by half avoids a resize for each new key: with 1000 cells, key 1200 gives
        // max(1201, 1500) = 1500.
        m_cells.resize(std::max(at + 1, m_cells.size() + m_cells.size() / 2));
    }
    const auto move = [&](std::uint32_t g, std::uint32_t shared, std::int64_t sign) {
        Group &to = m_groups[g];
        // try_emplace keeps the first entry, so several moves in one group still compare with the
        // totals of the last written reply.
        m_before.try_emplace(g, Counted{to.members, to.sums});
        to.members += sign;
        for (std::size_t i = 0; i < to.sums.size(); ++i)
            to.sums[i] += sign * m_shares[shared][i];
    };
    // A cell of 0 means no member. Group 2 with share list 5 is stored as 3 << 8 | 5 = 773, and is
    // read back as 773 >> 8 = 3, less one, and 773 & 0xff = 5.
    if (const std::uint32_t old = m_cells[at]) {
        move((old >> 8) - 1, old & 0xff, -1);
        --m_members;
    }
    m_cells[at] = 0;
    if (group < 0)
        return;
    // Members with equal shares use one stored list, which is what lets a cell keep an 8-bit index
    // in place of the sums.
    auto [it, added] =
        m_shareIndex.try_emplace(shares, static_cast<std::uint32_t>(m_shares.size()));
    if (added) {
        if (m_shares.size() >= kMaxShares)
            throw MembersUnusable{};
        m_shares.push_back(shares);
    }
    const auto g = static_cast<std::uint32_t>(group);
    move(g, it->second, 1);
    m_cells[at] = (g + 1) << 8 | it->second;
    ++m_members;
}

// Each listed member keeps its group and takes its list's shares; one that is no member was in
// no group and stays so. A malformed text ends the counting (the entry is read again).
void MemberCounts::packed(std::string_view text) {
    // Lists are parted by ';', each with its shares before '|' and its keys after, every key but
    // the first given as the distance from the one before. "1,2|10,3;0,1|4" gives members 10 and
    // 13 the shares 1 and 2, and member 4 the shares 0 and 1.
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view list = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t bar = list.find('|');
        if (bar == std::string_view::npos)
            throw MembersUnusable{};
        const std::vector<std::int64_t> shares = packedIntegers(list.substr(0, bar), ',');
        if (shares.size() != m_sumFields.size())
            throw MembersUnusable{};
        std::int64_t key = -1;
        for (const std::int64_t step : packedIntegers(list.substr(bar + 1), ',')) {
            // The first step may be 0, later ones at least 1, so the keys of a list rise without
            // repeats. Comparing with the room left keeps key + step below kMaxMemberKey without
            // overflowing.
            if (step < (key < 0 ? 0 : 1) || step >= kMaxMemberKey - std::max<std::int64_t>(key, 0))
                throw MembersUnusable{};
            key = key < 0 ? step : key + step;
            const auto at = static_cast<std::size_t>(key);
            if (at < m_cells.size() && m_cells[at] != 0)
                member(key, (m_cells[at] >> 8) - 1, shares);
        }
    }
}

// Refuses keys spread too thinly for a table indexed by key: 10000 members allow at most 4 * 10000
// + 65536 = 105536 cells.
void MemberCounts::checkDensity() const {
    if (m_cells.size() > static_cast<std::size_t>(4 * m_members) + 65536)
        throw MembersUnusable{};
}

KeyedRows MemberCounts::write(const std::vector<std::size_t> &groups) {
    KeyedRows out;
    out.textKeyed = !m_integerKeys;
    RowsetXmlWriter writer(m_fields);
    out.rowsBegin = writer.size();
    try {
        for (const std::size_t i : groups) {
            Group &g = m_groups[i];
            // The counted sums replace the values that came with the groups' read, or those of the
            // last writing.
            for (std::size_t s = 0; s < m_sumFields.size(); ++s)
                g.values[m_sumFields[s]] = Variant(g.sums[s]);
            KeyedRows::Place place{g.order, g.integerKey, writer.size()};
            if (out.textKeyed) {
                // For text keys the place holds an index into textKeys instead of the key itself.
                place.key = static_cast<std::int64_t>(out.textKeys.size());
                out.textKeys.push_back(g.key);
            }
            writer.addRow(g.values.data(), g.values.size());
            out.places.push_back(place);
        }
    } catch (const Exception &) {
        throw MembersUnusable{};  // a sum past its column's type: the full read says so
    }
    out.rowsEnd = writer.size();
    out.text = keptText(writer.finish());
    // The totals just written become the base for the next change; after the first full read this
    // also keeps the loading of the members from counting as one.
    m_before.clear();
    return out;
}

KeyedRows MemberCounts::written() {
    m_cells.shrink_to_fit();  // grown by half as the keys came
    std::vector<std::size_t> shown;
    // A group without members gets no row but stays in m_groups, so a member joining it later
    // makes it appear.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].members > 0)
            shown.push_back(i);
    return write(shown);
}

KeyedRows MemberCounts::changedRows(TouchedKeys &touched) {
    std::vector<std::size_t> moved;
    for (const auto &[index, was] : m_before) {
        const Group &g = m_groups[index];
        // A group whose members changed but whose count and sums came out the same needs no new
        // row.
        if (was == Counted{g.members, g.sums})
            continue;
        // A group left without members is still reported as touched, though no row is written for
        // it; that is how the merge drops its old row.
        if (m_integerKeys)
            touched.integers.insert(g.integerKey);
        else
            touched.texts.insert(g.key);
        if (g.members > 0)
            moved.push_back(index);  // in reply order: the map is by index
    }
    return write(moved);
}

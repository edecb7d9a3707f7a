#pragma once

// An aggregate refreshed by its members (<members> in ServiceCatalogue.h): the cache keeps each
// member's group and its share of the sums, and each group's sums, so that a refresh reads the
// changed members alone, moves the sums of the groups they left and joined, and writes those
// groups' rows anew (the same bytes as a full read of the aggregate). A member costs 4 bytes,
// its group and shares by index in a table by key: 4 MB at a million account sets. Keys are
// small non-negative integers, the table no sparser than a quarter full; otherwise the
// members are not counted (MembersUnusable) and the method is refreshed as any other. The
// changed members may come packed, their keys alone, each keeping the group it has here.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/service/ChangeCacheRows.h"
#include "host/service/NativeRead.h"
#include "host/service/ServiceCatalogue.h"
#include "platform/data/Variant.h"

struct MembersUnusable {};

class MemberCounts {
public:
    explicit MemberCounts(const CatalogueMethod &method);
    ~MemberCounts();
    MemberCounts(const MemberCounts &) = delete;
    MemberCounts &operator=(const MemberCounts &) = delete;

    // Observers of the reads, in this order: every group (<groups>), then the members (<all>,
    // later <changed>), which move the sums as they come.
    NativeRowObserver &groupsReader();
    NativeRowObserver &membersReader();
    // The changed members packed (<packed>), in place of <changed>'s rows.
    NativeRowObserver &packedReader();
    // After a <packed>: it gave the members, so <changed> need not be read.
    bool packedRead() const { return m_packedRead; }
    // After a <changed>: a row said that the groups changed; these counts are spent.
    bool stale() const { return m_stale; }

    // The rows of every group that has members, in reply order.
    KeyedRows written();
    // The rows of the groups whose members or sums moved since the last written() or
    // changedRows(), `touched` given their keys (a group left without members has no row).
    KeyedRows changedRows(TouchedKeys &touched);

    // Bytes kept, for tests of the bound.
    std::size_t memberBytes() const { return m_cells.capacity() * sizeof(std::uint32_t); }

private:
    class GroupsReader;
    class MembersReader;
    class PackedReader;
    struct Group {
        std::string key;  // its text (an integer key's digits)
        std::int64_t integerKey = 0;
        std::int64_t order = 0;
        std::vector<Variant> values;  // the shown columns, the sums written in
        std::int64_t members = 0;
        std::vector<std::int64_t> sums;
    };
    struct Counted {
        std::int64_t members = 0;
        std::vector<std::int64_t> sums;
        bool operator==(const Counted &) const = default;
    };

    void addGroup(Group group);
    void sumColumns(const std::vector<std::string> &names, std::size_t key, std::size_t group,
                    std::vector<std::size_t> &sums);
    void member(std::int64_t key, std::int64_t group, const std::vector<std::int64_t> &shares);
    void packed(std::string_view text);
    std::int64_t groupOf(std::string_view key) const;
    void checkDensity() const;
    KeyedRows write(const std::vector<std::size_t> &groups);

    const CatalogueMethod &m_method;
    std::unique_ptr<GroupsReader> m_groupsReader;
    std::unique_ptr<MembersReader> m_membersReader;
    std::unique_ptr<PackedReader> m_packedReader;
    std::vector<RsField> m_fields;         // the reply's columns
    std::vector<std::size_t> m_sumFields;  // which of them are sums
    std::vector<Group> m_groups;           // in reply order
    std::unordered_map<std::string, std::uint32_t> m_groupIndex;
    bool m_integerKeys = false;
    bool m_sorted = false;
    // Each member's cell: (group + 1) << 8 | shares, 0 for none; the distinct shares.
    std::vector<std::uint32_t> m_cells;
    std::int64_t m_members = 0;
    std::vector<std::vector<std::int64_t>> m_shares;
    std::map<std::vector<std::int64_t>, std::uint32_t> m_shareIndex;
    std::map<std::uint32_t, Counted> m_before;  // moved groups as they were
    bool m_stale = false;
    bool m_packedRead = false;
};

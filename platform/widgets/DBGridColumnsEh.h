#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/widgets/ColumnEh.h"

class TDBGridEh;

// The grid's columns in display order. Columns are owned here; removing one destroys it.
class TDBGridColumnsEh {
public:
    explicit TDBGridColumnsEh(TDBGridEh *grid) : m_grid(grid) {}
    ~TDBGridColumnsEh();
    TDBGridColumnsEh(const TDBGridColumnsEh &) = delete;
    TDBGridColumnsEh &operator=(const TDBGridColumnsEh &) = delete;

    int Count() const { return static_cast<int>(m_columns.size()); }
    TColumnEh *Items(int index) const;  // nullptr when out of range
    TColumnEh *operator[](int index) const { return Items(index); }

    TColumnEh *Add();  // appended at the end
    TColumnEh *Insert(int index);
    void Delete(int index);          // out of range: nothing
    void Remove(TColumnEh *column);  // not one of these: nothing
    void Clear();
    int IndexOf(const TColumnEh *column) const;  // -1 when not here
    void Move(int from, int to);                 // both clamped; what setIndex does

    auto begin() const { return m_columns.begin(); }
    auto end() const { return m_columns.end(); }

private:
    void reindex(int from);

    TDBGridEh *m_grid;  // Not owned.
    std::vector<std::unique_ptr<TColumnEh>> m_columns;
};

// Defaults every column follows unless it sets its own.
class TColumnDefValuesTitleEh {
public:
    explicit TColumnDefValuesTitleEh(TDBGridEh *grid) : m_grid(grid) {}
    bool TitleButton() const { return m_titleButton; }
    void setTitleButton(bool on);

private:
    TDBGridEh *m_grid;  // Not owned.
    bool m_titleButton = false;
};

class TColumnDefValuesEh {
public:
    explicit TColumnDefValuesEh(TDBGridEh *grid) : m_title(grid) {}
    TColumnDefValuesTitleEh &Title() { return m_title; }
    const TColumnDefValuesTitleEh &Title() const { return m_title; }

private:
    TColumnDefValuesTitleEh m_title;
};

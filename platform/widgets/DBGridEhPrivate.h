#pragma once

// Internals shared by the grid's source files.

#include <QBrush>
#include <QLine>
#include <QPen>
#include <QPointer>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/PopupMenu.h"

class TDBGridEh::Link : public TDataLink {
public:
    explicit Link(TDBGridEh *grid) : m_grid(grid) {}
    void activeChanged() override { m_grid->linkActiveChanged(); }
    void dataSetChanged() override { m_grid->linkDataSetChanged(); }
    void dataSetScrolled(int) override { m_grid->linkScrolled(); }
    void recordChanged() override { m_grid->linkRecordChanged(); }

private:
    TDBGridEh *m_grid;  // Not owned.
};

class TDBGridEh::PopupHolder {
public:
    QPointer<TPopupMenu> menu;
};

// Column geometry in viewport coordinates for the current horizontal scroll position.
struct TDBGridEh::Layout {
    std::vector<int> left;   // per column Index
    std::vector<int> width;  // shown width, 0 for hidden columns
    int indicatorWidth = 0;
    int fixedRight = 0;   // where the scrolling part begins (after indicator and frozen)
    int frozenCount = 0;  // columns 0 .. frozenCount-1 do not scroll
    int scrollWidth = 0;  // total width of the scrolling columns
    int hOffset = 0;
    int titleHeight = 0;
    int rowHeight = 1;
    int viewportWidth = 0;
    int viewportHeight = 0;
};

// Scratch state of painting, kept between paints so a cell allocates nothing.
struct TDBGridEh::PaintCache {
    TColCellParamsEh params;
    std::vector<TField *> fields;  // per column Index, resolved once per paint
    bool fieldsResolved = false;   // while a paint runs
    std::vector<std::pair<std::string, TField *>> named;  // FindDataField's, this paint only
    std::vector<int> scrolled;  // columns to paint in the scrolling part, in order
    std::vector<int> frozen;    // frozen columns to paint
    std::vector<QLine> lines;
    // Pens and brushes by colour: handing one to the painter copies a reference.
    static constexpr std::size_t kSlots = 8;
    std::array<QPen, kSlots> pens;
    std::array<QBrush, kSlots> brushes;
    std::size_t nextPen = 0;
    std::size_t nextBrush = 0;
    // While CutCellText paints its one cell: the last text drawn in it and whether it was cut.
    bool probing = false;
    bool probeCut = false;
    QString probeText;

    const QPen &penFor(const QColor &color);
    const QBrush &brushFor(const QColor &color);
};

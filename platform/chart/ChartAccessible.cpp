/*
 * Presents a chart to assistive technology as a tree: the chart at the top, its bars and legend
 * entries as children. A factory installed with Qt makes the chart's interface on demand, and that
 * makes each child when first asked for it. Children are numbered by position, the bars first and
 * the legend entries after them, and hold only that number and a guarded pointer. Their answers
 * come from the chart at the time of the question, and a press is passed on to the chart as a
 * click.
 */
#include "platform/chart/ChartAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "platform/chart/Chart.h"

namespace {

// One bar or legend entry: child `m_index` of the chart, described afresh at each question, so
// that it stays true when the chart's series change.
class TChartItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index stands for a position, not for a certain bar: after a rebuild the same object may
    // describe another one.
    TChartItemAccessible(TChart *chart, int index) : m_chart(chart), m_index(index) {}

    // False once the chart is gone or has fewer children than the index needs; it turns true again
    // if the chart grows back.
    bool isValid() const override { return m_chart && m_index < childCount(m_chart); }
    // No QObject stands behind a bar or an entry, which is why the chart's interface has to
    // register these children itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_chart ? m_chart->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return m_chart ? QAccessible::queryAccessibleInterface(m_chart.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        // The validity check has to come before the lookup below, which indexes the bars
        // unchecked. Name and description give the same text.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        if (isBar()) {
            const TChart::TBarRef bar = m_chart->bars()[static_cast<std::size_t>(m_index)];
            return m_chart->barDescription(bar.series, bar.value);
        }
        return m_chart->legendDescription(entry());
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        if (isBar()) {
            const TChart::TBarRef bar = m_chart->bars()[static_cast<std::size_t>(m_index)];
            const QRect local = m_chart->focusRect(bar.series, bar.value);
            // Accessibility rectangles are in screen coordinates. A bar is mapped through the
            // chart, a legend entry through the legend, because each is measured in its own
            // widget.
            return QRect(m_chart->mapToGlobal(local.topLeft()), local.size());
        }
        TChartLegend *legend = m_chart->Legend();
        const QRect local = legend->EntryRect(entry());
        return QRect(legend->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return isBar() ? QAccessible::Graphic : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Keyboard focus moves among the bars only, so a legend entry is not focusable.
        state.focusable = isBar();
        if (isBar() && m_chart->hasFocus()) {
            const TChart::TBarRef bar = m_chart->bars()[static_cast<std::size_t>(m_index)];
            // Both series and value must match, and the chart itself must have the focus.
            state.focused =
                bar.series == m_chart->focusedSeries() && bar.value == m_chart->focusedValue();
        }
        // Only a legend entry without an area counts as invisible. A bar without one, such as a
        // zero value, is still reported so that it can be read out.
        state.invisible = rect().isEmpty() && !isBar();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the class has two bases, and a void pointer made straight from `this`
        // would not point at the action part.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        // Unknown action names and items that are no longer valid are ignored.
        if (name != pressAction() || !isValid())
            return;
        if (isBar()) {
            const TChart::TBarRef bar = m_chart->bars()[static_cast<std::size_t>(m_index)];
            m_chart->clickBar(bar.series, bar.value);
        } else {
            m_chart->clickLegendEntry(entry());
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Static, so that the chart's interface can count without having an item. With 12 bars and 3
    // entries the result is 15, or 12 while the legend is hidden.
    static int childCount(const TChart *chart) {
        const int entries = chart->Legend()->Visible() ? chart->Legend()->EntryCount() : 0;
        return static_cast<int>(chart->bars().size()) + entries;
    }

private:
    bool isBar() const { return m_chart && m_index < static_cast<int>(m_chart->bars().size()); }
    // With 12 bars, index 14 is entry 2. Needs a living chart and an index past the bars, so
    // callers check both first.
    int entry() const { return m_index - static_cast<int>(m_chart->bars().size()); }

    QPointer<TChart> m_chart;
    int m_index;
};

// The chart: its children are made once per position and kept until the chart goes.
class TChartAccessible : public QAccessibleWidget {
public:
    explicit TChartAccessible(TChart *chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    ~TChartAccessible() override {
        // Qt's registry owns the registered children; deleting them by id frees the objects and
        // their ids together.
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return TChartItemAccessible::childCount(chart()); }
    QAccessibleInterface *child(int index) const override {
        // The range is checked before the cache, so a child kept from a time with more bars is not
        // handed out while its position is unused.
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_children.constFind(index); found != m_children.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto *item = new TChartItemAccessible(chart(), index);
        // Registering passes ownership to Qt and returns the id kept here. The hash is mutable
        // because children are made inside const queries.
        m_children.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // Knows only the children made so far; one whose position no longer exists gives -1.
    int indexOfChild(const QAccessibleInterface *item) const override {
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == item)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        // The first match wins, so a bar comes before a legend entry at the same point.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *item = child(i);
            if (item && item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const int index = chart()->focusedBarIndex();
        // The bar's index serves as child index without conversion because bars are numbered
        // first. A negative one means that no bar has the focus.
        return chart()->hasFocus() && index >= 0 ? child(index) : nullptr;
    }

private:
    // The cast holds because the constructor takes nothing but a TChart.
    TChart *chart() const { return static_cast<TChart *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_children;
};

// Removes the factory when the library holding it goes.
struct FactoryRegistration {
    // Installing and removing are tied to one object's lifetime, so Qt keeps no pointer to the
    // function after its library is unloaded.
    FactoryRegistration() { QAccessible::installFactory(chartAccessibleFactory); }
    ~FactoryRegistration() { QAccessible::removeFactory(chartAccessibleFactory); }
};

}  // namespace

QAccessibleInterface *chartAccessibleFactory(const QString &, QObject *object) {
    if (auto *chart = qobject_cast<TChart *>(object))
        return new TChartAccessible(chart);
    // A null result lets Qt go on to other factories for objects that are not charts.
    return nullptr;
}

void ensureChartAccessibility() {
    // A function-local static is built at the first call only, so each chart's constructor can
    // call this and the factory is still installed once.
    static FactoryRegistration registration;
}

#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes a chart's bars and legend entries known to assistive technology: the chart is a
// QAccessible::Chart whose children are its bars, in the order the arrow keys visit them, then
// its legend entries; each child has the chart's description of it as its name and a press
// action that does what a click on it does.
//
// The factory is installed when the first chart is made and removed when this library is
// unloaded, so Qt never calls into code that is gone.
void ensureChartAccessibility();

// The factory itself, for QAccessible::installFactory.
QAccessibleInterface *chartAccessibleFactory(const QString &className, QObject *object);

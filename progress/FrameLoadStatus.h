#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// What a progress frame says about its data, in its title bar between the title and the
// refresh image: "业务日期 2026-12-24 · 更新于 14:32:05" after a load, a turning busy mark while
// one runs, and "加载失败" (the error as tooltip) after a failure until the next success; a
// failure after a success keeps that success's time ("… · 更新于 14:32:05 · 加载失败"), so the
// age of what is shown is never lost. A frame's note (what its list counts) follows the text.
class TFrameLoadStatus : public QWidget {
    Q_OBJECT

public:
    // Placed in `titleBar`, right of `title`'s text and left of `rightNeighbour`, and kept
    // there when either moves or the bar is resized.
    TFrameLoadStatus(QWidget *titleBar, QLabel *title, QWidget *rightNeighbour);
    ~TFrameLoadStatus() override;

    // A load starts or ends; loads may overlap (the background one and a click), the mark
    // shows while any runs.
    void loadStarted();
    void loadSucceeded(double businessDate, const QDateTime &at);
    void loadFailed(const QString &error);
    // Shown after the text, " · " between; empty for none.
    void setNote(const QString &note);

    bool busy() const { return m_running > 0; }
    bool failed() const { return m_failed; }
    // The text as shown, without the busy mark; the tooltip carries the error after a failure.
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadEnded();
    // m_text and m_shortText from the last success, the failure and the note.
    void compose();
    void place();
    // Where the text starts: after the busy mark while it shows.
    int textLeft() const;

    QLabel *m_title;            // Not owned.
    QWidget *m_rightNeighbour;  // Not owned.
    QTimer *m_spin;             // Owned: child.
    int m_running = 0;
    int m_angle = 0;
    bool m_failed = false;
    QString m_text;
    QString m_shortText;  // shown when m_text does not fit; empty for none
    QString m_loaded;  // "业务日期 … · 更新于 …" of the last success; empty before one
    QString m_loadedShort;
    QString m_note;
};

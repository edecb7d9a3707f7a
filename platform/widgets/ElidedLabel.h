#pragma once

#include <QLabel>

// A one-line label that ends its text in "…" when it is narrower than the text, rather than
// cutting it, and then shows the whole text as its tooltip. text() stays the whole text.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // Whether the text is shown shortened at the label's present width.
    bool Elided() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};

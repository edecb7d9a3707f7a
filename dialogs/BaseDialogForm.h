#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "platform/data/Event.h"

class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class BaseDialogForm;
}

// What ShowModal returns, as the original class library numbers it.
enum TModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2 };

enum TFormBorderStyle : std::uint8_t { bsDialog, bsSizeable };
enum TPosition : std::uint8_t { poScreenCenter, poMainFormCenter };

// The common ancestor of the module's modal dialogs: a header strip, a footer with OK and
// Cancel, and a client area between them that a descendant fills (setClientPanel). On creation
// it gets the header icon, a tab order of its top-level parts by their position on screen and
// the host's skin.
//
// Escape and the window's close button end the dialog with mrCancel through BBtnCancel; Enter
// presses a button only while that button has the focus (neither is the default button).
//
// Descendants pass DeferCreate to the constructor, build their own parts, and then run their
// own FormCreate, which first runs this one; likewise their FormShow runs this one first.
class TBaseDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseDialogForm(QWidget *parent = nullptr);
    ~TBaseDialogForm() override;

    // Components, reached by name too (objectName).
    QFrame *PanelFoot() const;
    QPushButton *BBtnOK() const;
    QPushButton *BBtnCancel() const;
    QFrame *PanelHead() const;
    QLabel *ImageTool() const;
    QLabel *LabelTitle() const;
    QLabel *LabelDesc() const;
    QLabel *imgbg() const;
    QFrame *Bevel1() const;
    QFrame *Bevel2() const;
    QLabel *lblSubTitleBottomLine() const;

    // Handlers bound as OnCreate and OnShow; FormKeyPress is offered for OnKeyPress.
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    // Enter moves to the next control (a memo that wants returns keeps it); the characters
    // " & ' < > are dropped in a plain edit. Setting `key` to 0 drops the key.
    void FormKeyPress(QObject *sender, QChar &key);

    // Shows the dialog modally; mrOK, mrCancel or whatever a button's modal result says.
    int ShowModal();

    // A button's modal result ends the dialog after its click handlers have run; 0: none.
    static void setModalResult(QPushButton *button, int result);
    static int modalResultOf(const QPushButton *button);

    // Keys typed anywhere in the form reach OnKeyPress first while KeyPreview is on.
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);
    TEvent<void(QObject *sender, QChar &key)> OnKeyPress;
    TEvent<void(QObject *sender)> OnCreate;
    TEvent<void(QObject *sender)> OnShow;

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return m_position; }
    void setPosition(TPosition position) { m_position = position; }

    // The outer height, window frame included once the window has one; a bsDialog form keeps
    // its size fixed.
    int OuterHeight() const;
    void setOuterHeight(int height);
    void setClientSize(int width, int height);

    // The tab order ArrangeTabOrder gave a top-level part; -1 for what it did not order.
    static int TabOrderOf(const QWidget *part);
    // Upper first; at equal tops the left one first. Two untyped controls, as a list sort
    // compares them.
    static int CompareControlPosition(void *a, void *b);

protected:
    struct DeferCreate {};
    TBaseDialogForm(QWidget *parent, DeferCreate);

    // Puts a descendant's client panel between header and footer; the form owns it.
    void setClientPanel(QWidget *panel);
    // Places a footer button for a form `formWidth` wide; it stays anchored to the right edge.
    void setFooterButtonLeft(QPushButton *button, int left, int formWidth);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void reject() override;

private:
    void ArrangeTabOrder();
    void placeOnScreen();
    void applySize(int width, int height);
    bool previewKey(QObject *receiver, QKeyEvent *event);

    std::unique_ptr<Ui::BaseDialogForm> m_ui;
    bool m_keyPreview = false;
    bool m_previewing = false;
    TFormBorderStyle m_borderStyle = bsDialog;
    TPosition m_position = poMainFormCenter;
    int m_pendingOuterHeight = -1;
};

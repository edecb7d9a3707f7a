#include "dialogs/BaseDialogForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <vector>

#include "context/qvPubUtils.h"
#include "hostapi/qvLib.h"
#include "platform/widgets/EventGuard.h"
#include "ui_BaseDialogForm.h"

namespace {

const char *const kTabOrder = "TabOrder";
const char *const kModalResult = "ModalResult";
const char *const kAnchorRight = "AnchorRight";

// A bitmap drawn on a background colour: the bottom-left pixel's colour is see-through, as
// the original's transparent bitmaps have it.
QPixmap transparentBitmap(const QPixmap &bitmap) {
    if (bitmap.isNull())
        return bitmap;
    const QImage image = bitmap.toImage();
    QPixmap out = bitmap;
    out.setMask(bitmap.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return out;
}

// Two glyphs side by side: the button's normal look and its disabled one.
QIcon twoGlyphIcon(const QString &resource) {
    const QPixmap strip = transparentBitmap(QPixmap(resource));
    QIcon icon;
    if (strip.isNull())
        return icon;
    const int half = strip.width() / 2;
    icon.addPixmap(strip.copy(0, 0, half, strip.height()), QIcon::Normal);
    icon.addPixmap(strip.copy(half, 0, half, strip.height()), QIcon::Disabled);
    return icon;
}

// Labels, images and bevels draw on their parent and take no focus; panels, buttons and edits
// are controls of their own.
bool isGraphicControl(const QWidget *widget) {
    if (qobject_cast<const QLabel *>(widget))
        return true;
    const auto *frame = qobject_cast<const QFrame *>(widget);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

// The plain single-line edit: not the edit inside a combo box or spin box, nor a numeric edit.
bool isPlainEdit(const QWidget *widget) {
    if (!qobject_cast<const QLineEdit *>(widget) || widget->inherits("TCurrencyEdit"))
        return false;
    const QWidget *parent = widget->parentWidget();
    return !qobject_cast<const QComboBox *>(parent) &&
           !qobject_cast<const QAbstractSpinBox *>(parent);
}

bool isMemoWantingReturns(const QWidget *widget) {
    const bool memo =
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
    if (!memo)
        return false;
    const QVariant wantReturns = widget->property("WantReturns");
    return !wantReturns.isValid() || wantReturns.toBool();
}

}  // namespace

// Outside any namespace: the resource's init function is declared where this expands.
static void initDialogResources() {
    // The bitmaps live in a static library: the resource must be pulled in by name.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(dialogs);
        done = true;
    }
}

TBaseDialogForm::TBaseDialogForm(QWidget *parent) : TBaseDialogForm(parent, DeferCreate{}) {
    FormCreate(this);
}

TBaseDialogForm::TBaseDialogForm(QWidget *parent, DeferCreate)
    : QDialog(parent), m_ui(std::make_unique<Ui::BaseDialogForm>()) {
    initDialogResources();
    m_ui->setupUi(this);
    // SimSun ("宋体") at 12 pixels; where it is missing Qt falls back to an installed CJK font.
    QFont formFont(QStringLiteral("SimSun"));
    formFont.setPixelSize(12);
    setFont(formFont);
    setBorderStyle(bsDialog);
    applySize(429, 322);

    QPalette line = m_ui->lblSubTitleBottomLine->palette();
    line.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));  // clMedGray
    m_ui->lblSubTitleBottomLine->setPalette(line);
    m_ui->PanelHead->installEventFilter(this);
    m_ui->PanelFoot->installEventFilter(this);
    for (QPushButton *button : {m_ui->BBtnOK, m_ui->BBtnCancel}) {
        button->setProperty(kAnchorRight, width() - button->x() - button->width());
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (const int result = modalResultOf(button))
                done(result);
        });
    }
    m_ui->BBtnOK->setIcon(twoGlyphIcon(QStringLiteral(":/dialogs/BBtnOK.bmp")));
    m_ui->BBtnCancel->setIcon(twoGlyphIcon(QStringLiteral(":/dialogs/BBtnCancel.bmp")));
    setModalResult(m_ui->BBtnCancel, mrCancel);

    OnCreate = {this, &TBaseDialogForm::FormCreate};
    OnShow = {this, &TBaseDialogForm::FormShow};
}

TBaseDialogForm::~TBaseDialogForm() {
    setKeyPreview(false);
}

QFrame *TBaseDialogForm::PanelFoot() const {
    return m_ui->PanelFoot;
}
QPushButton *TBaseDialogForm::BBtnOK() const {
    return m_ui->BBtnOK;
}
QPushButton *TBaseDialogForm::BBtnCancel() const {
    return m_ui->BBtnCancel;
}
QFrame *TBaseDialogForm::PanelHead() const {
    return m_ui->PanelHead;
}
QLabel *TBaseDialogForm::ImageTool() const {
    return m_ui->ImageTool;
}
QLabel *TBaseDialogForm::LabelTitle() const {
    return m_ui->LabelTitle;
}
QLabel *TBaseDialogForm::LabelDesc() const {
    return m_ui->LabelDesc;
}
QLabel *TBaseDialogForm::imgbg() const {
    return m_ui->imgbg;
}
QFrame *TBaseDialogForm::Bevel1() const {
    return m_ui->Bevel1;
}
QFrame *TBaseDialogForm::Bevel2() const {
    return m_ui->Bevel2;
}
QLabel *TBaseDialogForm::lblSubTitleBottomLine() const {
    return m_ui->lblSubTitleBottomLine;
}

void TBaseDialogForm::FormCreate(QObject * /*sender*/) {
    if (m_ui->ImageTool->pixmap().isNull()) {
        m_ui->ImageTool->setGeometry(10, 3, 32, 40);
        m_ui->ImageTool->setPixmap(
            transparentBitmap(QPixmap(QStringLiteral(":/dialogs/MAP_TOOLS.bmp"))));
        m_ui->ImageTool->setScaledContents(true);
    }
    ArrangeTabOrder();
    SkinForm(this, 0);
}

void TBaseDialogForm::FormShow(QObject * /*sender*/) {
    for (QWidget *part : std::initializer_list<QWidget *>{m_ui->LabelTitle, m_ui->ImageTool,
                                                          m_ui->Bevel1, m_ui->Bevel2})
        part->hide();
    // The original recomputes the window frame here, after a skin may have changed the border
    // style. A Qt window gets its frame from its flags when its native window is made, at the
    // first show, and setBorderStyle re-applies the flags itself, so there is no stale frame.
}

void TBaseDialogForm::FormKeyPress(QObject * /*sender*/, QChar &key) {
    QWidget *active = focusWidget();
    if (key == QChar(13)) {
        // Forms here are always of the normal style; only the border style can differ.
        if (m_borderStyle != bsDialog || isMemoWantingReturns(active))
            return;
        key = QChar(0);
        focusNextChild();
        return;
    }
    static const QString kDropped = QStringLiteral("\"&'<>");
    if (kDropped.contains(key) && active && isPlainEdit(active))
        key = QChar(0);
}

int TBaseDialogForm::ShowModal() {
    return exec();
}

void TBaseDialogForm::setModalResult(QPushButton *button, int result) {
    if (button)
        button->setProperty(kModalResult, result);
}

int TBaseDialogForm::modalResultOf(const QPushButton *button) {
    return button ? button->property(kModalResult).toInt() : mrNone;
}

void TBaseDialogForm::setKeyPreview(bool on) {
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (!qApp)
        return;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TBaseDialogForm::setBorderStyle(TFormBorderStyle style) {
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (style == bsDialog)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    else
        flags |= Qt::WindowMinMaxButtonsHint;
    setWindowFlags(flags);
    applySize(width(), height());
}

int TBaseDialogForm::OuterHeight() const {
    return frameGeometry().height();
}

void TBaseDialogForm::setOuterHeight(int height) {
    // Until the window exists its frame is unknown: the height is applied again at the show.
    m_pendingOuterHeight = testAttribute(Qt::WA_WState_Created) ? -1 : height;
    const int frame = frameGeometry().height() - this->height();
    applySize(width(), height - frame);
}

void TBaseDialogForm::setClientSize(int width, int height) {
    applySize(width, height);
}

void TBaseDialogForm::applySize(int width, int height) {
    if (m_borderStyle == bsDialog) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
        setFixedSize(width, height);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    }
}

int TBaseDialogForm::TabOrderOf(const QWidget *part) {
    const QVariant order = part ? part->property(kTabOrder) : QVariant();
    return order.isValid() ? order.toInt() : -1;
}

int TBaseDialogForm::CompareControlPosition(void *a, void *b) {
    if (!a || !b || a == b)
        return 0;
    const auto *first = static_cast<const QWidget *>(a);
    const auto *second = static_cast<const QWidget *>(b);
    if (const int dy = first->y() - second->y())
        return dy;
    return first->x() - second->x();
}

void TBaseDialogForm::setClientPanel(QWidget *panel) {
    auto *form = static_cast<QBoxLayout *>(layout());
    const int at = form->indexOf(m_ui->ClientSpace);
    if (at < 0 || !panel)
        return;
    form->removeItem(m_ui->ClientSpace);
    delete m_ui->ClientSpace;
    m_ui->ClientSpace = nullptr;
    panel->setParent(this);
    form->insertWidget(at, panel, 1);
}

void TBaseDialogForm::ArrangeTabOrder() {
    // Positions come from the layout: bring it up to date first.
    if (layout())
        layout()->activate();
    std::vector<void *> parts;
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow() && !isGraphicControl(widget))
            parts.push_back(widget);
    }
    doListSort(parts, &TBaseDialogForm::CompareControlPosition);
    for (std::size_t i = 0; i < parts.size(); ++i)
        static_cast<QWidget *>(parts[i])->setProperty(kTabOrder, static_cast<int>(i));
    if (parts.size() < 2)
        return;

    // Qt keeps one focus chain for the window: re-link it part by part, keeping the order the
    // design gave the controls inside each part. Only outermost tab stops are moved; the inner
    // parts of a compound control (a date edit's line edit) travel with it.
    auto partOf = [this](QWidget *w) {
        while (w && w->parentWidget() != this)
            w = w->parentWidget();
        return w;
    };
    auto insideTabStop = [this](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p && p != this; p = p->parentWidget()) {
            if (p->focusPolicy() & Qt::TabFocus)
                return true;
        }
        return false;
    };
    std::vector<std::vector<QWidget *>> stops(parts.size());
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || insideTabStop(w))
            continue;
        QWidget *part = partOf(w);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i] == part)
                stops[i].push_back(w);
        }
    }
    QWidget *previous = nullptr;
    for (const auto &group : stops) {
        for (QWidget *w : group) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void TBaseDialogForm::placeOnScreen() {
    QRect area;
    if (m_position == poMainFormCenter) {
        QWidget *main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        if (main && main != this)
            area = main->frameGeometry();
    }
    if (area.isEmpty()) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    const QRect frame = frameGeometry();
    move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void TBaseDialogForm::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        GuardEvent([this] {
            if (m_pendingOuterHeight >= 0)
                setOuterHeight(m_pendingOuterHeight);
            OnShow(this);
            placeOnScreen();
        });
    }
    QDialog::showEvent(event);
}

void TBaseDialogForm::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (m_ui->BBtnCancel->isVisible() && m_ui->BBtnCancel->isEnabled())
                m_ui->BBtnCancel->click();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // No default button: Enter presses the button that has the focus, and only that.
            if (auto *button = qobject_cast<QPushButton *>(focusWidget());
                button && isAncestorOf(button)) {
                button->click();
                event->accept();
                return;
            }
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void TBaseDialogForm::reject() {
    done(mrCancel);
}

bool TBaseDialogForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_ui->PanelHead) {
            const QSize size = m_ui->PanelHead->size();
            m_ui->lblSubTitleBottomLine->setGeometry(0, size.height() - 1, size.width(), 1);
        } else if (watched == m_ui->PanelFoot) {
            // The buttons are anchored to the right edge.
            for (QPushButton *button : {m_ui->BBtnOK, m_ui->BBtnCancel}) {
                const int right = button->property(kAnchorRight).toInt();
                button->move(m_ui->PanelFoot->width() - right - button->width(), button->y());
            }
        }
    }
    if (event->type() == QEvent::KeyPress && m_keyPreview && !m_previewing) {
        auto *receiver = qobject_cast<QWidget *>(watched);
        if (receiver && (receiver == this || isAncestorOf(receiver)))
            return previewKey(watched, static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool TBaseDialogForm::previewKey(QObject *receiver, QKeyEvent *event) {
    // A key the receiver ignores travels on to its parents: only its first receiver, the
    // focused control, previews it.
    QWidget *focused = QApplication::focusWidget();
    if (!OnKeyPress.assigned() || receiver != (focused ? focused : static_cast<QWidget *>(this)))
        return false;
    QChar key;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!event->text().isEmpty())
        key = event->text().at(0);
    else
        return false;
    bool drop = false;
    m_previewing = true;
    GuardEvent([&] {
        OnKeyPress(this, key);
        drop = key.isNull();
    });
    m_previewing = false;
    return drop;
}

void TBaseDialogForm::setFooterButtonLeft(QPushButton *button, int left, int formWidth) {
    button->move(left, button->y());
    button->setProperty(kAnchorRight, formWidth - left - button->width());
}

#include "player/controls/xtip_combo_box.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionComboBox>

#include "player/controls/tip_constants.h"
#include "player/controls/tracking_tip.h"
#include "player/controls/xtip_list_box.h"

using korvo::controls::TrackingTip;

CXTipComboBox::CXTipComboBox(QWidget* parent)
    : QComboBox(parent), mToolTipWnd(new TrackingTip(this, true)) {
    setMouseTracking(true);
    mToolTipWnd->SetColors(palette().color(QPalette::Highlight),
                           palette().color(QPalette::HighlightedText));
}

void CXTipComboBox::showPopup() {
    if (mListBox == nullptr) {
        mListBox = new CXTipListBox;
        setView(mListBox);
    }
    QComboBox::showPopup();
    // Qt widens the list to its widest entry, up to the screen's width; the
    // list keeps the box's width instead, and the tip shows a row that does
    // not fit, whatever its length.
    QWidget* popup = view()->window();
    if (popup != window() && popup->width() > width()) {
        popup->setGeometry(mapToGlobal(QPoint(0, 0)).x(), popup->y(), width(), popup->height());
    }
}

// The style knows where it draws the button; everything left of it is text.
QRect CXTipComboBox::TextArea() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QRect area = rect();
    if (button.isValid() && button.left() > 0) area.setRight(button.left() - 1);
    return area;
}

void CXTipComboBox::mouseMoveEvent(QMouseEvent* event) {
    const QRect area = TextArea();
    if (!area.contains(event->position().toPoint())) {
        Deactivate();
    } else {
        ShowTipOver(area);
    }
    QComboBox::mouseMoveEvent(event);
}

void CXTipComboBox::ShowTipOver(const QRect& area) {
    const QString text = currentText();
    if (fontMetrics().horizontalAdvance(text) <= area.width() - korvo::controls::kComboFitMargin) {
        Deactivate();
        return;
    }
    // Focused, the tip looks like the selected text it covers.
    const bool focused = QApplication::focusWidget() == this;
    const QPalette& colors = palette();
    mToolTipWnd->SetColors(colors.color(focused ? QPalette::Highlight : QPalette::Base),
                           colors.color(focused ? QPalette::HighlightedText : QPalette::Text));
    mToolTipWnd->Track(text, mapToGlobal(area.topLeft() + korvo::controls::kComboTipOffset));
    mHideCheck.start(korvo::controls::kHideCheckMs, this);
}

void CXTipComboBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() != mHideCheck.timerId()) {
        QComboBox::timerEvent(event);
        return;
    }
    if (TextArea().contains(mapFromGlobal(QCursor::pos()))) return;
    Deactivate();
}

void CXTipComboBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) mToolTipWnd->setFont(font());
    QComboBox::changeEvent(event);
}

void CXTipComboBox::Deactivate() {
    mHideCheck.stop();
    mToolTipWnd->Deactivate();
}

#include "player/controls/xtip_list_box.h"

#include <QMouseEvent>

#include "player/controls/tip_constants.h"
#include "player/controls/tracking_tip.h"

using korvo::controls::TrackingTip;

CXTipListBox::CXTipListBox(QWidget* parent)
    : QListView(parent), mToolTipWnd(new TrackingTip(this, false)) {
    setMouseTracking(true);
}

void CXTipListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!viewport()->rect().contains(point)) {
        Deactivate();
    } else if (const QModelIndex row = indexAt(point); row.isValid()) {
        ShowTipOver(row);
    }
    QListView::mouseMoveEvent(event);
}

void CXTipListBox::ShowTipOver(const QModelIndex& row) {
    const QString text = row.data(Qt::DisplayRole).toString();
    // A list view sizes each row to its text; the row the user sees ends
    // where the list does.
    QRect rowArea = visualRect(row);
    rowArea.setRight(viewport()->rect().right());
    if (fontMetrics().horizontalAdvance(text) <=
        rowArea.width() - korvo::controls::kListFitMargin) {
        Deactivate();
        return;
    }
    // The row under the mouse is the highlighted one; the tip looks like it.
    // The colours are the list's as it shows, which it takes from its box.
    mToolTipWnd->SetColors(palette().color(QPalette::Highlight),
                           palette().color(QPalette::HighlightedText));
    mToolTipWnd->Track(text, viewport()->mapToGlobal(rowArea.topLeft()));
    mHideCheck.start(korvo::controls::kHideCheckMs, this);
}

void CXTipListBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() != mHideCheck.timerId()) {
        QListView::timerEvent(event);
        return;
    }
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(cursor) && isVisible()) return;
    Deactivate();
}

void CXTipListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) mToolTipWnd->setFont(font());
    QListView::changeEvent(event);
}

void CXTipListBox::Deactivate() {
    mHideCheck.stop();
    mToolTipWnd->Deactivate();
}

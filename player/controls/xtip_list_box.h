// The drop-down list of CXTipComboBox: a row whose text is wider than the
// row shows whole in a tip laid exactly over it. The tip keeps the
// highlight colours of the row under the mouse.
#pragma once

#include <QBasicTimer>
#include <QListView>

namespace korvo::controls {
class TrackingTip;
}

class CXTipListBox : public QListView {
    Q_OBJECT

  public:
    explicit CXTipListBox(QWidget* parent = nullptr);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void ShowTipOver(const QModelIndex& row);
    void Deactivate();

    korvo::controls::TrackingTip* mToolTipWnd;
    QBasicTimer mHideCheck;
};

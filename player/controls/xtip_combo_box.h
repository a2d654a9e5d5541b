// The file-list combo box. Recording paths are often wider than the control,
// so an entry that does not fit is shown whole in a tip laid exactly over
// the clipped text: over the closed box for the current entry, and over each
// row of the opened list (CXTipListBox). The tip follows the mouse and goes
// when the mouse leaves, checked every 80 ms.
#pragma once

#include <QBasicTimer>
#include <QComboBox>

class CXTipListBox;

namespace korvo::controls {
class TrackingTip;
}

class CXTipComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit CXTipComboBox(QWidget* parent = nullptr);

    void showPopup() override;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The client area without the drop-down button, where the text is drawn.
    QRect TextArea() const;
    void ShowTipOver(const QRect& area);
    void Deactivate();

    // The drop-down list, attached the first time it opens; owned by the
    // combo box's pop-up once attached.
    CXTipListBox* mListBox = nullptr;
    korvo::controls::TrackingTip* mToolTipWnd;
    QBasicTimer mHideCheck;
};

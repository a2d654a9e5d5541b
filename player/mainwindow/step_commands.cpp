// Frame steps while nothing plays: `.` one picture on, `,` one back (the
// session moves the set); the time shows to the millisecond until the set
// plays or is sought elsewhere.
#include <QLabel>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;

void CKorvoMediaPlayerDlg::StepFrame(bool forward) {
    if (m_session->StepFrame(forward)) ShowSessionState();
}

void CKorvoMediaPlayerDlg::ShowSteppedTime() {
    auto* time = qobject_cast<QLabel*>(GetDlgItem(kIdcCurTime));
    const double step = Shown().StepTime();
    if (step >= 0.0 && time != nullptr) time->setText(QString::number(step, 'f', 3));
}

// One playback speed for every shown channel and the sound: `[` slower, `]`
// faster, Backspace normal; the session changes it, the speed shows beside
// the time.
#include <QLabel>
#include <array>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;
using korvo::session::ShownChannels;

namespace {

constexpr std::array<const char*, 6> kSpeedNames = {"1/4\u00d7", "1/2\u00d7", "1\u00d7",
                                                    "2\u00d7",   "4\u00d7",   "8\u00d7"};
constexpr int kGap = 4;

}  // namespace

void CKorvoMediaPlayerDlg::ChangeSpeed(int steps) {
    SetSpeedIndex(Shown().SpeedIndex() + steps);
}

void CKorvoMediaPlayerDlg::ResetSpeed() {
    SetSpeedIndex(ShownChannels::NormalSpeedIndex());
}

void CKorvoMediaPlayerDlg::SetSpeedIndex(int index) {
    if (m_session->SetSpeedIndex(index)) ShowSpeed();
}

// Shown only when the speed is not the normal one.
void CKorvoMediaPlayerDlg::ShowSpeed() {
    if (m_speedText == nullptr) {
        m_speedText = new QLabel(ClientArea());
        m_speedText->setObjectName(QStringLiteral("speed"));
    }
    const int index = Shown().SpeedIndex();
    m_speedText->setText(QString::fromUtf8(kSpeedNames[static_cast<std::size_t>(index)]));
    PlaceSpeedText();
    m_speedText->setVisible(index != ShownChannels::NormalSpeedIndex());
}

void CKorvoMediaPlayerDlg::PlaceSpeedText() {
    QWidget* unit = GetDlgItem(kIdcTimeUnit);
    if (m_speedText == nullptr || unit == nullptr) return;
    const QRect beside = unit->geometry();
    m_speedText->setGeometry(beside.right() + kGap, beside.top(), m_speedText->sizeHint().width(),
                             beside.height());
}

// Start-up of the window, in the order the window relies on: the probe may
// close the window, and then nothing after it runs.
#include <sys/stat.h>

#include <QMenuBar>
#include <QMetaObject>
#include <QSlider>
#include <fstream>

#include "platform/executable_folder.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/data_exchange.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/icon_buttons.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/picture_folder.h"
#include "player/mainwindow/program_strings.h"
#include "player/mainwindow/resource_images.h"

using namespace korvo::mainwindow;

namespace {

struct ToolText {
    int id;
    const char* text;
};

constexpr ToolText kToolTexts[] = {
    {kIdcPlay, "Play Video File"},
    {kIdcPause, "Pause Video File"},
    {kIdcStop, "Stop Video File"},
    {kIdcTrackbar, "Video Progress Bar"},
    {kIdcNext, "Next Video File"},
    {kIdcPrev, "Previous Video File"},
    {kIdcPlayList, "Play List"},
    {kIdcMute, "Mute (M)"},
    {kIdcVolume, "Volume"},
};

struct ButtonIcon {
    int id;
    int icon;
};

constexpr ButtonIcon kButtonIcons[] = {
    {kIdcPlay, kIconPlay},
    {kIdcPause, kIconPause},
    {kIdcStop, kIconStop},
    {kIdcRotateRight, kIconRotateRight},
    {kIdcRotateLeft, kIconRotateLeft},
    {kIdcPrev, kIconPrevious},
    {kIdcNext, kIconNext},
};

bool IsReadableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream file(path, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

}  // namespace

bool CKorvoMediaPlayerDlg::OnInitDialog() {
    UpdateData(false);
    setWindowIcon(m_hIcon);
    m_gdiplusToken = GdiplusStartup(m_gdiplusStartupInput);

    m_rcClient = m_clientArea->rect();
    const QRect pane = GetDlgItem(kIdcSinglePane)->geometry();
    const QRect bar = GetDlgItem(kIdcTrackbar)->geometry();
    m_paneLeft = pane.left();
    m_barGap = bar.top() - (pane.top() + pane.height());

    SetUpToolTips();
    m_btnPlayList = dynamic_cast<BitmapButton*>(GetDlgItem(kIdcPlayList));
    m_btnPlayList->LoadBitmaps(LoadBitmapResource(kBitmapPlayListUp),
                               LoadBitmapResource(kBitmapPlayListDown));
    m_btnPlayList->SizeToContent();
    // Qt widgets always clip their children, so the panes need no style to
    // keep the video windows placed in them from being painted over.

    GetDlgItem(kIdcPrev)->setEnabled(false);
    GetDlgItem(kIdcNext)->setEnabled(false);
    static_cast<QSlider*>(GetDlgItem(kIdcTrackbar))->setRange(0, korvo::session::kTrackbarRange);
    PutButtonIcons();
    setWindowTitle(QString::fromLatin1(kProductTitle));

    m_picDir = korvo::platform::ExecutableFolder();
    if (!RunStartupProbe()) return false;
    m_picDir = PreparePictureFolder(m_picDir);

    m_menu = LoadMenu132(this);
    ConnectMenu();
    CreateShortcuts();
    CreateTimeline();
    static_cast<QSlider*>(GetDlgItem(kIdcVolume))->setRange(0, 10000);
    static_cast<QSlider*>(GetDlgItem(kIdcVolume))->setValue(10000);
    static_cast<QPushButton*>(GetDlgItem(kIdcMute))->setIcon(LoadIconResource(kIconSound));
    RestoreSettings();
    EnumerateAudioRenderers();
    SetTimer(0, 100);

    if (m_probe) m_probe->DestroyGraph();
    m_probe.reset();
    m_btnPlayList->setEnabled(false);
    GetDlgItem(kIdcSinglePane)->hide();
    if (!m_startFiles.empty()) {
        QMetaObject::invokeMethod(this, [this] { OnDropFiles(std::exchange(m_startFiles, {})); },
                                  Qt::QueuedConnection);
    }
    return true;
}

void CKorvoMediaPlayerDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
}

// The statics show the session's times and the file list's numbers; the
// numbers are derived from the list and are never read back.
void CKorvoMediaPlayerDlg::DoDataExchange(bool save) {
    float curTime = Shown().CurTime();
    float totalTime = Shown().TotalTime();
    int fileCount = Files().Count();
    int fileNumber = Files().Number();
    DdxText(GetDlgItem(kIdcCurTime), curTime, save);
    if (!save) ShowSteppedTime();
    DdxText(GetDlgItem(kIdcTotalTime), totalTime, save);
    m_fileCombo = dynamic_cast<CXTipComboBox*>(GetDlgItem(kIdcFileCombo));
    DdxText(GetDlgItem(kIdcFileCount), fileCount, save);
    DdxText(GetDlgItem(kIdcFileNumber), fileNumber, save);
    if (!save) return;
    Shown().SetCurTime(curTime);
    Shown().SetTotalTime(totalTime);
}

// The channel boxes, the sound's box and the trackbar show the session's
// state; then the statics.
void CKorvoMediaPlayerDlg::ShowSessionState() {
    for (int i = 0; i < korvo::session::kChannels; ++i) {
        SetChecked(ChannelBox(i), Shown().Checked(i));
        EnableControl(ChannelBox(i), Shown().BoxEnabled(i));
    }
    SetChecked(kIdcAudio, Shown().SoundChecked());
    if (auto* bar = qobject_cast<QSlider*>(GetDlgItem(kIdcTrackbar))) {
        if (bar->value() != Shown().Trackbar()) {
            const QSignalBlocker quiet(bar);
            bar->setValue(Shown().Trackbar());
        }
    }
    UpdateData(false);
    if (m_stateShown) m_stateShown();
}

void CKorvoMediaPlayerDlg::SetUpToolTips() {
    m_toolTip.Create(this);
    m_toolTip.Activate(true);
    for (const ToolText& tool : kToolTexts)
        m_toolTip.AddTool(GetDlgItem(tool.id), QString::fromLatin1(tool.text));
}

void CKorvoMediaPlayerDlg::PutButtonIcons() {
    for (const ButtonIcon& button : kButtonIcons)
        static_cast<QPushButton*>(GetDlgItem(button.id))->setIcon(LoadIconResource(button.icon));
}

// Renders the probe file once. A missing decoder has been reported by the
// graph itself; a probe file that cannot be read is reported here, since
// without it the decoder cannot be checked. Either way the window closes.
bool CKorvoMediaPlayerDlg::RunStartupProbe() {
    m_probe = m_probeFactory ? m_probeFactory() : nullptr;
    if (!m_probe || !m_probe->CreateGraph(this)) return true;  // no graph: nothing to probe with

    const std::string path = korvo::platform::PlayerDataFolder() + "/" + kProbeFileName;
    bool rendered = false;
    if (IsReadableFile(path)) {
        rendered = m_probe->RenderChannelFile(path);
    } else {
        korvo::platform::ShowMessage("The file \"" + path +
                                         "\" that the player checks its video decoder with "
                                         "is missing or cannot be read. The player closes.",
                                     kProgramName);
    }
    if (rendered) return true;

    m_probe->DestroyGraph();
    m_probe.reset();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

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
    {1016, "Play Video File"},    {1017, "Pause Video File"}, {1020, "Stop Video File"},
    {1029, "Video Progress Bar"}, {1026, "Next Video File"},  {1030, "Previous Video File"},
    {1032, "Play List"},          {1012, "Mute (M)"},         {1034, "Volume"},
};

struct ButtonIcon {
    int id;
    int icon;
};

constexpr ButtonIcon kButtonIcons[] = {
    {1016, kIconPlay},       {1017, kIconPause},    {1020, kIconStop}, {1043, kIconRotateRight},
    {1047, kIconRotateLeft}, {1030, kIconPrevious}, {1026, kIconNext},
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
    const QRect pane = GetDlgItem(1008)->geometry();
    const QRect bar = GetDlgItem(1029)->geometry();
    m_paneLeft = pane.left();
    m_barGap = bar.top() - (pane.top() + pane.height());

    SetUpToolTips();
    m_btnPlayList = dynamic_cast<BitmapButton*>(GetDlgItem(1032));
    m_btnPlayList->LoadBitmaps(LoadBitmapResource(kBitmapPlayListUp),
                               LoadBitmapResource(kBitmapPlayListDown));
    m_btnPlayList->SizeToContent();
    // Qt widgets always clip their children, so the panes need no style to
    // keep the video windows placed in them from being painted over.

    GetDlgItem(1030)->setEnabled(false);
    GetDlgItem(1026)->setEnabled(false);
    m_slotGraph.fill(nullptr);
    static_cast<QSlider*>(GetDlgItem(1029))->setRange(0, 1000);
    PutButtonIcons();
    setWindowTitle(QString::fromLatin1(kProductTitle));

    m_picDir = korvo::platform::ExecutableFolder();
    if (!RunStartupProbe()) return false;
    m_picDir = PreparePictureFolder(m_picDir);

    m_menu = LoadMenu132(this);
    ConnectMenu();
    CreateShortcuts();
    CreateTimeline();
    static_cast<QSlider*>(GetDlgItem(1034))->setRange(0, 10000);
    static_cast<QSlider*>(GetDlgItem(1034))->setValue(10000);
    static_cast<QPushButton*>(GetDlgItem(1012))->setIcon(LoadIconResource(kIconSound));
    EnumerateAudioRenderers();
    m_slotShown.fill(false);
    m_audioShown = false;
    SetTimer(0, 100);

    if (m_probe) m_probe->DestroyGraph();
    m_probe.reset();
    m_btnPlayList->setEnabled(false);
    GetDlgItem(1008)->hide();
    if (!m_startFiles.empty()) {
        QMetaObject::invokeMethod(this, [this] { OnDropFiles(std::exchange(m_startFiles, {})); },
                                  Qt::QueuedConnection);
    }
    return true;
}

void CKorvoMediaPlayerDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
}

void CKorvoMediaPlayerDlg::DoDataExchange(bool save) {
    DdxText(GetDlgItem(1027), m_curTime, save);
    if (!save) ShowSteppedTime();
    DdxText(GetDlgItem(1028), m_totalTime, save);
    m_fileCombo = dynamic_cast<CXTipComboBox*>(GetDlgItem(1037));
    DdxText(GetDlgItem(1041), m_fileCount, save);
    DdxText(GetDlgItem(1042), m_fileNumber, save);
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

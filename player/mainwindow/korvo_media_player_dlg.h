// The main window: one modal dialog that owns all run-time state of the
// player (file list, open recording with its graphs, temporary folders,
// display slots, timers). Its handlers are spread over files named for the
// feature they serve; this header is the one map of them.
#pragma once

#include <gst/gst.h>

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/mainwindow/image_codec_session.h"
#include "player/playback/channel_graph.h"
#include "player/mainwindow/records.h"
#include "player/mainwindow/startup_probe.h"
#include "player/mainwindow/tool_tip_control.h"
#include "player/recording/recording_activity.h"

class BitmapButton;
class CXTipComboBox;
class QMenu;
class QMenuBar;
class QAction;
class QCheckBox;
class QSlider;

namespace korvo::mainwindow {
class PopupMenuMessage;
class ActivityStrips;
class RangeMarks;
}
namespace korvo::recording {
class SplitRunner;
}

class CKorvoMediaPlayerDlg : public QDialog {
  public:
    // `probe` makes the graph of the start-up probe, `graphs` the graphs of
    // opened recordings; the defaults build real channel graphs.
    explicit CKorvoMediaPlayerDlg(ProbeGraphFactory probe = MakeChannelGraphProbe,
                                  GraphFactory graphs = MakeChannelGraph);
    ~CKorvoMediaPlayerDlg() override;

    // Creates the controls, runs the start-up and the window's loop until the
    // window ends; returns the code it ended with.
    int DoModal();
    // The same start-up without the loop (the window is not shown). Returns
    // OnInitDialog's answer: false when start-up closed the window.
    bool Create();

    // The client area: the controls' parent, below the menu bar.
    QWidget* ClientArea() const { return m_clientArea; }
    // The control with identifier `id`, or null.
    QWidget* GetDlgItem(int id) const;
    // Menu 132 (its first pop-up is "File"); null before start-up.
    QMenu* Menu() const { return m_menu; }

    // Data exchange: false pushes the members into their statics, true reads
    // them back.
    void UpdateData(bool saveAndValidate);

    // Files to take into the list as if dropped, once start-up is done (the
    // command line).
    void OpenAtStart(std::vector<std::string> paths);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Start-up (init_dialog.cpp).
    void CreateFromTemplate();
    bool OnInitDialog();
    void DoDataExchange(bool saveAndValidate);
    void SetUpToolTips();
    void PutButtonIcons();
    bool RunStartupProbe();
    void LayOutFrame();

    // Routing of messages, commands and menus (message_routing.cpp).
    void ConnectControls();
    void ConnectMenu();
    void OnCommand(int id);
    void OnInitMenuPopup(QMenu* popup);
    void OnUpdateCommand(QAction* item, int id);
    bool PreTranslateMessage(QObject* target, QEvent* event);
    long OnPopupMenuRequest(const korvo::mainwindow::PopupMenuMessage& message);
    void OnContextMenu(const QPoint& globalPos);
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    void OnCancel();

    // Loading recordings.
    void OnLoad();
    void OnFileLoad();
    void OnDropFiles(const std::vector<std::string>& paths);
    void OpenRecording(const std::string& path, int index);
    std::string SplitRecording(const std::string& path);

    // File list and navigation.
    void OnNext();
    void OnPrev();
    void OnStart();
    void OnDelete();
    void OpenFileEntry(int index);
    void RemoveFileEntry(int index);
    void AppendFileEntry(const std::string& path);
    long OnAppendFileMessage(const std::string& path);
    long OnRemoveFileMessage(long index);
    long OnOpenFileMessage(long index);
    void OnFileListItem(int id);
    void OnUpdateFileListItem(QAction* item, int id);

    // Closing files and temporary folders.
    void CloseAllRecordings();
    bool CloseFiles(bool all);
    void DeleteTempFolder(const std::string& folder);
    void OnFileClose();
    void OnFileCloseAll();
    void OnFileExit();
    void OnClose();
    void SweepTempRoot();

    // Transport and progress.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnReplay();
    void OnMute();
    void OnHScroll(QSlider* bar);
    void OnTimer(int id);
    long OnGraphNotify(long tag);
    void AttachChannel(ChannelGraph* graph, int slot, int channel);
    void DetachChannel(int slot);
    void DetachSingleChannel();

    // Channel views and layout.
    bool ShowQuad(int recordingIndex);
    bool ShowSingle(int recordingIndex);
    void OnCheckChannel(int k);
    void SeekCheckedChannels(int position);
    void LayoutChannels(Recording& recording, bool single);
    void AudioFollowChannel(Recording& recording, bool on);
    void AttachAudio();
    void DetachAudio();
    void OnSize(int type, int cx, int cy);
    void OnPlayList();

    // Still pictures, AVI export, audio devices, rotation.
    void OnSaveJpeg();
    void OnSaveBmp();
    void OnExportAvi();
    void OnAviGraphNotify();
    void EnumerateAudioRenderers();
    void OnAudioDevice(int id);
    void OnUpdateAudioDevice(QAction* item, int id);
    void OnRotateRight();
    void OnRotateLeft();

  public:
    // Run-time state, in declaration order of the window class. Graph
    // references in the slot arrays and m_audioGraph are borrowed from the
    // open Recording.
    std::uint8_t m_channelMask = 0;
    korvo::mainwindow::GdiplusStartupInput m_gdiplusStartupInput;
    korvo::mainwindow::GdiplusToken m_gdiplusToken = 0;
    std::vector<std::unique_ptr<Recording>> m_recordings;
    std::vector<std::string> m_tempFolders;
    std::vector<GstElement*> m_audioDevices;  // one reference each, held for the window's life
    std::vector<std::unique_ptr<FileEntry>> m_fileList;
    ToolTipControl m_toolTip;
    QIcon m_hIcon;
    long m_savedVolume = 0;
    int m_currentFile = -1;
    int m_audioDevice = 0;
    int m_audioChannel = -1;
    int m_aviNextChannel = 0;
    float m_totalTime = 0.0f;
    float m_curTime = 0.0f;
    std::uint8_t m_runningMask = 0;
    QMenu* m_menu = nullptr;
    ChannelGraph* m_audioGraph = nullptr;
    std::array<ChannelGraph*, 4> m_slotGraph{};
    std::array<double, 4> m_slotDuration{};
    std::array<bool, 4> m_slotShown{};
    bool m_audioShown = false;
    QRect m_rcClient;
    int m_paneLeft = 0;
    int m_barGap = 0;
    std::string m_aviPath;
    std::string m_picDir;
    BitmapButton* m_btnPlayList = nullptr;
    CXTipComboBox* m_fileCombo = nullptr;
    int m_fileCount = 0;
    int m_fileNumber = 0;

  private:
    // Loading helpers (loading.cpp).
    void RebuildFileList(const std::vector<std::string>& paths);
    void ShowSplitProgress(quint64 done, quint64 total);
    void WaitForGraphs();
    void EndBusy();
    // Seeks of a dragged trackbar are coalesced (transport.cpp).
    void SeekToTrackbar();
    void SeekShownTo(double seconds);
    // Keys and view toggles beyond the commands (keyboard.cpp).
    void CreateShortcuts();
    void OnPlayPauseKey();
    void SeekBy(double seconds);
    void ToggleFullScreen();
    void ToggleEnlarged(int channel);
    int SlotOf(int channel) const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void EnableControl(int id, bool enabled);
    void SetTrackbar(int position);
    int TrackbarPosition() const;
    double TrackbarSeconds() const;
    Recording* CurrentRecording();
    QWidget* PaneOf(int channel, bool single);
    void TearDownRecording(Recording& recording);
    void FillFileListMenu(QMenu* menu);

    // Rotation, still pictures and audio devices (rotation_commands.cpp,
    // still_commands.cpp, audio_devices.cpp).
    void RotateCheckedChannels(bool right);
    void OnSnapshotAllChannels();
    void TakeStills(bool jpeg, bool sameTime);
    void OnStillWritten(const std::string& path, bool written, const std::string& error);
    // A line of text in the window's status area; `detail` shows on hover.
    void ShowStatus(const QString& text, const QString& detail = QString());
    void FillAudioDeviceMenu();
    // Names of m_audioDevices, index for index.
    std::vector<std::string> m_audioDeviceNames;
    class QLabel* m_statusText = nullptr;

    // AVI export (avi_export_commands.cpp): the selected channels one after
    // another, each through an export graph of its own; the File menu's
    // item 1031 is disabled while a channel is written.
  public:
    // Stops a running export and removes the file it was writing; nothing
    // when none runs. Must come before the open recording's files go.
    void AbortAviExport();

  private:
    struct AviExportRun;
    struct AviExportRunDeleter {
        void operator()(AviExportRun* run) const;
    };
    void StartNextAviChannel();
    bool StartChannelExport(const std::string& audio, const std::string& video, int channel);
    bool StartChannelCut(const std::string& video, int channel);
    void OnChannelCutNotify();
    void ShowAviProgress(const std::string& target, int channel);
    void OnCancelAviExport();
    void EndAviExport();
    void EnableAviCommand(bool enabled);
    std::unique_ptr<AviExportRun, AviExportRunDeleter> m_aviRun;

    // Activity timeline and the range marks on the trackbar
    // (timeline_commands.cpp); export of the marked range through the AVI
    // export (range_export_commands.cpp).
    void CreateTimeline();
    void RefreshTimeline();
    void ForgetTimeline();
    void OnTimelineSeek(double seconds);
    void MarkRangeStart();
    void MarkRangeEnd();
    void OnExportRange();
    struct ExportSpan {
        double inSeconds = -1.0;
        double outSeconds = -1.0;
    };
    // Starts exporting to the folder of `chosen` (nothing when it is empty):
    // everything, or the span of each channel as AVI or as channel files.
    void BeginExport(const std::string& chosen, const ExportSpan* span, bool channelFiles);
    // The span of `channel` to export: from its key picture at or before the
    // range's start to the range's end, in ns; false when it has no key times.
    bool ChannelSpan(int channel, const ExportSpan& span, std::uint64_t& startNs,
                     std::uint64_t& stopNs);
    // The span for a cut of a channel file, in ms: the cut finds the key
    // picture itself and keeps pictures up to `endMs`; false when empty.
    static bool ChannelSpanMs(const ExportSpan& span, std::int64_t& startMs, std::int64_t& endMs);
    korvo::recording::RecordingActivity m_splitActivity;  // from the split to the recording
    korvo::mainwindow::ActivityStrips* m_strips = nullptr;
    korvo::mainwindow::RangeMarks* m_rangeMarks = nullptr;
    const Recording* m_timelineRecording = nullptr;  // whose figures the strips show
    ExportSpan m_range;

    // Review of footage: one playback speed for the whole set
    // (speed_commands.cpp), frame steps while nothing plays
    // (step_commands.cpp), the zoom of a pane reset (zoom_commands.cpp).
    void ChangeSpeed(int steps);
    void ResetSpeed();
    void SetSpeedIndex(int index);
    double Speed() const;
    // A graph joining the shown set takes the set's speed where it stands.
    void MatchSpeed(ChannelGraph* graph);
    double CurrentSeconds();
    void ShowSpeed();
    void PlaceSpeedText();
    void StepFrame(bool forward);
    // Where Play and Pause put the channels: the stepped picture, else the
    // trackbar's position.
    double ResumeSeconds() const;
    void EndStepping();
    // While stepping the time shows to the millisecond.
    void ShowSteppedTime();
    void ResetZoomUnderCursor();
    int m_speedIndex = 2;  // into the speeds, 1/4 to 8; 2 is normal
    double m_stepTime = -1.0;  // the stepped picture's time; -1 when not stepping
    class QLabel* m_speedText = nullptr;

    ProbeGraphFactory m_probeFactory;
    GraphFactory m_graphFactory;
    // A recording is being opened: commands wait until it is done.
    bool m_busy = false;
    bool m_closeWhenIdle = false;
    korvo::recording::SplitRunner* m_splitter = nullptr;
    class QProgressDialog* m_splitProgress = nullptr;
    std::vector<std::string> m_startFiles;
    std::string m_failedSplitFolder;
    int m_pendingSeek = -1;
    // The quad channel shown enlarged by a double click; -1 for none.
    int m_enlarged = -1;
    std::unique_ptr<ProbeGraph> m_probe;
    QWidget* m_clientArea = nullptr;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, int> m_timers;  // window timer identifier -> Qt timer identifier
    bool m_created = false;
};

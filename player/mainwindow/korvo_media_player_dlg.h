// The main window: one modal dialog over a playback session. The session
// (player/session/) holds the file list, the open recording with its graphs
// and the shown channels; the window turns its controls' events into
// session calls and shows the session's state in its controls. What is
// the window's own is its controls, menus, timers and the views of panes,
// stills and exports. Its handlers are spread over files named for the
// feature they serve; this header is the one map of them.
#pragma once

#include <gst/gst.h>

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/mainwindow/image_codec_session.h"
#include "player/mainwindow/player_settings.h"
#include "player/mainwindow/startup_probe.h"
#include "player/mainwindow/still_summary.h"
#include "player/mainwindow/tool_tip_control.h"
#include "player/playback/graph/channel_graph.h"
#include "player/mainwindow/records.h"
#include "player/session/evidence_plan.h"
#include "player/session/playback_session.h"

class BitmapButton;
class CXTipComboBox;
class QMenu;
class QMenuBar;
class QAction;
class QCheckBox;
class QSlider;

namespace korvo::playback {
struct AudioDeviceCandidate;
struct AudioRenderer;
class AudioDeviceWatch;
}  // namespace korvo::playback

namespace korvo::mainwindow {
class PopupMenuMessage;
class ActivityStrips;
class ViewExportRun;
class RangeMarks;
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
    // Opens the list's entry `index` now, or as soon as the window is done
    // with what it is busy with (files handed over while a recording opens).
    void OpenWhenIdle(long index);

    // The playback session the window shows: the file list, the open
    // recording and the shown channels.
    const korvo::session::PlaybackSession& Session() const { return *m_session; }
    // The folder still pictures are written to.
    const std::string& PictureFolder() const { return m_picDir; }

    // Controls from outside the window (the desktop's media keys and player
    // controls, remote_commands.cpp): each goes through the same handler
    // as the window's own button or key, and the window shows the outcome.
    enum class RemoteCommand { Play, Pause, PlayPause, Stop, Next, Previous, Exit };
    void Remote(RemoteCommand command);
    // Every shown channel and the sound to `seconds` (as the seek keys do);
    // false while busy or when nothing is open.
    bool RemoteSeek(double seconds);
    // The volume slider to `share` (0..1) of its travel, as a user's move.
    void RemoteVolume(double share);
    // The speed of index `index` (as the speed keys set it).
    void RemoteSpeed(int index);
    // `hook` runs each time the window has shown the session's state.
    void OnStateShown(std::function<void()> hook) { m_stateShown = std::move(hook); }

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
    void DispatchCommand(int id);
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
    void OpenRecording(int index);

    // File list and navigation.
    void OnNext();
    void OnPrev();
    void OnStart();
    void OnDelete();
    void OpenFileEntry(int index);
    void AppendFileEntry(const std::string& path);
    long OnAppendFileMessage(const std::string& path);
    long OnRemoveFileMessage(long index);
    long OnOpenFileMessage(long index);
    void OnFileListItem(int id);
    void OnUpdateFileListItem(QAction* item, int id);

    // Closing files and temporary folders.
    void CloseAllRecordings();
    bool CloseFiles(bool all);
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
    void DetachSingleChannel();

    // Channel views and layout.
    bool ShowQuad();
    bool ShowSingle();
    void OnCheckChannel(int k);
    void LayoutChannels(Recording& recording, bool single);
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

    // The controls show the session's state: the channel boxes, the
    // trackbar, the times and the file numbers (data_exchange.cpp).
    void ShowSessionState();

    // The window's own state, in declaration order of the window class.
    korvo::mainwindow::GdiplusStartupInput m_gdiplusStartupInput;
    korvo::mainwindow::GdiplusToken m_gdiplusToken = 0;
    std::vector<GstElement*> m_audioDevices;  // one reference each, held for the window's life
    ToolTipControl m_toolTip;
    QIcon m_hIcon;
    int m_audioDevice = 0;
    int m_aviNextChannel = 0;
    QMenu* m_menu = nullptr;
    QRect m_rcClient;
    int m_paneLeft = 0;
    int m_barGap = 0;
    std::string m_aviPath;
    std::string m_picDir;
    BitmapButton* m_btnPlayList = nullptr;
    CXTipComboBox* m_fileCombo = nullptr;
    std::unique_ptr<korvo::session::PlaybackSession> m_session;

  private:
    // Loading helpers (loading.cpp).
    void RebuildFileList(const std::vector<std::string>& paths);
    void ShowSplitProgress(quint64 done, quint64 total);
    // Asks whether to play what the salvage of a recording that ends early
    // found; true for Yes.
    bool OfferSalvage(const korvo::recording::SalvageFacts& found);
    void WaitForGraphs();
    void EndBusy();
    // Seeks of a dragged trackbar are coalesced (transport.cpp).
    void SeekToTrackbar();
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
    QWidget* PaneOf(int channel, bool single);
    void FillFileListMenu(QMenu* menu);
    // Short names for the session's parts.
    korvo::session::ShownChannels& Shown() { return m_session->Shown(); }
    korvo::session::FileList& Files() { return m_session->Files(); }

    // Rotation, still pictures and audio devices (rotation_commands.cpp,
    // still_commands.cpp, audio_devices.cpp).
    void RotateCheckedChannels(bool right);
    void OnSnapshotAllChannels();
    void TakeStills(bool jpeg, bool sameTime);
    void OnStillWritten(const std::string& path, bool written, const std::string& error);
    // A streaming thread's report of a still, queued for the UI thread; the
    // queue's lock, not the event, carries the report across.
    struct StillOutcome {
        std::string path;
        bool written = false;
        std::string error;
    };
    void QueueStillReport(StillOutcome outcome);
    void TakeStillReports();
    std::mutex m_stillReportsLock;
    std::vector<StillOutcome> m_stillReports;
    // The pictures of the still commands given since the status last summed
    // them up (still_commands.cpp): how many are still to come, and how
    // those that came out.
    int m_stillsAwaited = 0;
    std::vector<korvo::mainwindow::StillResult> m_stillBatch;
    // Shows `text` for a few seconds, then clears it unless another text
    // took its place.
    void ShowPassingStatus(const QString& text, const QString& detail);
    // A line of text in the window's status area; `detail` shows on hover.
    void ShowStatus(const QString& text, const QString& detail = QString());
    void FillAudioDeviceMenu();
    // Names of m_audioDevices, index for index.
    std::vector<std::string> m_audioDeviceNames;

    // Outputs plugged in or taken out while the window runs
    // (audio_devices.cpp). m_audioDevice is the output in use: the system's
    // default until one is chosen.
    struct AudioDeviceFacts {
        std::string device;  // the device's own name, empty when unknown
        bool isDefault = false;
    };
    void WatchAudioDevices();
    void OnAudioDeviceChange(const korvo::playback::AudioDeviceCandidate& output, bool added);
    void AddAudioDevice(korvo::playback::AudioRenderer& device);
    void RemoveAudioDevice(int k);
    int FindAudioDevice(const korvo::playback::AudioRenderer& device) const;
    int DefaultAudioDevice() const;
    void TakeDefault(const korvo::playback::AudioRenderer& device);
    // Facts of m_audioDevices, index for index.
    std::vector<AudioDeviceFacts> m_audioDeviceFacts;
    // Renderers of outputs taken out: a sound graph may still hold one.
    std::vector<GstElement*> m_retiredAudioDevices;
    // An output was chosen from the menu (else the default plays).
    bool m_audioDeviceChosen = false;
    std::unique_ptr<korvo::playback::AudioDeviceWatch> m_deviceWatch;
    // The watch's first start is still being announced.
    bool m_audioDevicesListing = false;

    // The sound's output went away while the pictures go on
    // (sound_output.cpp): said once, and the sound graph rebuilt on the
    // output in use when one is there again.
    void CheckSoundOutput();
    void RestoreSound();
    bool RebuildSound(ChannelGraph& sound);
    bool RecreateSoundGraph(ChannelGraph& sound);
    bool RenderSoundGraph(ChannelGraph& sound);
    void EndSoundLoss();
    void OnSoundRetry();
    bool m_soundLost = false;
    class QTimer* m_soundRetry = nullptr;
    class QLabel* m_statusText = nullptr;

    // AVI export (avi_export_commands.cpp): the selected channels one after
    // another, each through an export graph of its own; the File menu's
    // item 1031 is disabled while a channel is written.
    // Stops a running export and removes the file it was writing; nothing
    // when none runs. Must come before the open recording's files go.
    void AbortAviExport();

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
    // To the start of the next (or previous) stretch of activity in a
    // shown channel, by the seek of Left and Right; at the last one the
    // status area says so (activity_jump_commands.cpp).
    void JumpToActivity(bool forward);
    struct ExportSpan {
        double inSeconds = -1.0;
        double outSeconds = -1.0;
    };
    // Starts exporting to the folder of `chosen` (nothing when it is empty):
    // everything, or the span of each channel as AVI or as channel files.
    void BeginExport(const std::string& chosen, const ExportSpan* span, bool channelFiles);
    // The span of `channel` to export, in its file's time: from its key
    // picture at or before the range's start to the range's end, in ns;
    // false when it has no key times or no picture in the range.
    bool ChannelSpan(int channel, const ExportSpan& span, std::uint64_t& startNs,
                     std::uint64_t& stopNs);
    // The span for a cut of a channel file, in ms of its file's time: the
    // cut finds the key picture itself and keeps pictures up to `endMs`;
    // false when the channel has nothing in the range.
    bool ChannelSpanMs(int channel, const ExportSpan& span, std::int64_t& startMs,
                       std::int64_t& endMs) const;
    // "Export view" (view_export_commands.cpp): the quad view of the
    // marked range as one MP4 file; one at a time. Stopped, its file
    // removed, before the open recording's files go.
    void OnExportView();
    void AbortViewExport();
    std::unique_ptr<korvo::mainwindow::ViewExportRun> m_viewExport;
    // Export of an evidence package (evidence_export_commands.cpp): the
    // range's channel files, stills and manifest.json in a new folder, made
    // by session::EvidenceExport while a progress window offers Cancel.
    // Ended, and its folder removed, before the open recording closes.
    void OnExportEvidence();
    korvo::session::EvidencePlan EvidencePlanFor(const std::string& parent);
    void ShowEvidenceProgress();
    void OnEvidenceTick();
    void ReleaseWindowAfterStills();
    void EndEvidenceExport();
    void AbortEvidenceExport();
    struct EvidenceRun;
    struct EvidenceRunDeleter {
        void operator()(EvidenceRun* run) const;
    };
    std::unique_ptr<EvidenceRun, EvidenceRunDeleter> m_evidenceRun;

    korvo::mainwindow::ActivityStrips* m_strips = nullptr;
    korvo::mainwindow::RangeMarks* m_rangeMarks = nullptr;
    // Whose figures the strips show.
    const Recording* m_timelineRecording = nullptr;
    ExportSpan m_range;

    // Review of footage: one playback speed for the whole set
    // (speed_commands.cpp), frame steps while nothing plays
    // (step_commands.cpp), the zoom of a pane reset (zoom_commands.cpp).
    void ChangeSpeed(int steps);
    void ResetSpeed();
    void SetSpeedIndex(int index);
    void ShowSpeed();
    void PlaceSpeedText();
    void StepFrame(bool forward);
    // While stepping the time shows to the millisecond.
    void ShowSteppedTime();
    void ResetZoomUnderCursor();
    class QLabel* m_speedText = nullptr;

    // What the window remembers between runs and the "Recent Files"
    // sub-menu (remembered_commands.cpp).
    void RestoreSettings();
    void SaveSettings();
    void RememberWindowPlace();
    void RememberOpened(const std::string& path);
    void RememberFolderOf(const std::string& path);
    void RememberSound(int volumePosition, bool muted);
    void ApplyRememberedSound();
    void FillRecentMenu(QMenu* menu);
    void OnRecentFile(int id);
    void OnClearRecentFiles();
    korvo::mainwindow::PlayerSettings m_settings;

    ProbeGraphFactory m_probeFactory;
    // A recording is being opened: commands wait until it is done.
    bool m_busy = false;
    bool m_closeWhenIdle = false;
    long m_openWhenIdle = -1;
    class QProgressDialog* m_splitProgress = nullptr;
    std::vector<std::string> m_startFiles;
    int m_pendingSeek = -1;
    // The quad channel shown enlarged by a double click; -1 for none.
    int m_enlarged = -1;
    std::unique_ptr<ProbeGraph> m_probe;
    QWidget* m_clientArea = nullptr;
    // Controls found by identifier: the timers ask for the same few many
    // times a second, and a search walks every widget of the window.
    mutable std::map<int, QPointer<QWidget>> m_controls;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, int> m_timers;  // window timer identifier -> Qt timer identifier
    bool m_created = false;
    std::function<void()> m_stateShown;
};

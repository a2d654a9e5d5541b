// Channel views: the four panes or one enlarged pane, the channel check
// boxes, the sound following its channel, and the layout on resize.
#include "player/mainwindow/korvo_media_player_dlg.h"

namespace {

constexpr int kSinglePane = 1008;
constexpr int kFirstQuadPane = 1004;
constexpr int kFirstLabel = 1000;
constexpr int kFirstBox = 1021;
constexpr int kAudioBox = 1025;

}  // namespace

Recording* CKorvoMediaPlayerDlg::CurrentRecording() {
    if (m_currentFile < 0 || m_currentFile >= static_cast<int>(m_fileList.size())) return nullptr;
    const int slot = m_fileList[m_currentFile]->slot;
    if (slot < 0 || slot >= static_cast<int>(m_recordings.size())) return nullptr;
    return m_recordings[slot].get();
}

QWidget* CKorvoMediaPlayerDlg::PaneOf(int channel, bool single) {
    return GetDlgItem(single ? kSinglePane : kFirstQuadPane + channel);
}

bool CKorvoMediaPlayerDlg::ShowQuad(int recordingIndex) {
    m_enlarged = -1;
    for (int i = 0; i < 4; ++i) GetDlgItem(kFirstLabel + i)->show();
    update();
    if (recordingIndex < 0 || recordingIndex >= static_cast<int>(m_recordings.size())) return false;
    Recording& recording = *m_recordings[recordingIndex];
    GetDlgItem(kSinglePane)->hide();
    m_audioShown = false;
    for (int i = 0; i < 4; ++i) {
        m_slotShown[i] = false;
        GetDlgItem(kFirstQuadPane + i)->show();
        SetChecked(kFirstBox + i, false);
    }
    int channel = 0;
    for (std::size_t g = 0; g < recording.graphs.size(); ++g, ++channel) {
        while (channel < 4 && !(m_channelMask >> channel & 1u)) ++channel;
        if (channel >= 4) break;
        ChannelGraph* graph = recording.graphs[g].get();
        m_slotShown[channel] = true;
        graph->SetEventWindow(this);
        AttachChannel(graph, static_cast<int>(g), channel);
        graph->FitVideoToPane(PaneOf(channel, false));
    }
    if (recording.audioGraph) {
        m_audioGraph = recording.audioGraph.get();
        AttachAudio();
        m_audioShown = true;
    }
    return true;
}

bool CKorvoMediaPlayerDlg::ShowSingle(int recordingIndex) {
    m_enlarged = -1;
    for (int i = 0; i < 4; ++i) {
        GetDlgItem(kFirstLabel + i)->hide();
        GetDlgItem(kFirstQuadPane + i)->hide();
    }
    update();
    if (recordingIndex < 0 || recordingIndex >= static_cast<int>(m_recordings.size())) return false;
    Recording& recording = *m_recordings[recordingIndex];
    for (int i = 0; i < 4; ++i) {
        m_slotShown[i] = false;
        SetChecked(kFirstBox + i, false);
    }
    m_audioShown = false;
    if (recording.graphs.size() != 1) return false;
    GetDlgItem(kSinglePane)->show();
    ChannelGraph* graph = recording.graphs[0].get();
    graph->SetEventWindow(this);
    AttachChannel(graph, 0, 0);
    graph->FitVideoToPane(PaneOf(0, true));
    m_slotShown[0] = true;
    if (recording.audioGraph) {
        m_audioGraph = recording.audioGraph.get();
        AttachAudio();
        m_audioShown = true;
    }
    return true;
}

void CKorvoMediaPlayerDlg::AttachAudio() {
    SetChecked(kAudioBox, true);
    MatchSpeed(m_audioGraph);
}

void CKorvoMediaPlayerDlg::DetachAudio() {
    SetChecked(kAudioBox, false);
    if (m_audioGraph == nullptr) return;
    m_audioGraph->SeekToSeconds(0.0);
    m_audioGraph->Stop();
    m_audioGraph = nullptr;
}

void CKorvoMediaPlayerDlg::AudioFollowChannel(Recording& recording, bool on) {
    const bool wasChecked = IsChecked(kAudioBox);
    if (on) {
        if (wasChecked) return;
        SetChecked(kAudioBox, true);
        if (m_audioGraph == nullptr) {
            m_audioGraph = recording.audioGraph.get();
            if (m_audioGraph != nullptr) AttachAudio();
        }
        return;
    }
    SetChecked(kAudioBox, false);
    if (wasChecked && m_audioGraph != nullptr) DetachAudio();
}

void CKorvoMediaPlayerDlg::SeekCheckedChannels(int position) {
    const double t = static_cast<double>(m_totalTime * static_cast<float>(position)) / 1000.0;
    EndStepping();
    for (int i = 0; i < 4; ++i) {
        ChannelGraph* graph = m_slotGraph[SlotOf(i)];
        if (IsChecked(kFirstBox + i) && graph != nullptr) graph->SeekToSeconds(t);
    }
}

void CKorvoMediaPlayerDlg::OnCheckChannel(int k) {
    Recording* recording = CurrentRecording();
    if (recording == nullptr) return;
    const int p = TrackbarPosition();
    const bool checked = IsChecked(kFirstBox + k);
    const int g = SlotOf(k);
    bool justChecked = false;
    if (!checked && m_slotGraph[g] != nullptr) {
        if (k == 0 && recording->singleView) {
            DetachSingleChannel();
            update();
        } else {
            DetachChannel(k == 0 ? 0 : g);
        }
        if (k != 1) SeekCheckedChannels(p);
        if (m_audioChannel == k) AudioFollowChannel(*recording, false);
    } else if (checked && m_slotGraph[g] == nullptr && g < static_cast<int>(recording->graphs.size())) {
        ChannelGraph* graph = recording->graphs[g].get();
        AttachChannel(graph, g, k);
        graph->FitVideoToPane(PaneOf(k, k == 0 && recording->singleView));
        if (k == 0 && recording->singleView) update();
        if (k == 1) SeekCheckedChannels(p);
        if (m_audioChannel == k) AudioFollowChannel(*recording, true);
        justChecked = true;
    }
    int count = 0;
    for (int i = 0; i < 4; ++i) count += IsChecked(kFirstBox + i) ? 1 : 0;
    if (justChecked && count == 2) LayoutChannels(*recording, false);
    else if (count == 1) LayoutChannels(*recording, true);
}

void CKorvoMediaPlayerDlg::LayoutChannels(Recording& recording, bool single) {
    m_enlarged = -1;
    if (single) {
        for (int i = 0; i < 4; ++i) GetDlgItem(kFirstQuadPane + i)->hide();
        for (int i = 0; i < 4; ++i) {
            if (!IsChecked(kFirstBox + i)) continue;
            const int s = SlotOf(i);
            if (s >= static_cast<int>(recording.graphs.size())) break;
            AttachChannel(recording.graphs[s].get(), s, i);
            recording.graphs[s]->FitVideoToPane(PaneOf(i, true));
            update();
            break;
        }
        GetDlgItem(kSinglePane)->show();
        return;
    }
    GetDlgItem(kSinglePane)->hide();
    for (int i = 0; i < 4; ++i) {
        if (IsChecked(kFirstBox + i)) {
            const int s = SlotOf(i);
            if (s < static_cast<int>(recording.graphs.size())) {
                AttachChannel(recording.graphs[s].get(), s, i);
                recording.graphs[s]->FitVideoToPane(PaneOf(i, false));
            }
            if (i == m_audioChannel && !IsChecked(kAudioBox)) AudioFollowChannel(recording, true);
        }
        GetDlgItem(kFirstQuadPane + i)->show();
    }
}

void CKorvoMediaPlayerDlg::OnSize(int type, int cx, int cy) {
    if (type == 1 || GetDlgItem(1029) == nullptr) return;
    // Before start-up has taken the first client rectangle there is no
    // layout to keep.
    if (m_rcClient.isEmpty()) return;
    const int cw = cx;
    int barTop = GetDlgItem(1029)->geometry().top();
    for (int id = 1009; id <= 1047; ++id) {
        QWidget* control = GetDlgItem(id);
        if (control == nullptr) continue;
        const QRect r = control->geometry();
        const int d = m_rcClient.height() - (r.top() + r.height());
        control->move(r.left() - m_rcClient.left(), cy - d - r.height());
        if (id == 1029) barTop = control->geometry().top();
    }
    QWidget* single = GetDlgItem(kSinglePane);
    const QRect sr = single->geometry();
    const int W = cw - m_paneLeft - sr.left();
    const int H = barTop - m_barGap - sr.top();
    single->resize(W, H);
    const int hw = static_cast<int>(W * 0.5 + 0.5);
    const int hh = static_cast<int>(H * 0.5 + 0.5);
    const int L1 = GetDlgItem(1004)->geometry().left();
    const int T1 = GetDlgItem(1004)->geometry().top();
    const int T2 = GetDlgItem(1005)->geometry().top();
    const int L3 = GetDlgItem(1006)->geometry().left();
    GetDlgItem(1004)->setGeometry(L1, T1, hw, hh);
    GetDlgItem(1005)->setGeometry(L1 + hw, T2, hw, hh);
    GetDlgItem(1001)->move(L1 + 2 * hw, T2);
    GetDlgItem(1006)->setGeometry(L3, T1 + hh, hw, hh);
    QWidget* label3 = GetDlgItem(1002);
    label3->move(L3 - label3->width(), T1 + hh);
    GetDlgItem(1007)->setGeometry(L3 + hw, T2 + hh, hw, hh);
    GetDlgItem(1003)->move(L3 + 2 * hw, T2 + hh);
    PlaceSpeedText();

    if (m_currentFile != -1) {
        int count = 0;
        for (int i = 0; i < 4; ++i) count += IsChecked(kFirstBox + i) ? 1 : 0;
        for (int i = 0; i < 4; ++i) {
            ChannelGraph* graph = m_slotGraph[SlotOf(i)];
            if (!IsChecked(kFirstBox + i) || graph == nullptr) continue;
            UpdateData(false);
            const bool large = count == 1 || m_enlarged == i;
            if (m_enlarged < 0 || m_enlarged == i) graph->FitVideoToPane(PaneOf(i, large));
        }
    }
    m_rcClient = QRect(0, 0, cx, cy);
    update();
}

void CKorvoMediaPlayerDlg::OnPlayList() {}

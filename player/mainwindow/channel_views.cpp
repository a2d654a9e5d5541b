// Channel views: the four panes or one enlarged pane, the channel check
// boxes, the sound following its channel, and the layout on resize. The
// session decides what is shown; this file puts the pictures in panes.
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;
using korvo::session::kChannels;

// With `single` the channel does not matter: one large pane serves whichever channel is shown
// alone.
QWidget* CKorvoMediaPlayerDlg::PaneOf(int channel, bool single) {
    return GetDlgItem(single ? kIdcSinglePane : QuadPane(channel));
}

// Without a recording it returns false with the labels already shown and m_enlarged reset, but the
// panes left as they were.
bool CKorvoMediaPlayerDlg::ShowQuad() {
    m_enlarged = -1;
    for (int i = 0; i < kChannels; ++i) GetDlgItem(kIdcFirstPaneLabel + i)->show();
    update();
    Recording* recording = m_session->Current();
    if (recording == nullptr) return false;
    GetDlgItem(kIdcSinglePane)->hide();
    Shown().SetSoundInView(false);
    for (int i = 0; i < kChannels; ++i) {
        Shown().SetInView(i, false);
        GetDlgItem(QuadPane(i))->show();
        Shown().SetChecked(i, false);
    }
    // The graphs are packed without gaps for channels the recording lacks, so g counts slots while
    // `channel` skips ahead. With only channels 0 and 2 present, g 0 goes to pane 0, then channel
    // 1 is skipped and g 1 goes to pane 2.
    int channel = 0;
    for (std::size_t g = 0; g < recording->graphs.size(); ++g, ++channel) {
        while (channel < kChannels && !Shown().Present(channel)) ++channel;
        if (channel >= kChannels) break;
        ChannelGraph* graph = recording->graphs[g].get();
        Shown().SetInView(channel, true);
        graph->SetEventWindow(this);
        AttachChannel(graph, static_cast<int>(g), channel);
        graph->FitVideoToPane(PaneOf(channel, false));
    }
    if (recording->audioGraph) {
        // Its events tell the window when its output goes away.
        recording->audioGraph->SetEventWindow(this);
        Shown().SetSound(recording->audioGraph.get());
        m_session->AttachSound();
        Shown().SetSoundInView(true);
    }
    ShowSessionState();
    return true;
}

// Fits only a recording with exactly one graph, which is shown as channel 0. With any other count
// it returns false after the small panes are hidden and the boxes cleared.
bool CKorvoMediaPlayerDlg::ShowSingle() {
    m_enlarged = -1;
    for (int i = 0; i < kChannels; ++i) {
        GetDlgItem(kIdcFirstPaneLabel + i)->hide();
        GetDlgItem(QuadPane(i))->hide();
    }
    update();
    Recording* recording = m_session->Current();
    if (recording == nullptr) return false;
    for (int i = 0; i < kChannels; ++i) {
        Shown().SetInView(i, false);
        Shown().SetChecked(i, false);
    }
    Shown().SetSoundInView(false);
    if (recording->graphs.size() != 1) {
        ShowSessionState();
        return false;
    }
    GetDlgItem(kIdcSinglePane)->show();
    ChannelGraph* graph = recording->graphs[0].get();
    graph->SetEventWindow(this);
    AttachChannel(graph, 0, 0);
    graph->FitVideoToPane(PaneOf(0, true));
    Shown().SetInView(0, true);
    if (recording->audioGraph) {
        // Its events tell the window when its output goes away.
        recording->audioGraph->SetEventWindow(this);
        Shown().SetSound(recording->audioGraph.get());
        m_session->AttachSound();
        Shown().SetSoundInView(true);
    }
    ShowSessionState();
    return true;
}

void CKorvoMediaPlayerDlg::OnCheckChannel(int k) {
    Recording* recording = m_session->Current();
    if (recording == nullptr) return;
    // The click has turned the box: that is the user's choice.
    Shown().SetChecked(k, IsChecked(ChannelBox(k)));
    // Read before the detach or attach below, so that the seek after it uses the place the
    // trackbar had at the click.
    const int p = Shown().Trackbar();
    const bool checked = Shown().Checked(k);
    const int g = Shown().SlotOf(k);
    // Only the box of the channel that owns the sound switches it; the other boxes leave it alone.
    const bool own = m_session->SoundChannel() == k;
    bool justChecked = false;
    // Graphs are attached or detached only where box and slot disagree: a cleared box whose slot
    // still has a graph, or a checked one whose slot is empty.
    if (!checked && Shown().SlotGraph(g) != nullptr) {
        if (k == 0 && recording->singleView) {
            DetachSingleChannel();
            update();
        } else {
            Shown().Detach(k == 0 ? 0 : g);
        }
        if (k != 1) m_session->SeekShownToPosition(p);
        if (own) m_session->SoundFollowsChannel(false);
    } else if (checked && Shown().SlotGraph(g) == nullptr &&
               g < static_cast<int>(recording->graphs.size())) {
        ChannelGraph* graph = recording->graphs[static_cast<std::size_t>(g)].get();
        AttachChannel(graph, g, k);
        graph->FitVideoToPane(PaneOf(k, k == 0 && recording->singleView));
        if (k == 0 && recording->singleView) update();
        if (k == 1) m_session->SeekShownToPosition(p);
        if (own) m_session->SoundFollowsChannel(true);
        justChecked = true;
    }
    const int count = Shown().CheckedCount();
    // Going from one checked box to two brings the small panes back, and a count of one gives that
    // channel the large pane. Going from three to two, or from two to three, keeps the four panes
    // already there.
    if (justChecked && count == 2) LayoutChannels(*recording, false);
    else if (count == 1) LayoutChannels(*recording, true);
    ShowSessionState();
}

// `single` puts the first checked channel, in channel order, in the large pane and stops there.
// Otherwise the four small panes are shown, also those of cleared boxes, and each checked channel
// with a graph is attached to its own.
void CKorvoMediaPlayerDlg::LayoutChannels(Recording& recording, bool single) {
    m_enlarged = -1;
    const auto graphs = static_cast<int>(recording.graphs.size());
    if (single) {
        for (int i = 0; i < kChannels; ++i) GetDlgItem(QuadPane(i))->hide();
        for (int i = 0; i < kChannels; ++i) {
            if (!Shown().Checked(i)) continue;
            const int s = Shown().SlotOf(i);
            if (s >= graphs) break;
            AttachChannel(recording.graphs[static_cast<std::size_t>(s)].get(), s, i);
            recording.graphs[static_cast<std::size_t>(s)]->FitVideoToPane(PaneOf(i, true));
            update();
            break;
        }
        GetDlgItem(kIdcSinglePane)->show();
        return;
    }
    GetDlgItem(kIdcSinglePane)->hide();
    for (int i = 0; i < kChannels; ++i) {
        if (Shown().Checked(i)) {
            const int s = Shown().SlotOf(i);
            if (s < graphs) {
                AttachChannel(recording.graphs[static_cast<std::size_t>(s)].get(), s, i);
                recording.graphs[static_cast<std::size_t>(s)]->FitVideoToPane(PaneOf(i, false));
            }
            if (i == m_session->SoundChannel() && !Shown().SoundChecked())
                m_session->SoundFollowsChannel(true);
        }
        GetDlgItem(QuadPane(i))->show();
    }
}

void CKorvoMediaPlayerDlg::OnSize(int type, int cx, int cy) {
    if (type == 1 || GetDlgItem(kIdcTrackbar) == nullptr) return;
    // Before start-up has taken the first client rectangle there is no
    // layout to keep.
    if (m_rcClient.isEmpty()) return;
    const int cw = cx;
    int barTop = GetDlgItem(kIdcTrackbar)->geometry().top();
    for (int id = kIdcFirstMoved; id <= kIdcLastMoved; ++id) {
        QWidget* control = GetDlgItem(id);
        if (control == nullptr) continue;
        const QRect r = control->geometry();
        // The distance to the bottom edge, measured in the old client area, is kept in the new
        // one. In a height of 600 a control at top 560, 20 high, has d = 20; at cy = 700 it moves
        // to 700 - 20 - 20 = 660.
        const int d = m_rcClient.height() - (r.top() + r.height());
        control->move(r.left() - m_rcClient.left(), cy - d - r.height());
        if (id == kIdcTrackbar) barTop = control->geometry().top();
    }
    QWidget* single = GetDlgItem(kIdcSinglePane);
    const QRect sr = single->geometry();
    const int W = cw - m_paneLeft - sr.left();
    const int H = barTop - m_barGap - sr.top();
    single->resize(W, H);
    // Halves are rounded up: W = 801 gives 401, so two small panes side by side span 802, one
    // pixel more than the large pane.
    const int hw = static_cast<int>(W * 0.5 + 0.5);
    const int hh = static_cast<int>(H * 0.5 + 0.5);
    QWidget* pane1 = GetDlgItem(QuadPane(0));
    QWidget* pane2 = GetDlgItem(QuadPane(1));
    QWidget* pane3 = GetDlgItem(QuadPane(2));
    QWidget* pane4 = GetDlgItem(QuadPane(3));
    // These edges stay where they are; the other pane positions, and the labels of panes 2 to 4,
    // are worked out from them with hw and hh.
    const int L1 = pane1->geometry().left();
    const int T1 = pane1->geometry().top();
    const int T2 = pane2->geometry().top();
    const int L3 = pane3->geometry().left();
    pane1->setGeometry(L1, T1, hw, hh);
    pane2->setGeometry(L1 + hw, T2, hw, hh);
    GetDlgItem(kIdcFirstPaneLabel + 1)->move(L1 + 2 * hw, T2);
    pane3->setGeometry(L3, T1 + hh, hw, hh);
    QWidget* label3 = GetDlgItem(kIdcFirstPaneLabel + 2);
    label3->move(L3 - label3->width(), T1 + hh);
    pane4->setGeometry(L3 + hw, T2 + hh, hw, hh);
    GetDlgItem(kIdcFirstPaneLabel + 3)->move(L3 + 2 * hw, T2 + hh);
    PlaceSpeedText();

    if (m_session->HasCurrentFile()) {
        const int count = Shown().CheckedCount();
        Shown().ForEachShown([&](int channel, ChannelGraph& graph) {
            // While a channel is enlarged only its picture is fitted again, to the large pane; the
            // pictures of the other channels are left alone.
            const bool large = count == 1 || m_enlarged == channel;
            if (m_enlarged < 0 || m_enlarged == channel) graph.FitVideoToPane(PaneOf(channel, large));
        });
        ShowSessionState();
    }
    // Stored last, because the loop over the moved controls needs the old height to find their
    // distance from the bottom.
    m_rcClient = QRect(0, 0, cx, cy);
    update();
}

void CKorvoMediaPlayerDlg::OnPlayList() {}

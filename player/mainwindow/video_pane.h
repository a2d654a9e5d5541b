// A video pane of the window: a framed black area that a channel's video
// window is placed into. The quad panes carry a plain black frame, the
// single large pane a sunken one.
#pragma once

#include <QFrame>

class VideoPane : public QFrame {
  public:
    enum class Edge { Black, Sunken };
    VideoPane(Edge edge, QWidget* parent);
    Edge edge() const { return m_edge; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Edge m_edge;
};

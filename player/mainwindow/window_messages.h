// The window's own messages, kept under their numbers as Qt event types.
// Other windows of the process send them with QCoreApplication::sendEvent;
// each carries its parameters typed, and `result` is the handler's answer.
#pragma once

#include <QEvent>
#include <QRect>
#include <string>

#include "player/playback/graph/graph_event.h"

namespace korvo::mainwindow {

// Open the File pop-up at a rectangle of the window's client area.
inline constexpr QEvent::Type kPopupMenuMessage = static_cast<QEvent::Type>(0x478);
// A graph has events waiting; posted by the graphs themselves.
inline constexpr QEvent::Type kGraphNotifyMessage = korvo::playback::kGraphNotifyEvent;
// Append a path to the file list.
inline constexpr QEvent::Type kAppendFileMessage = static_cast<QEvent::Type>(0xC02);
// Remove the file-list entry at an index.
inline constexpr QEvent::Type kRemoveFileMessage = static_cast<QEvent::Type>(0x1C02);
// Open the file-list entry at an index.
inline constexpr QEvent::Type kOpenFileMessage = static_cast<QEvent::Type>(0x2C02);
// Still pictures have been written (or not): their reports wait in the
// window's queue.
inline constexpr QEvent::Type kStillReportMessage = static_cast<QEvent::Type>(QEvent::User + 0x31);

class WindowMessage : public QEvent {
  public:
    using QEvent::QEvent;
    long result = 0;
};

class PopupMenuMessage : public WindowMessage {
  public:
    explicit PopupMenuMessage(const QRect& rect) : WindowMessage(kPopupMenuMessage), rect(rect) {}
    QRect rect;  // client coordinates
};

class AppendFileMessage : public WindowMessage {
  public:
    explicit AppendFileMessage(std::string path)
        : WindowMessage(kAppendFileMessage), path(std::move(path)) {}
    std::string path;
};

// kRemoveFileMessage and kOpenFileMessage.
class FileIndexMessage : public WindowMessage {
  public:
    FileIndexMessage(Type type, long index) : WindowMessage(type), index(index) {}
    long index;
};

// The tag of the AVI export's graph in kGraphNotifyMessage.
inline constexpr long kAviExportTag = 123;

// The graphs post a plain event of kGraphNotifyMessage, which stands for tag
// 0; a graph with a tag of its own sends this one.
class GraphNotifyMessage : public WindowMessage {
  public:
    explicit GraphNotifyMessage(long tag) : WindowMessage(kGraphNotifyMessage), tag(tag) {}
    long tag;
};

}  // namespace korvo::mainwindow

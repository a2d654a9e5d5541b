/*
 * Supplies the callback through which the platform layer asks the user, and picks one of two at
 * installation. The Qt one translates the button set, runs a modal box and translates the pressed
 * button back. The log one writes a line and does not wait. Where nobody is asked, both take their
 * answer from QuietAnswer, so a caller gets a valid answer for its button set either way.
 */
#include "player/app/message_box_handlers.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <fstream>

#include "player/app/termination_signals.h"

namespace korvo::app {

using korvo::platform::MessageAnswer;
using korvo::platform::MessageButtons;

namespace {

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Closing a box by its close box or Escape yields Cancel or No where there is one, so it arrives
// here like a press of that button. OK takes the default branch.
MessageAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Ok;
    }
}

// The button that starts nothing: Cancel, No, or OK when OK is the only one.
MessageAnswer QuietAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return MessageAnswer::Cancel;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::Ok:
            break;
    }
    return MessageAnswer::Ok;
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

}  // namespace

korvo::platform::MessageHandler QtMessageBoxHandler() {
    return [](const std::string& text, const std::string& caption, MessageButtons buttons) {
        // The program is ending: nobody is asked any more.
        if (TerminationRequested()) return QuietAnswer(buttons);
        // An open modal dialog comes first, so that the new box lies over it and not behind it.
        // With neither widget the box has no parent.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent) parent = QApplication::activeWindow();
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                        QString::fromStdString(text), QtButtons(buttons), parent);
        const std::string& details = korvo::platform::CurrentMessageDetails();
        if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
        return AnswerOf(box.exec());
    };
}

korvo::platform::MessageHandler MessageLogHandler(const std::string& path) {
    // The path is captured by value because the handler outlives this call. Opening the file per
    // message puts each line on disk before the answer returns; if it cannot be opened, the answer
    // is the same.
    return [path](const std::string& text, const std::string& caption, MessageButtons buttons) {
        std::ofstream log(path, std::ios::app);
        log << caption << ": " << OneLine(text) << '\n';
        return QuietAnswer(buttons);
    };
}

void InstallMessageHandler() {
    // An empty variable counts as not set.
    const char* log = std::getenv("KORVO_MESSAGE_LOG");
    korvo::platform::SetMessageHandler(log && *log ? MessageLogHandler(log)
                                                   : QtMessageBoxHandler());
}

}  // namespace korvo::app

// One "Export view" as the user sees it: the mosaic export running, a
// progress window with Cancel, and at the end a box that says where the
// file is or why there is none. Cancel stops the export and leaves no
// file, without a box. UI thread only; the export's events reach it as
// posted events.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

#include "player/playback/export/mosaic_export.h"

class QProgressDialog;
class QWidget;

namespace korvo::mainwindow {

class ViewExportRun : public QObject {
  public:
    // `ended` is called once the run is over (completed, failed or
    // cancelled); the run may be deleted then, but not from within the
    // call (deleteLater).
    ViewExportRun(QWidget* window, std::function<void()> ended);
    // Stops an export still running; its file goes.
    ~ViewExportRun() override;

    // Starts writing `request`. False when it cannot start: the user has
    // been told why, and `ended` is not called.
    bool Start(const korvo::playback::MosaicRequest& request);

  protected:
    bool event(QEvent* event) override;

  private:
    void ShowProgress();
    void OnCancel();
    void TakeEvents();
    void End();

    QWidget* m_window;
    std::function<void()> m_ended;
    korvo::playback::MosaicExport m_export;
    std::string m_target;
    QPointer<QProgressDialog> m_progress;
    QTimer m_progressTimer;
    bool m_over = false;
};

}  // namespace korvo::mainwindow

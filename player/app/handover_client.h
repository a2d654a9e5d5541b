// The second copy's end of the hand-over.
#pragma once

#include <QString>
#include <QStringList>

namespace korvo::app {

// Sends `paths` (absolute) to the copy listening at `socketPath` and waits
// for it to take them. False when no copy listens or it did not answer.
bool HandOverFiles(const QString& socketPath, const QStringList& paths);

}  // namespace korvo::app

/*
 * Words the outcome of one still command for the status area. StillsSummary splits the results
 * into written and failed, phrases each group by its size and joins them; the folder and the
 * reason given are those of the first result in each group. Paths are handled as text alone.
 */
#include "player/mainwindow/still_summary.h"

namespace korvo::mainwindow {
namespace {

QString NameOf(const std::string& path) {
    return QString::fromStdString(path).section(QLatin1Char('/'), -1);
}

QString FolderOf(const std::string& path) {
    const QString file = QString::fromStdString(path);
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    // Without a slash, or with the only one at index 0, the folder is the root: "/a.jpg" gives
    // "/".
    return slash > 0 ? file.left(slash) : QStringLiteral("/");
}

QString Pictures(std::size_t count) {
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

}  // namespace

QString WithTildeHome(const QString& path, const QString& home) {
    if (home.isEmpty() || home == QStringLiteral("/")) return path;
    if (path == home) return QStringLiteral("~");
    // The added slash keeps home "/home/ann" from matching "/home/anna/x".
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString StillsSummary(const std::vector<StillResult>& results, const QString& home) {
    std::vector<const StillResult*> written, failed;
    for (const StillResult& result : results)
        (result.written ? written : failed).push_back(&result);
    QString text;
    if (written.size() == 1)
        text = QStringLiteral("Picture saved: %1").arg(NameOf(written.front()->path));
    else if (written.size() > 1)
        text = QStringLiteral("%1 saved in %2")
                   .arg(Pictures(written.size()),
                        WithTildeHome(FolderOf(written.front()->path), home));
    // With no results at all this returns an empty text.
    if (failed.empty()) return text;
    const QString why = QString::fromStdString(failed.front()->error);
    if (written.empty() && failed.size() == 1)
        return QStringLiteral("Picture not saved: %1 (%2)").arg(NameOf(failed.front()->path), why);
    if (written.empty())
        return QStringLiteral("%1 not saved (%2)").arg(Pictures(failed.size()), why);
    // The error goes in last, so a "%1" inside it is not filled in.
    return text + QStringLiteral(", %1 not saved (%2)").arg(failed.size()).arg(why);
}

}  // namespace korvo::mainwindow

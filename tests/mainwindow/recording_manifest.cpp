/*
 * Turns the time of each listed channel's first key frame from milliseconds into seconds after the
 * earliest channel, reading it from the JSON file beside the recording.
 */
#include "recording_manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <climits>

std::array<double, 4> CameraStarts(const std::string& recording) {
    QFile file(QString::fromStdString(recording) + ".json");
    std::array<double, 4> starts{};
    if (!file.open(QIODevice::ReadOnly)) return starts;
    const QJsonArray channels = QJsonDocument::fromJson(file.readAll())["channels"].toArray();
    int earliest = INT_MAX;
    for (const QJsonValue& c : channels) {
        const int first = c["first_key_position"].toInt();
        const int ms = c["frames"].toArray()[first].toObject()["time_ms"].toInt();
        starts[static_cast<std::size_t>(c["channel"].toInt() - 1)] = ms;
        earliest = std::min(earliest, ms);
    }
    // Times of 1200, 1000, 1500 and 1000 ms give 0.2, 0, 0.5 and 0 seconds.
    for (double& start : starts) start = (start - earliest) / 1000.0;
    return starts;
}

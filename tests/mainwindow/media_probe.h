// ffprobe's view of a media file: its streams and format as JSON, and one
// stream of a kind ("video", "audio") out of it.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

inline QJsonObject Probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
    if (!ffprobe.waitForFinished(30000)) return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

inline QJsonObject StreamOf(const QJsonObject& probe, const QString& type) {
    for (const QJsonValue& s : probe["streams"].toArray())
        if (s["codec_type"].toString() == type) return s.toObject();
    return {};
}

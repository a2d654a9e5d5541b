// Pictures to compare the panes with, from a decoder no one here wrote.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

// Frame `index` of `path` decoded by ffmpeg and scaled to `size` (nearest
// neighbour), as RGB; null on failure. `filters` (ffmpeg filters, each
// followed by a comma, e.g. "transpose=clock,") run before the scaling.
QImage ReferenceFrame(const QString& path, int index, const QSize& size,
                      const QString& filters = {});

// Every frame of `path` decoded by ffmpeg in one run, at its own size and
// through `filter` (an ffmpeg filter chain) when one is given, as RGB;
// empty on failure.
QList<QImage> AllFrames(const QString& path, const QString& filter = {});

// Every frame of `path` scaled to `size` (nearest neighbour), or at its own
// size when `size` is empty.
QList<QImage> AllFrames(const QString& path, const QSize& size);

// Mean absolute difference per colour value; 255 when the sizes differ.
double MeanDifference(const QImage& a, const QImage& b);

// The picture shown in `pane`: the graph's video window placed in it, or
// null when the pane holds none that is shown.
QWidget* VideoWindowIn(const QWidget* pane);

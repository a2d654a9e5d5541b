// Pictures to compare the panes with, from a decoder no one here wrote.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// Frame `index` of `path` decoded by ffmpeg and scaled to `size` (nearest
// neighbour), as RGB; null on failure. `filters` (ffmpeg filters, each
// followed by a comma, e.g. "transpose=clock,") run before the scaling.
QImage ReferenceFrame(const QString& path, int index, const QSize& size,
                      const QString& filters = {});

// Mean absolute difference per colour value; 255 when the sizes differ.
double MeanDifference(const QImage& a, const QImage& b);

// The picture shown in `pane`: the graph's video window placed in it, or
// null when the pane holds none that is shown.
QWidget* VideoWindowIn(const QWidget* pane);

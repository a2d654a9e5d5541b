// Which URIs the player opens from outside: local files only.
#pragma once

#include <QString>

namespace korvo::mpris {

// The local path `uri` names: a file:// URI (without a host other than
// localhost) or a plain absolute path. False for every other scheme.
bool LocalPathOfUri(const QString& uri, QString& path);

}  // namespace korvo::mpris

// Interpreting the objects found in the header: file properties, stream
// properties, the other known objects and the header extension's objects.
#pragma once

struct kvx_file;

namespace kvx_detail {

// Runs over file->header's object lists. 0 or a negative code.
int InterpretHeaderObjects(kvx_file* file);

}  // namespace kvx_detail

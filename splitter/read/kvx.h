// Everything a caller of the recording reader needs, in one include.
#pragma once

#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_guid.h"
#include "splitter/read/kvx_header.h"
#include "splitter/read/kvx_packet.h"
#include "splitter/read/kvx_result.h"

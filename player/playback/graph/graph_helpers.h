// Graph-building helpers over elements and pads: the element plays the part
// of a filter, its pads the part of pins, a linked pad a connected pin.
#pragma once

#include <gst/gst.h>

#include "platform/com/hresult.h"

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// First pad of `filter` (in the element's pad order) of direction `dir` that
// is not linked. S_OK with a reference held in `*pin`; E_FAIL with a null pin
// when there is none or no filter.
HRESULT GetUnconnectedPin(GstElement* filter, PIN_DIRECTION dir, GstPad** pin);

// Links the first unlinked output pad of `upstream` to the first unlinked
// input pad of `downstream`, inserting converters into `graph` when the caps
// do not meet. First failure of the pad lookups, else the link result.
HRESULT ConnectFilters(GstBin* graph, GstElement* upstream, GstElement* downstream);

// Unlinks and removes from `graph` every element downstream of `filter`,
// depth first. Null arguments do nothing.
void RemoveDownstream(GstBin* graph, GstElement* filter);

// Links `out` to `in`, through a converter added to `graph` when raw media
// has to change format on the way.
HRESULT ConnectPins(GstBin* graph, GstPad* out, GstPad* in);

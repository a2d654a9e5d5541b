// How far a freshly opened sound output's clock has run ahead of what it
// played. Some outputs (a sound server's stream) count time from the moment
// they open, before anything plays; the sound would then begin that much
// late. Measured between the output's opening and the start, the lead is
// taken off the first start by the sink's timestamp offset; outputs whose
// clock waits for the first sample get no offset. UI thread only.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

class OutputLead {
  public:
    // The pipeline's sound output has just opened and prerolled.
    void Opened(GstElement* pipeline);
    // The pipeline starts on `base`: its sound sink renders early by the
    // lead its clock took since the output opened, or on time when it
    // took none (every later start).
    void Apply(GstElement* pipeline, GstClockTime base);

  private:
    bool mMeasuring = false;
    GstClockTime mOpenedAt = 0;
    GstClockTime mInternalAtOpen = 0;
};

}  // namespace korvo::playback

// Splits a recording into a new folder of the temporary root without
// freezing the window: the splitter runs on a worker thread while the
// caller's thread goes on processing events, and reports its packets done.
// One split at a time in the process (the splitter keeps its current
// recording in a global).
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "player/recording/recording_activity.h"
#include "player/recording/split_file_times.h"

namespace korvo::recording {

// What a salvage found in a recording that ends early, from the split's
// statistics.
struct SalvageFacts {
    unsigned long long packets = 0;          // packets split
    unsigned long long declaredPackets = 0;  // the header's count; 0 when never finished
    double seconds = 0;                      // how far into the recording they reach
    double declaredSeconds = 0;              // the header's length; 0 when never finished
    bool anyPicture = false;                 // a video channel file holds a picture
};

struct SplitOutcome {
    enum class Kind {
        Split,        // channel files are in `folder`
        OwnFile,      // one channel or a failure: play the recording's own file
        Cancelled,    // the user stopped it; nothing is left on disk
        Refused,      // another split was running; nothing was made or opened
    };
    Kind kind = Kind::OwnFile;
    // The split folder, also after a failed split (OwnFile with the partial
    // files in it; the caller removes it); "" when none was made.
    std::string folder;
    // For the user, in the order they arose.
    std::vector<std::string> messages;
    // Why the open or split failed, for the details of its message; "" when
    // it did not fail.
    std::string reason;
    // What the split saw of each channel's pictures (Split only).
    RecordingActivity activity;
    // The files the split wrote, by slot: 0 the sound file (none after an
    // AV-sync split), 1..4 the channels; "" where it wrote none (Split only).
    std::array<std::string, 5> channelPaths;
    // Where those files lie in the recording (Split only).
    SplitFileTimes times;
    // The recording ends early: its packets end in the file (the split's
    // end-of-file refusal), or its header was never finished and nothing
    // came out. A salvage may split what is there.
    bool endsEarly = false;
    // After a salvage (Split only).
    SalvageFacts salvage;
};

class SplitRunner : public QObject {
    Q_OBJECT

  public:
    explicit SplitRunner(QObject* parent = nullptr);

    // Opens the recording in the splitter, counts its channels and, for more
    // than one, splits it. Returns when the split has ended; events are
    // processed meanwhile. The splitter's context is released on every path.
    // `salvage` splits what an interrupted recording holds instead
    // (kvx_salvage_recording).
    SplitOutcome Run(const std::string& path, bool salvage = false);

    // Asks a running split to stop; any thread.
    void Cancel() { m_cancel = true; }

  signals:
    // Packets done of all, on the caller's thread, at most every 50 ms.
    void progress(quint64 done, quint64 total);

  private:
    int SplitOnWorker(const std::string& folder, bool salvage);

    std::atomic<bool> m_cancel{false};
    std::atomic<quint64> m_done{0};
    std::atomic<quint64> m_total{0};
};

}  // namespace korvo::recording

/*
 * Builds one JSON object about a recording and writes it as a single line to the original standard
 * output, while everything else printed meanwhile goes to standard error. RunJsonReport sets up
 * that redirection first, then opens the recording, copies the header values it needs, runs the
 * split without writing, and releases the recording. A recording refused at opening and one that
 * was checked take separate builders, which share their main keys so that readers can rely on
 * them. The helpers turn the statistics of the last check into arrays and objects, with times in
 * seconds from the earliest start. The exit status is carried inside the object and returned from
 * there.
 */
#include "cli/json_report.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/refusal_reason.h"
#include "cli/split_report.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_activity.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {
namespace {

using nlohmann::json;

constexpr double kUnitsPerSecond = 10000000.0;  // 100 ns units
constexpr int kVideoSlots = 4;

// Standard output kept for the JSON line while fd 1 points at standard
// error: the library prints its own notes ("Error opening file ...") there.
class JsonOutput {
  public:
    // The flush comes first so that text already buffered still reaches the real standard output;
    // after dup2 it would end up on standard error. If dup or fdopen fails, `out_` stays null,
    // nothing is redirected and Write falls back to stdout.
    JsonOutput() {
        std::fflush(stdout);
        const int kept = dup(STDOUT_FILENO);
        if (kept < 0) return;
        out_ = fdopen(kept, "w");
        if (out_ == nullptr) {
            // fdopen takes over the descriptor only when it succeeds, so here it has to be closed
            // by hand.
            close(kept);
            return;
        }
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    // Closes the kept copy only. Descriptor 1 goes on pointing at standard error, so later output
    // to stdout lands there too.
    ~JsonOutput() {
        if (out_ != nullptr) std::fclose(out_);
    }
    // A copy would close the same stream a second time.
    JsonOutput(const JsonOutput&) = delete;
    JsonOutput& operator=(const JsonOutput&) = delete;

    // False when the line could not be written whole.
    bool Write(const json& object) {
        FILE* out = out_ != nullptr ? out_ : stdout;
        // A path that is no valid UTF-8 gets U+FFFD for its odd bytes
        // rather than no line at all.
        const std::string line = object.dump(-1, ' ', false, json::error_handler_t::replace);
        // The dump has no indentation and escapes line breaks inside strings, so the object always
        // takes exactly one line.
        std::fprintf(out, "%s\n", line.c_str());
        // fprintf may only fill the buffer, so an error such as a full disk can first show at the
        // flush.
        return std::fflush(out) == 0 && !std::ferror(out);
    }

  private:
    FILE* out_ = nullptr;
};

json Seconds(int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

// An empty reason becomes null rather than "", so a reader can test for its presence.
json Result(int code, const std::string& reason) {
    return {{"code", code},
            {"name", kvx_result_name(code)},
            {"reason", reason.empty() ? json(nullptr) : json(reason)}};
}

// Channels without a picture or a start are left out, so a reader must go by "channel" and not by
// position. With zero at 500 ms, a start of 2000 and a last picture at 9500 give start 1.5 and
// duration 7.5.
json Channels(const kvx_split_stats& stats, int64_t zero) {
    json channels = json::array();
    for (int slot = 1; slot <= kVideoSlots; ++slot) {
        if (stats.pictures[slot] == 0 || stats.start_ms[slot] < 0) continue;
        const kvx_stream_tally& video = stats.streams[slot + 1];  // channel N is stream N + 1
        channels.push_back(
            {{"channel", slot},
             {"start", Seconds(stats.start_ms[slot] - zero)},
             {"duration", Seconds(stats.last_picture_ms[slot] - stats.start_ms[slot])},
             {"pictures", stats.pictures[slot]},
             {"objects", video.objects},
             {"key_objects", video.key_objects},
             {"bytes", video.bytes}});
    }
    return channels;
}

json Sound(const kvx_split_stats& stats, int64_t zero, bool av_sync) {
    const std::string empty = EmptyReason(stats, 0, av_sync);
    // A missing start is null, since 0.0 would claim that the sound begins with the recording.
    return {{"start", stats.start_ms[0] < 0 ? json(nullptr) : Seconds(stats.start_ms[0] - zero)},
            {"objects", stats.sound_objects},
            {"dropped_objects", stats.sound_objects_dropped},
            {"empty", empty.empty() ? json(nullptr) : json(empty)}};
}

json EmptyChannels(const kvx_split_stats& stats, bool av_sync) {
    // Created as an array explicitly: a default json value is null and would be written so when no
    // channel is empty.
    json empty = json::array();
    for (int slot = 1; slot <= kVideoSlots; ++slot) {
        const std::string why = EmptyReason(stats, slot, av_sync);
        if (!why.empty()) empty.push_back({{"channel", slot}, {"reason", why}});
    }
    return empty;
}

// The two arrays run in parallel, one entry for each second counted from the channel's first
// picture. With a first picture at 3200 ms and zero at 200, start is 3.0 and entry 5 covers the
// second from 8.0 on.
json Activity(int64_t zero) {
    json channels = json::array();
    for (int channel = 1; channel <= kVideoSlots; ++channel) {
        kvx_channel_activity a{};
        if (kvx_last_activity(channel, &a) != KVX_SUCCESS || a.seconds == 0) continue;
        json pictures = json::array();
        json bytes = json::array();
        for (uint32_t s = 0; s < a.seconds; ++s) {
            pictures.push_back(a.pictures[s]);
            bytes.push_back(a.bytes[s]);
        }
        // Without a usable zero the channel is placed at 0.0, as ChannelStart does for the
        // --events output.
        const bool placed = zero >= 0 && a.first_ms >= zero;
        channels.push_back({{"channel", channel},
                            {"start", placed ? Seconds(a.first_ms - zero) : json(0.0)},
                            {"pictures", pictures},
                            {"bytes", bytes}});
    }
    return channels;
}

// The object of a recording kvx_open_recording refused.
json Refused(const std::string& recording, int code) {
    // Passes blank statistics because no check has run for this recording, so there are no figures
    // of its own to explain the refusal with.
    const std::string reason = RefusalReason({recording, code, true, 0}, kvx_split_stats{});
    PrintRefusalReason(reason);
    std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", recording.c_str(), kvx_result_name(code), code);
    return {{"path", recording},
            {"status", 1},
            {"result", Result(code, reason)},
            {"mode", nullptr},
            {"packets", {{"declared", nullptr}, {"read", 0}}},
            {"duration", nullptr},
            {"channels", json::array()},
            {"sound", nullptr},
            {"empty_channels", json::array()}};
}

// What the header says, taken before the check releases the recording.
struct Head {
    uint64_t declared_packets;
    double duration;  // play duration without the preroll, in seconds
};

Head ReadHead(const kvx_file& f) {
    const double play = static_cast<double>(f.play_duration) / kUnitsPerSecond;
    const double preroll = static_cast<double>(f.preroll) / 1000.0;
    // The comparison keeps the duration from going negative. A play duration of 620000000 units is
    // 62 s; less a preroll of 3000 ms it gives 59.0.
    return {f.data_packets_count, play > preroll ? play - preroll : 0.0};
}

int Status(int code, const kvx_split_stats& stats) {
    if (code != KVX_SUCCESS) return 1;
    return kvx_any_picture(&stats) ? 0 : kNothingSplitOut;
}

// Call it after kvx_check_streams, whose statistics it reads; the header values come from `head`,
// as the recording is released by then. A refused check still yields the full object, with the
// figures gathered, and status 1.
json Checked(const std::string& recording, const Head& head, int code, bool activity) {
    const kvx_split_stats& stats = *kvx_last_split_stats();
    const std::string reason =
        RefusalReason({recording, code, false, head.declared_packets}, stats);
    const int status = Status(code, stats);
    if (code != KVX_SUCCESS) {
        PrintRefusalReason(reason);
        std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", recording.c_str(), kvx_result_name(code),
                     code);
    } else if (status == kNothingSplitOut) {
        std::fprintf(stderr, "kvxsplit: nothing split out of %s: no channel holds a picture\n",
                     recording.c_str());
    }
    // The same zero serves channels, sound and activity, so their starts can be compared directly.
    const int64_t zero = kvx_clock_zero_ms(&stats);
    json object = {
        {"path", recording},
        {"status", status},
        {"result", Result(code, reason)},
        {"mode", g_av_sync_mode ? "av-sync" : "normal"},
        {"packets",
         {{"declared", head.declared_packets == 0 ? json(nullptr) : json(head.declared_packets)},
          {"read", stats.packets}}},
        {"duration", head.declared_packets == 0 ? json(nullptr) : json(head.duration)},
        {"channels", Channels(stats, zero)},
        {"sound", Sound(stats, zero, g_av_sync_mode)},
        {"empty_channels", EmptyChannels(stats, g_av_sync_mode)}};
    // The key is present only when asked for and only for a recording that opened; Refused does
    // not add it.
    if (activity) object["activity"] = Activity(zero);
    return object;
}

}  // namespace

int RunJsonReport(const std::string& recording, bool activity) {
    // Must exist before the recording is opened, or the library's notes would mix with the JSON
    // line.
    JsonOutput out;
    int code = kvx_open_recording(recording.c_str());
    json object;
    if (code != KVX_SUCCESS) {
        object = Refused(recording, code);
    } else {
        const Head head = ReadHead(*g_current_recording);
        code = kvx_check_streams(g_current_recording);
        kvx_release_recording();
        object = Checked(recording, head, code, activity);
    }
    // A lost line outranks the recording's own result: the exit status is 1 even where the object
    // says 0.
    if (!out.Write(object)) {
        std::fprintf(stderr, "kvxsplit: the JSON line could not be written\n");
        return 1;
    }
    // Taken from the object itself, so the exit status and the "status" key cannot differ once the
    // line is written.
    return object["status"].get<int>();
}

}  // namespace kvxsplit

// State of one split run, shared by the files of the split loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_packet.h"
#include "splitter/write/activity.h"
#include "splitter/write/channel_sink.h"
#include "splitter/write/kvx_split.h"
#include "splitter/write/kvx_writers.h"
#include "splitter/write/sound_converter.h"

namespace kvx_write_detail {

// A run of a collected object's bytes, where they lie.
struct ObjectPiece {
    const uint8_t* bytes;
    uint32_t size;
};

// A whole media object on its way into a channel: its 17-byte payload
// header, the record of its first payload and its data: `size` bytes at
// `data`, or, when `pieces` is set, those pieces one after the other.
struct MediaObject {
    uint8_t header[KVX_PAYLOAD_HEADER];
    kvx_payload record;
    const uint8_t* data;
    uint32_t size;
    const std::vector<ObjectPiece>* pieces;
    bool from_one_payload;  // arrived whole, not collected from fragments
};

struct SplitState {
    kvx_file* input = nullptr;
    const char* folder = nullptr;  // null for a check
    // False for a check: the same routing and checks over channel records
    // that have no file behind them; nothing is made or written.
    bool writing = true;
    bool av_sync = false;
    uint64_t header_size = 0;  // H: Header Object plus the Data Object header
    uint32_t packet_size = 0;  // P

    uint8_t* header_copy[KVX_CHANNEL_SLOTS] = {};
    kvx_file* channel_file[KVX_CHANNEL_SLOTS] = {};
    kvx_packet* channel_packet[KVX_CHANNEL_SLOTS] = {};
    std::string path[KVX_CHANNEL_SLOTS];
    ChannelSink sink[KVX_CHANNEL_SLOTS];         // where the channel files' writes gather
    char* write_buffer[KVX_CHANNEL_SLOTS] = {};  // stdio buffers, when a sink cannot be had
    int first_slot = 0;
    int owner_slot = 0;  // video slot 1..4 that owns the sound; 0 for none
    bool any_keyframe = false;
    // Cutting one channel file: only video slot `only_slot` takes pictures
    // (0: every slot), and only those whose presentation time lies within
    // [keep_from_ms, keep_to_ms]. The defaults leave a split as it is.
    int only_slot = 0;
    int64_t keep_from_ms = INT64_MIN;
    int64_t keep_to_ms = INT64_MAX;
    // The first 11 bytes of every output packet, when the current input
    // packet cannot lend them (a channel file's single-payload packets).
    const uint8_t* packet_template = nullptr;

    uint32_t block_align = 0;
    // Bytes per second of the recorder's sound stream, markers included; 0
    // when the header does not say.
    uint32_t sound_stream_rate = 0;
    // Earliest presentation time that went to each slot (INT64_MAX: none);
    // for the sound file, the time its first whole block begins.
    int64_t first_time[KVX_CHANNEL_SLOTS] = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX,
                                             INT64_MAX};
    // Latest presentation time of a picture that went to each slot (-1: none).
    int64_t last_picture[KVX_CHANNEL_SLOTS] = {-1, -1, -1, -1, -1};
    uint8_t vol_header[KVX_VOL_HEADER_SIZE] = {};
    uint8_t wav_header[KVX_WAV_HEADER_SIZE] = {};
    SoundConverter converter;
    std::vector<uint8_t> sound_buffer;

    kvx_packet* input_packet = nullptr;
    uint8_t* input_packet_buffer = nullptr;  // its own buffer; it is decoded in the read buffer
    kvx_fragment_state fragment = {};
    bool collecting = false;
    std::vector<uint8_t> object_buffer;  // 17 header bytes, then the data copied so far
    // The data collected behind object_buffer's, left where the input's
    // packets lie; used while `pieces_in_place` says those stay until the
    // read buffer refills (KeepCollectedBytes copies them out first).
    std::vector<ObjectPiece> object_pieces;
    bool pieces_in_place = false;
    uint32_t object_size = 0;
    uint32_t object_collected = 0;
    kvx_payload first_record = {};
    int target = 0;  // slot receiving the object being collected
    uint64_t packet_index = 0;
    // Salvaging an interrupted recording: the packets end at the cut or at
    // the first one refused, without failing the run (split_salvage.cpp).
    bool salvage = false;
    uint64_t data_end_ms = 0;  // end (send time + duration) of the last packet split
    int data_end = KVX_SUCCESS;

    // The first channel file that could not be made or written whole: the
    // system's reason (errno) and its path; 0 and "" while none failed.
    int write_errno = 0;
    std::string write_failed_path;

    uint64_t pictures[KVX_CHANNEL_SLOTS] = {};  // video objects placed, by slot
    uint64_t sound_objects = 0;                 // sound objects that gave data
    kvx_stream_tally tally[KVX_MAX_STREAMS] = {};
    ActivityFigures activity;  // gathered on the side; never changes what is written
};

// Salvage (split_salvage.cpp). Limits the input to the whole packets its
// file holds and notes what the header declares.
void PrepareSalvage(kvx_file* input, kvx_split_stats* stats);
// Whether `code`, met on a packet, ends a salvage's data rather than the run.
bool EndsSalvagedData(int code);
// The packet just split moves the end of the salvaged data.
void NoteSalvagedPacket(SplitState& state);
// After the last packet: why the data ended and how long it plays, which the
// sound file's header is worked out from.
void EndSalvage(SplitState& state, kvx_split_stats* stats);

// Preparation: header copies, stream scan, channel files. 1 or a code.
int PrepareSplit(SplitState& state);
// Every payload of the packet just read. 1 or a code.
int SplitPacket(SplitState& state);
// Copies the pieces of the object being collected into object_buffer, before
// the input's packets they lie in are overwritten. 1 or KVX_ERROR_OUTOFMEM.
int KeepCollectedBytes(SplitState& state);
// A complete object for `slot`: sound conversion, WAV data or packing.
int DeliverObject(SplitState& state, int slot, MediaObject& object);
// Opens the slot's packet with the first 11 bytes of the current input packet.
void StartPacket(SplitState& state, int slot);
// Hands the slot's packet to the writer and resets it.
int HandOver(SplitState& state, int slot);
// End of a successful run: last packets, headers, indexes, WAV header.
int FinishChannels(SplitState& state);
// Whether the slot's file has lost a write so far.
bool WriteFailed(const SplitState& state, int slot);
// Keeps `error` (an errno value; EIO for 0) as the reason the slot's file
// failed, unless an earlier file's failure is kept already.
void NoteWriteError(SplitState& state, int slot, int error);
// Writes out and closes every channel file: KVX_ERROR_WRITE when any of them
// did not take all its bytes, else 1.
int CloseChannelFiles(SplitState& state);
// Releases everything the run holds; `remove_files` also deletes the
// channel files it created.
void ReleaseSplit(SplitState& state, bool remove_files);

}  // namespace kvx_write_detail

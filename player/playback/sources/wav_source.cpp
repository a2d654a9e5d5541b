/*
 * Builds a bin that plays an MS ADPCM sound file: an appsrc hands out whole blocks with times
 * calculated here, and a decoder behind it turns them into raw sound. The layout is read and
 * checked first, because the block arithmetic divides by its sample rate and samples per block.
 * From then on the appsrc drives everything: it calls back for data or for a seek, and the
 * BlockFeeder it owns answers from the open file and its next block number.
 */
#include "player/playback/sources/wav_source.h"

#include <gst/app/gstappsrc.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "player/playback/sources/wav_file.h"

namespace korvo::playback {
namespace {

// Feeds one block per buffer. Runs on the source's streaming thread (need
// data) and on the seeking thread (seek data); the lock keeps the read
// position consistent between them.
class BlockFeeder {
  public:
    // Takes over the open file and closes it on destruction. The layout must have passed
    // IsPlayableAdpcm.
    BlockFeeder(std::FILE* file, const WavLayout& layout)
        : mFile(file),
          mLayout(layout),
          mSamplesPerBlock(AdpcmSamplesPerBlock(layout.blockAlign, layout.channels)),
          mBlocks(AdpcmBlockCount(layout)) {}
    ~BlockFeeder() { std::fclose(mFile); }

    // Calculated from the start of the sound each time, so rounding never adds up. With 500
    // samples per block at 8000 Hz, block 3 starts at 1500 / 8000 s = 187.5 ms.
    GstClockTime BlockTime(std::uint64_t block) const {
        return gst_util_uint64_scale(block * mSamplesPerBlock, GST_SECOND, mLayout.sampleRate);
    }
    GstClockTime Duration() const { return BlockTime(mBlocks); }

    void Feed(GstAppSrc* src) {
        std::lock_guard<std::mutex> hold(mLock);
        if (mNext >= mBlocks) {
            gst_app_src_end_of_stream(src);
            return;
        }
        GstBuffer* buffer = ReadBlock(mNext);
        if (buffer == nullptr) {
            // After a failed read, later requests also end the stream instead of trying the same
            // block again; a seek can still move back to an earlier one.
            mNext = mBlocks;
            gst_app_src_end_of_stream(src);
            return;
        }
        ++mNext;
        gst_app_src_push_buffer(src, buffer);
    }

    // Restarts at the block that holds `position`; the decoder clips the
    // samples before it, so the seek lands exactly.
    bool Seek(guint64 position) {
        std::lock_guard<std::mutex> hold(mLock);
        // Rounds down to a whole block: with 500 samples at 8000 Hz, 100 ms gives 1.6 and so block
        // 1, which starts at 62.5 ms. A position past the end is held at mBlocks, where the next
        // Feed ends the stream.
        const guint64 block = gst_util_uint64_scale(
            position, mLayout.sampleRate, GST_SECOND * static_cast<guint64>(mSamplesPerBlock));
        mNext = std::min<guint64>(block, mBlocks);
        return true;
    }

  private:
    GstBuffer* ReadBlock(std::uint64_t block) {
        const std::uint64_t offset = mLayout.dataOffset + block * mLayout.blockAlign;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, mLayout.blockAlign, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        const bool read = fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                          std::fread(map.data, 1, map.size, mFile) == map.size;
        gst_buffer_unmap(buffer, &map);
        if (!read) {
            gst_buffer_unref(buffer);
            return nullptr;
        }
        GST_BUFFER_PTS(buffer) = BlockTime(block);
        // The difference of two start times, not a fixed length, so each block ends exactly where
        // the next begins even when the times were rounded.
        GST_BUFFER_DURATION(buffer) = BlockTime(block + 1) - BlockTime(block);
        GST_BUFFER_OFFSET(buffer) = block * mSamplesPerBlock;
        if (block == 0) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        return buffer;
    }

    std::FILE* mFile;
    const WavLayout mLayout;
    const std::uint32_t mSamplesPerBlock;
    const std::uint64_t mBlocks;
    std::mutex mLock;
    // The block the next Feed reads; mBlocks means the end. Guarded by mLock, as is the file's
    // read position.
    std::uint64_t mNext = 0;
};

void OnNeedData(GstAppSrc* src, guint, gpointer feeder) {
    static_cast<BlockFeeder*>(feeder)->Feed(src);
}

gboolean OnSeekData(GstAppSrc*, guint64 position, gpointer feeder) {
    return static_cast<BlockFeeder*>(feeder)->Seek(position);
}

// Run by the appsrc when it lets go of its callbacks, which also closes the file.
void DeleteFeeder(gpointer feeder) {
    delete static_cast<BlockFeeder*>(feeder);
}

// Either plugin will do; the first one installed is taken.
GstElement* MakeAdpcmDecoder() {
    for (const char* factory : {"adpcmdec", "avdec_adpcm_ms"}) {
        if (GstElement* decoder = gst_element_factory_make(factory, nullptr)) return decoder;
    }
    return nullptr;
}

GstCaps* AdpcmCaps(const WavLayout& layout) {
    return gst_caps_new_simple("audio/x-adpcm", "layout", G_TYPE_STRING, "microsoft", "block_align",
                               G_TYPE_INT, static_cast<int>(layout.blockAlign), "rate", G_TYPE_INT,
                               static_cast<int>(layout.sampleRate), "channels", G_TYPE_INT,
                               static_cast<int>(layout.channels), nullptr);
}

// Owns the file from the call on, also on failure: deleting the feeder closes it.
GstElement* MakeAppSrc(std::FILE* file, const WavLayout& layout) {
    auto* feeder = new BlockFeeder(file, layout);
    GstElement* element = gst_element_factory_make("appsrc", "wav-blocks");
    if (element == nullptr) {
        delete feeder;
        return nullptr;
    }
    GstAppSrc* src = GST_APP_SRC(element);
    GstCaps* caps = AdpcmCaps(layout);
    gst_app_src_set_caps(src, caps);
    gst_caps_unref(caps);
    // The seekable type makes the appsrc pass seeks on to OnSeekData.
    gst_app_src_set_stream_type(src, GST_APP_STREAM_TYPE_SEEKABLE);
    gst_app_src_set_duration(src, feeder->Duration());
    // In time format the seek positions arrive in nanoseconds, as Seek expects.
    g_object_set(element, "format", GST_FORMAT_TIME, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = OnNeedData;
    callbacks.seek_data = OnSeekData;
    gst_app_src_set_callbacks(src, &callbacks, feeder, DeleteFeeder);
    return element;
}

}  // namespace

GstElement* MakeAdpcmWavSource(const std::string& path, const char* name) {
    WavLayout layout;
    if (!ReadWavLayout(path, layout) || !IsPlayableAdpcm(layout)) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    // Made before the feeder, while the file is still ours to close on failure.
    GstElement* decoder = MakeAdpcmDecoder();
    if (decoder == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    GstElement* src = MakeAppSrc(file, layout);
    if (src == nullptr) {
        // The file is already closed by MakeAppSrc here, so just the decoder is left to release.
        gst_object_unref(gst_object_ref_sink(decoder));
        return nullptr;
    }
    GstElement* bin = gst_bin_new(name);
    gst_bin_add_many(GST_BIN(bin), src, decoder, nullptr);
    gst_element_link(src, decoder);
    GstPad* out = gst_element_get_static_pad(decoder, "src");
    // The decoder's output becomes the bin's own pad, so the graph can link the bin like a single
    // element.
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    return bin;
}

}  // namespace korvo::playback

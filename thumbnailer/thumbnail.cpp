#include "thumbnailer/thumbnail.h"

#include <vector>

#include "player/playback/graph/rotation_setting.h"
#include "thumbnailer/channel_span.h"
#include "thumbnailer/key_picture.h"
#include "thumbnailer/mosaic.h"
#include "thumbnailer/packet_seek.h"
#include "thumbnailer/packet_source.h"
#include "thumbnailer/picture_decode.h"
#include "thumbnailer/simple_index.h"
#include "thumbnailer/thumb_result.h"

namespace korvo::thumbnailer {

namespace {

// A tenth of the way through the channel's span.
uint32_t TargetTime(const ChannelSpan& span) {
    return span.first_ms + (span.last_ms - span.first_ms) / 10;
}

// The channel's key picture at or after its target time; when the channel
// has none that late, its first key picture.
int ChannelPicture(PacketSource& source, const SimpleIndex& index, const ChannelSpan& span,
                   int channel, KeyPicture* picture) {
    const uint8_t stream = static_cast<uint8_t>(kFirstVideoStream + channel);
    const uint32_t target = TargetTime(span);
    uint64_t from = 0;
    int rc = LastPacketBefore(source, index, target, &from);
    if (rc < 0) return rc;
    rc = FindKeyPicture(source, from, stream, target, picture);
    if (rc != KVX_ERROR_EOF) return rc;
    return FindKeyPicture(source, span.first_packet, stream, span.first_ms, picture);
}

// The size of the recording's pictures: its first video stream's, else
// that of the first picture decoded.
QSize PictureSize(const kvx_file& file, const RgbPicture& first) {
    for (const kvx_stream& slot : file.streams) {
        const kvx_bitmapinfo* video = kvx_stream_bitmapinfo(&slot);
        if (video != nullptr && video->width > 0 && video->height > 0 && video->width < 65536 &&
            video->height < 65536)
            return QSize(static_cast<int>(video->width), static_cast<int>(video->height));
    }
    return QSize(first.width, first.height);
}

// Each present channel's key picture, by channel; `found` says which.
int CollectKeyPictures(PacketSource& source, KeyPicture keys[kChannels], bool found[kChannels]) {
    ChannelSpan spans[kChannels];
    int rc = FindChannelSpans(source, spans);
    if (rc < 0) return rc;
    SimpleIndex index;
    rc = ReadSimpleIndex(source, &index);
    if (rc < 0) return rc;
    for (int c = 0; c < kChannels; ++c) {
        found[c] = false;
        if (!spans[c].present) continue;
        rc = ChannelPicture(source, index, spans[c], c, &keys[c]);
        if (rc == KVX_ERROR_EOF) continue;  // a channel without any key picture stays black
        if (rc < 0) return rc;
        found[c] = true;
    }
    return KVX_SUCCESS;
}

}  // namespace

int MakeThumbnail(const char* recording, int size, QImage* mosaic) {
    PacketSource source;
    int rc = source.Open(recording);
    if (rc < 0) return rc;
    KeyPicture keys[kChannels];
    bool found[kChannels] = {};
    rc = CollectKeyPictures(source, keys, found);
    if (rc < 0) return rc;
    std::vector<const std::vector<uint8_t>*> inputs;
    std::vector<int> channels;
    for (int c = 0; c < kChannels; ++c) {
        if (!found[c]) continue;
        inputs.push_back(&keys[c].bytes);
        channels.push_back(c);
    }
    if (inputs.empty()) return kThumbNoPicture;
    std::vector<RgbPicture> pictures;
    rc = DecodeKeyPictures(inputs, &pictures);
    if (rc < 0) return rc;
    const QSize picture = PictureSize(source.file(), pictures.front());
    *mosaic = BlankMosaic(MosaicSize(picture.width(), picture.height(), size));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int mode = playback::ReadRotationSetting(channels[i] + 1);
        if (!PlaceChannel(pictures[i], mode, channels[i], mosaic)) return kThumbDecodeFailed;
    }
    return KVX_SUCCESS;
}

}  // namespace korvo::thumbnailer

// Opening recordings: what a valid head yields, the channel definition, the
// entry points' bookkeeping, and the exact-read and seek failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "recording_builder.h"
#include "splitter/read/kvx_container_layout.h"
#include "test_support.h"

namespace kvx_test {
namespace {

// Writes recordings made by RecordingBuilder to a temporary folder, opens them, and compares the
// resulting context with what the builder was told to write. The open leaves its results in
// globals: g_current_recording, the audio object's offset and size, and the channel definition.
// TearDown therefore releases the recording, so none is carried into the next test. The tests near
// the end bypass that path and call the channel byte check, the exact read and kvx_init directly,
// on a temporary file or a MemoryStream that can shorten or fail its reads.
class OpenRecordingTest : public ::testing::Test {
  protected:
    void TearDown() override { kvx_release_recording(); }
    int Open(const RecordingBuilder& b) { return OpenBuilt(b, dir_); }
    TempDir dir_;
};

TEST_F(OpenRecordingTest, ValidHeadFillsTheContext) {
    RecordingBuilder b;
    b.file.preroll = 3100;
    b.packets.push_back(MultiPayloadPacket({Payload{.data = Bytes(100, 1)}}));
    b.packets.push_back(MultiPayloadPacket({Payload{.data = Bytes(100, 2)}}));
    ASSERT_EQ(Open(b), KVX_SUCCESS);
    kvx_file* f = g_current_recording;
    ASSERT_NE(f, nullptr);
    size_t h = b.HeaderSize();
    // The data object starts at h and its own fields take 50 bytes. The packets therefore begin at
    // h + 50, which is also where position stands once the open is done.
    EXPECT_EQ(f->position, h + 50);
    EXPECT_EQ(f->data_position, h);
    EXPECT_EQ(f->data->packets_position, h + 50);
    EXPECT_EQ(f->data_packets_count, 2u);
    EXPECT_EQ(f->packet_size, 32768u);
    EXPECT_EQ(f->preroll, 3100u);
    EXPECT_EQ(f->flags, 0x0002);  // low 16 bits only
    EXPECT_EQ(f->play_duration, 40000000u);
    EXPECT_EQ(f->send_duration, 30000000u);
    EXPECT_EQ(f->max_bitrate, 1000000u);
    EXPECT_EQ(f->header->object_count, 5);
    EXPECT_EQ(f->header->reserved1, 1);
    EXPECT_EQ(f->header->reserved2, 2);
    ASSERT_NE(f->header->extension, nullptr);
    EXPECT_EQ(f->header->extension->size, 46u);

    // The streams array is indexed by stream number, so slot 2 is the video stream and slot 1 the
    // audio stream.
    const kvx_bitmapinfo* video = kvx_stream_bitmapinfo(&f->streams[2]);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 320u);
    EXPECT_EQ(video->height, 240u);
    EXPECT_EQ(video->compression, 0x5334504Du);
    EXPECT_EQ(video->codec_data_length, 0u);
    EXPECT_EQ(f->streams[2].flags, KVX_STREAM_HAS_PROPERTIES);
    const kvx_waveformat* audio = kvx_stream_waveformat(&f->streams[1]);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->format_tag, 2);
    EXPECT_EQ(audio->block_align, 256);
    EXPECT_EQ(audio->extra_size, 32);
    // Checking the first and the last of the 32 extra bytes shows that both ends of the area were
    // taken over.
    EXPECT_EQ(audio->extra[0], 1);
    EXPECT_EQ(audio->extra[31], 32);

    // The audio Stream Properties Object follows the video one.
    EXPECT_EQ(g_audio_object_offset, 30u + 104 + 46 + 129);
    // The audio object begins at 30 + 104 + 46 + 129 = 309: the header's own fields, then the file
    // properties, extension and video objects. With its 128 bytes it ends at 437, which is where
    // the variant with two audio objects expects the second one.
    EXPECT_EQ(g_audio_object_size, 128u);
    int count = 0;
    EXPECT_TRUE(kvx_count_channels(&count));
    EXPECT_EQ(count, 2);

    // The input stands on the first data packet.
    kvx_packet* packet = kvx_packet_create(f);
    ASSERT_EQ(kvx_get_packet(f, packet, false, nullptr), 32768);
    // The first packet's data is all 1 and the second's all 2, so a 1 here shows that the open
    // left the input at the first packet and not further on.
    EXPECT_EQ(packet->payloads[0].payload[0], 1);
    kvx_packet_destroy(packet);
}

TEST_F(OpenRecordingTest, AcceptedVariantsOfTheHead) {
    // bend changes a default builder before the file is built, and check looks at the opened
    // context. A check may also read the globals set by the open, as the audio object variants do.
    struct Variant {
        const char* name;
        std::function<void(RecordingBuilder&)> bend;
        std::function<void(const kvx_file&)> check;
    };
    const Variant variants[] = {
        {"data object with zero total packets",
         [](auto& b) {
             // The file holds one packet while the data object claims 0, so the count of 1 has to
             // come from somewhere other than the data object's field.
             b.packets.push_back(MultiPayloadPacket({Payload{.data = Bytes(10)}}));
             b.data_total_packets = 0;
         },
         [](const kvx_file& f) { EXPECT_EQ(f.data_packets_count, 1u); }},
        {"GUID one byte off a known one is skipped",
         [](auto& b) {
             Bytes guid = GuidBytes(4);
             // Only the last GUID byte differs, so a comparison that stopped before byte 15 would
             // take this object for a known one.
             guid[15] ^= 1;
             b.objects.push_back(Object(guid, Bytes(80)));
         },
         [](const kvx_file& f) {
             int unknown = 0;
             // An object whose GUID is not recognised stays in the list with kind 0. Finding
             // exactly one also shows that the default head has none.
             for (const kvx_object* o = f.header->first; o; o = o->next) unknown += o->kind == 0;
             EXPECT_EQ(unknown, 1);
         }},
        {"audio format of 18 bytes with extra size 2",
         [](auto& b) { b.objects[3] = AudioStream(1, {.extra_size = 2, .extra_present = 0}); },
         [](const kvx_file& f) { EXPECT_EQ(kvx_stream_waveformat(&f.streams[1])->extra_size, 0); }},
        {"stream number 129 masked to slot 1", [](auto& b) { b.objects[3] = AudioStream(129); },
         [](const kvx_file& f) { EXPECT_EQ(f.streams[1].type, KVX_STREAM_TYPE_AUDIO); }},
        {"stream declared inside its extended properties",
         [](auto& b) {
             // The whole AudioStream(3) object is the tail of the extended properties, so stream 3
             // is declared nowhere else in the header.
             b.objects[1] = HeaderExtensionObject(
                 {ExtendedStreamPropertiesObject({.number = 3, .tail = AudioStream(3)})});
         },
         [](const kvx_file& f) {
             EXPECT_EQ(f.streams[3].type, KVX_STREAM_TYPE_AUDIO);
             // KVX_STREAM_IN_EXTENDED records where the properties were found. The next variant
             // also has extended properties, but declares its stream at the top level and so lacks
             // this flag.
             EXPECT_EQ(f.streams[3].flags, KVX_STREAM_HAS_PROPERTIES | KVX_STREAM_IN_EXTENDED |
                                               KVX_STREAM_HAS_EXTENDED);
             EXPECT_EQ(f.streams[3].extended->stream_number, 3);
             EXPECT_EQ(f.streams[3].extended->average_time_per_frame, 333333u);
         }},
        {"extended properties with names and extension systems",
         [](auto& b) {
             // The 3 in the third byte is the length of the text, and must agree with the three
             // characters after it.
             Bytes name = {0, 0, 3, 0, 'a', 'b', 'c'};
             Bytes system(16, 7);
             PutU16(system, 2);
             PutU32(system, 1);
             // This byte is the data announced by the length of 1 just before it, which makes the
             // entry 16 + 2 + 4 + 1 = 23 bytes long.
             system.push_back(9);
             b.objects[1] = HeaderExtensionObject({ExtendedStreamPropertiesObject(
                 {.number = 2, .names = {name, name}, .ext_systems = {system}})});
         },
         [](const kvx_file& f) {
             EXPECT_EQ(f.streams[2].flags, KVX_STREAM_HAS_PROPERTIES | KVX_STREAM_HAS_EXTENDED);
             EXPECT_EQ(f.streams[2].extended->stream_name_count, 2);
         }},
        {"video wrapped in binary media, command stream",
         [](auto& b) {
             Bytes t = GuidBytes(19);  // the major media type
             // The 16 GUID bytes are padded to 64, because the wrapped video format starts at byte
             // 64. A reader that skipped a different amount would not find the width of 640.
             t.resize(64, 0);
             PutBytes(t, VideoTypeSpecific({.width = 640,
                                            .height = 480,
                                            .bmi_width = 640,
                                            .bmi_height = 480,
                                            .codec = {1, 2, 3}}));
             b.objects.push_back(StreamPropertiesObject({.number = 5, .type_kind = 20}));
             // Kind 1 is not a stream type. The stream is still accepted, but as
             // KVX_STREAM_TYPE_UNKNOWN.
             b.objects.push_back(StreamPropertiesObject({.number = 6, .type_kind = 1}));
             b.objects.push_back(
                 StreamPropertiesObject({.number = 4, .type_kind = 21, .type_specific = t}));
         },
         [](const kvx_file& f) {
             const kvx_bitmapinfo* v = kvx_stream_bitmapinfo(&f.streams[4]);
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->width, 640u);
             EXPECT_EQ(v->codec_data_length, 3u);
             EXPECT_EQ(v->codec_data[2], 3);
             EXPECT_EQ(f.streams[5].type, KVX_STREAM_TYPE_COMMAND);
             EXPECT_EQ(f.streams[6].type, KVX_STREAM_TYPE_UNKNOWN);
             int count = 0;
             kvx_count_channels(&count);
             // The three are audio stream 1, video stream 2 and the wrapped video stream 4;
             // streams 5 and 6 are left out.
             EXPECT_EQ(count, 3);  // command and unknown streams do not count
         }},
        {"second audio type and known objects that are checked only for size",
         [](auto& b) {
             b.objects[3] = StreamPropertiesObject(
                 {.number = 1, .type_kind = 22, .type_specific = AudioTypeSpecific({})});
             Bytes cd;
             // Five lengths come first and then the text they describe: 2 bytes for the first
             // entry and none for the other four, 12 bytes in all.
             for (uint16_t len : {2, 0, 0, 0, 0}) PutU16(cd, len);
             PutBytes(cd, {'h', 0});
             b.objects.push_back(Object(6, cd));
             b.objects.push_back(Object(9, Bytes(20)));
             b.objects.push_back(Object(8, Bytes(0)));
             b.objects[1] = HeaderExtensionObject(
                 {Object(16, Bytes(18)), Object(13, Bytes(2)), Object(1, Bytes(0))});
         },
         [](const kvx_file& f) {
             // The variant before this one had an ordinary audio object, so the size of 0 below
             // also shows that the global does not keep its value from one recording to the next.
             EXPECT_EQ(f.streams[1].type, KVX_STREAM_TYPE_AUDIO);
             // Only the Audio Media type marks the object the writers cut out.
             EXPECT_EQ(g_audio_object_size, 0u);
         }},
        {"the last of two audio objects is recorded",
         [](auto& b) { b.objects.push_back(AudioStream(3)); },
         [](const kvx_file&) { EXPECT_EQ(g_audio_object_offset, 30u + 104 + 46 + 129 + 128); }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        RecordingBuilder b;
        v.bend(b);
        // This has to be an ASSERT, because a failed open leaves g_current_recording null and the
        // next line dereferences it.
        ASSERT_EQ(Open(b), KVX_SUCCESS);
        v.check(*g_current_recording);
        // The context given to check is gone after this call, so a check must not keep pointers
        // into it.
        kvx_release_recording();
    }
}

TEST_F(OpenRecordingTest, ChannelDefinitionIsTheLowNibbleOfByte649) {
    // The values cover both sides of the limit of 4, with and without high bits: 0xF3 has the low
    // nibble 3 and passes, 0x15 has 5 and is refused.
    for (int byte : {0x00, 0x04, 0xF3, 0x05, 0x0F, 0x15, 0xFF}) {
        SCOPED_TRACE(byte);
        RecordingBuilder b;
        b.channel_byte = static_cast<uint8_t>(byte);
        MessageRecorder boxes;
        int rc = Open(b);
        // The global is set even when the recording is refused; 0xFF, for example, leaves 15 in
        // it.
        EXPECT_EQ(g_audio_channel_def, byte & 0x0F);
        if ((byte & 0x0F) <= 4) {
            EXPECT_EQ(rc, KVX_SUCCESS);
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // The open reports KVX_ERROR_FAIL_OPEN_FILE here, whereas kvx_check_channel_byte
            // returns KVX_ERROR_INVALID_VALUE for the same byte.
            EXPECT_EQ(rc, KVX_ERROR_FAIL_OPEN_FILE);
            EXPECT_EQ(g_current_recording, nullptr);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text,
                      "The Audio channel definition isn't correct, please check it !");
            EXPECT_EQ(boxes.shown[0].caption, "Warning");
            EXPECT_EQ(boxes.shown[0].buttons, korvo::platform::MessageButtons::Ok);
        }
        kvx_release_recording();
    }
}

TEST_F(OpenRecordingTest, ShortFileReadsChannelDefinitionAsZero) {
    // A value other than 0 is put in first, so that a definition left over from an earlier open
    // would show.
    g_audio_channel_def = 3;
    RecordingBuilder b;
    b.truncate_to = 640;
    // A definition of 0 is valid, so what fails the open is the cut at 640 bytes and not the
    // channel check.
    EXPECT_EQ(Open(b), KVX_ERROR_EOF);
    EXPECT_EQ(g_audio_channel_def, 0);
}

// The one check the splitter, the player and kvxsplit --info share, on a
// file of `size` bytes whose byte 649 is `byte` (when it has one).
TEST(ChannelByteTest, ReadsTheByteAndJudgesItsLowNibble) {
    // 650 is the smallest size that has a byte 649, and 649 the largest that has not. raw keeps
    // the whole byte and definition its low four bits, also on refusal: 0xAF gives 175 and 15.
    struct Case {
        size_t size;
        int byte;
        int result;
        int raw;
        int definition;
    } const cases[] = {
        {700, 0x00, KVX_SUCCESS, 0x00, 0},
        {700, 0x04, KVX_SUCCESS, 0x04, 4},
        {700, 0xF3, KVX_SUCCESS, 0xF3, 3},
        {650, 0x13, KVX_SUCCESS, 0x13, 3},
        {700, 0x05, KVX_ERROR_INVALID_VALUE, 0x05, 5},
        {700, 0xAF, KVX_ERROR_INVALID_VALUE, 0xAF, 15},
        // A file that ends before the byte reads as 0.
        {649, 0x00, KVX_SUCCESS, 0, 0},
        {0, 0x00, KVX_SUCCESS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, byte " << c.byte);
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        // The filler's low nibble is 10, which is above the limit, so a check that read the wrong
        // place would refuse files that ought to pass.
        Bytes bytes(c.size, 0x5A);
        if (c.size > 649) bytes[649] = static_cast<uint8_t>(c.byte);
        // An empty vector may have a null data pointer, so nothing is written for size 0.
        if (!bytes.empty()) ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        // No case expects -1, so a field that the check left unset would show.
        kvx_channel_byte byte{-1, -1};
        // The write left the position at the end of the file, so the check must seek to byte 649
        // by itself.
        EXPECT_EQ(kvx_check_channel_byte(f, &byte), c.result);
        EXPECT_EQ(byte.raw, c.raw);
        EXPECT_EQ(byte.definition, c.definition);
        // A recording that passes is read from its start on.
        if (c.result == KVX_SUCCESS) {
            EXPECT_EQ(std::ftell(f), 0);
            EXPECT_EQ(std::fgetc(f), c.size > 0 ? 0x5A : EOF);
        }
        std::fclose(f);
    }
    EXPECT_EQ(kvx_check_channel_byte(nullptr, nullptr), KVX_ERROR_INTERNAL);
}

// The player reads these places straight from a file, without the reader;
// they must hold what the reader finds by walking the header's objects.
TEST_F(OpenRecordingTest, SharedFixedPlacesHoldWhatTheReaderParses) {
    RecordingBuilder b;
    b.file.send_duration = 0x0102030405060708;  // every byte different: order shows
    b.packets.push_back(MultiPayloadPacket({Payload{.data = Bytes(100, 1)}}));
    const Bytes bytes = b.Build();
    ASSERT_EQ(Open(b), KVX_SUCCESS);
    const auto& id = kvx_layout::kHeaderObjectId;
    // The loop below indexes eight bytes from this offset, so the test must stop here if the file
    // is too short.
    ASSERT_GE(bytes.size(), kvx_layout::kSendDurationOffset + 8);
    EXPECT_TRUE(std::equal(id.begin(), id.end(), bytes.begin()));
    EXPECT_EQ(Bytes(id.begin(), id.end()), GuidBytes(1));
    uint64_t at_offset = 0;
    // The field is stored lowest byte first, so the loop starts from the highest: byte 7 gives
    // 0x01, and byte 0 adds 0x08 last.
    for (int i = 7; i >= 0; --i)
        at_offset = (at_offset << 8) | bytes[kvx_layout::kSendDurationOffset + i];
    EXPECT_EQ(at_offset, g_current_recording->send_duration);
    EXPECT_EQ(at_offset, 0x0102030405060708u);
}

TEST_F(OpenRecordingTest, MissingFileIsReportedOnStandardOutput) {
    std::string path = dir_.path() + "/none.kvx";
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvx_open_recording(path.c_str()), KVX_ERROR_FAIL_OPEN_FILE);
    // The whole output is compared, so nothing else may be printed. This call also ends the
    // capture, so output from the two opens below is not checked.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening file " + path + "\n");
    // true opens for reading, which must not create the file; false opens for writing.
    EXPECT_EQ(kvx_open_file(path.c_str(), true), nullptr);
    EXPECT_EQ(kvx_open_file(dir_.path().c_str(), false), nullptr);  // a folder
}

TEST_F(OpenRecordingTest, SecondOpenReplacesTheFirstAndFailureLeavesNone) {
    RecordingBuilder b;
    ASSERT_EQ(Open(b), KVX_SUCCESS);
    // This pointer dangles after the next open and must not be dereferenced from then on.
    kvx_file* first = g_current_recording;
    ASSERT_EQ(kvx_open_recording(b.Write(dir_.path(), "second.kvx").c_str()), KVX_SUCCESS);
    EXPECT_STREQ(g_current_recording->filename, (dir_.path() + "/second.kvx").c_str());
    (void)first;  // released by the second open (LeakSanitizer checks)
    b.file.max_packet = 1;
    EXPECT_EQ(Open(b), KVX_ERROR_INVALID_VALUE);
    // The second recording was open until the refused one, so a failed open also drops what was
    // there before.
    EXPECT_EQ(g_current_recording, nullptr);
    // Starting from 5 shows that the count is set to 0 even though the call returns false.
    int count = 5;
    EXPECT_FALSE(kvx_count_channels(&count));
    EXPECT_EQ(count, 0);
}

TEST_F(OpenRecordingTest, OpenFileForWritingCreatesOrTruncates) {
    std::string path = dir_.path() + "/out.kvx";
    // A complete recording is put at the path first, so the final size of 3 shows that the old
    // content was cut off.
    RecordingBuilder().Write(dir_.path(), "out.kvx");
    kvx_file* f = kvx_open_file(path.c_str(), false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->iostream.write(f->iostream.opaque, "abc", 3), 3);
    // Seek takes an offset from the start and returns 0 on success; offset 1 of "abc" is the 'b'
    // read next.
    EXPECT_EQ(f->iostream.seek(f->iostream.opaque, 1), 0);
    char c = 0;
    EXPECT_EQ(f->iostream.read(f->iostream.opaque, &c, 1), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_LT(f->iostream.seek(f->iostream.opaque, -1), 0);
    // Closing comes before the size check so that no written byte can still be waiting in a
    // buffer.
    kvx_close(f);
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    kvx_close(nullptr);
}

TEST(ReadFullyTest, CollectsShortReadsAndMapsFailures) {
    MemoryStream m;
    m.bytes = {1, 2, 3, 4, 5};
    // At most two bytes come back per read, so the five bytes need three reads: 2, 2 and 1.
    m.chunk = 2;
    kvx_iostream s = m.Stream();
    uint8_t buf[5] = {};
    EXPECT_EQ(kvx_read_fully(&s, buf, 5), 5);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(kvx_read_fully(&s, buf, 1), KVX_ERROR_EOF);
    m.pos = 0;
    EXPECT_EQ(kvx_read_fully(&s, buf, 0), 0);
    // The stream fails at position 2, after one good read. The error must win over the two bytes
    // already collected.
    m.fail_read_at = 2;
    EXPECT_EQ(kvx_read_fully(&s, buf, 5), KVX_ERROR_READ);
    s.read = nullptr;
    EXPECT_EQ(kvx_read_fully(&s, buf, 1), KVX_ERROR_INTERNAL);
    EXPECT_EQ(kvx_read_fully(nullptr, buf, 1), KVX_ERROR_INTERNAL);
}

TEST(InitTest, ReadAndSeekFailuresComeBackAsTheirCodes) {
    RecordingBuilder b;
    struct Case {
        const char* name;
        // A byte position in the stream at which reading fails, or -1 for no failure.
        long fail_read_at;
        bool fail_seek;
        int expected;
    } cases[] = {
        {"fine, in 7-byte reads", -1, false, KVX_SUCCESS},
        {"read error inside the header", 100, false, KVX_ERROR_READ},
        {"read error in the data object", static_cast<long>(b.HeaderSize()) + 10, false,
         KVX_ERROR_READ},
        {"seek to the first packet fails", -1, true, KVX_ERROR_SEEK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream m;
        m.bytes = b.Build();
        // With 7 bytes per read, a 16-byte GUID cannot arrive in one piece, so every case also
        // depends on short reads being joined.
        m.chunk = 7;
        m.fail_read_at = c.fail_read_at;
        m.fail_seek = c.fail_seek;
        kvx_file* f = MemoryFile(&m);
        EXPECT_EQ(kvx_init(f), c.expected);
        // A failed kvx_init does not free the file; the caller still has to close it.
        kvx_close(f);
    }
    EXPECT_EQ(kvx_init(nullptr), KVX_ERROR_INTERNAL);
    EXPECT_EQ(kvx_parse_header(nullptr), KVX_ERROR_INTERNAL);
    EXPECT_EQ(kvx_parse_data(nullptr), KVX_ERROR_INTERNAL);
}

TEST(ResultNameTest, NamesEveryCode) {
    EXPECT_STREQ(kvx_result_name(KVX_ERROR_EOF), "KVX_ERROR_EOF");
    EXPECT_STREQ(kvx_result_name(-9004), "KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE");
    EXPECT_STREQ(kvx_result_name(1), "KVX_SUCCESS");
    EXPECT_STREQ(kvx_result_name(-5), "KVX_UNKNOWN_ERROR");
    for (int code : {-100, -101, -200, -201, -202, -300, -301, -302, -303, -401, -9000, -9003,
                     -9004, -9005, -9006, -9007, -9100, -9101}) {
        // rfind with position 0 matches only at the start of the name. The fallback
        // KVX_UNKNOWN_ERROR does not begin this way, so a code without a name of its own fails.
        EXPECT_EQ(std::string(kvx_result_name(code)).rfind("KVX_ERROR_", 0), 0u) << code;
    }
}

}  // namespace
}  // namespace kvx_test

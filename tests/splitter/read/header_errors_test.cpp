// Every way the head of a recording can be refused, each reached by one small
// bend of an otherwise valid recording.
#include <gtest/gtest.h>

#include <functional>

#include "recording_builder.h"
#include "test_support.h"

namespace kvx_test {
namespace {

// One way to damage a valid recording and the exact code that opening it must return. `name`
// becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct HeaderCase {
    const char* name;
    std::function<void(RecordingBuilder&)> bend;
    int expected;
};

// Puts the given objects into the extension slot by replacing the object there. Appending another
// extension would be refused for being a second one, as SecondHeaderExtension shows, and would
// hide the error a case is after.
void Ext(RecordingBuilder& b, std::vector<Bytes> subs) {
    b.objects[RecordingBuilder::kExtension] = HeaderExtensionObject(subs);
}

Bytes Repeat(uint8_t v, size_t n) {
    return Bytes(n, v);
}

// Takes the declared length and the number of bytes written separately, so that they can disagree:
// StreamName(10, 2) announces 10 bytes but carries 2, while StreamName(2, 2) is well formed.
Bytes StreamName(uint16_t length, size_t present) {
    Bytes n;
    PutU16(n, 0);
    PutU16(n, length);
    PutBytes(n, Bytes(present, 'a'));
    return n;
}

// As with StreamName, the announced length and the bytes present are independent.
// ExtensionSystem(100, 4) is 16 + 2 + 4 + 4 = 26 bytes long and claims 100 bytes of info.
Bytes ExtensionSystem(uint32_t info_length, size_t present) {
    Bytes s = Repeat(0x33, 16);
    PutU16(s, 0xFFFF);
    PutU32(s, info_length);
    PutBytes(s, Bytes(present, 0));
    return s;
}

// The bends count on the builder's order: objects[0] is the file properties, [1] the header
// extension, [2] video stream 2 and [3] audio stream 1. Changing that order would make cases
// damage the wrong object. A case should break one rule only, since a second fault could be met
// first and return another code. Stream numbers are masked to seven bits, so 130 lands on 130 -
// 128 = 2, which is taken.
const HeaderCase kHeaderCases[] = {
    // Reading.
    {"EmptyFile", [](auto& b) { b.truncate_to = 0; }, KVX_ERROR_EOF},
    {"ShorterThanPreamble", [](auto& b) { b.truncate_to = 20; }, KVX_ERROR_EOF},
    {"ShorterThanChannelByte", [](auto& b) { b.truncate_to = 600; }, KVX_ERROR_EOF},
    {"HeaderLargerThanFile", [](auto& b) { b.header_size = 1u << 30; }, KVX_ERROR_EOF},
    {"DataObjectTruncated", [](auto& b) { b.truncate_to = b.HeaderSize() + 20; }, KVX_ERROR_EOF},
    // The Header Object and its walk.
    {"HeaderSmallerThanPreamble", [](auto& b) { b.header_size = 20; },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"HeaderAbove2GiB", [](auto& b) { b.header_size = uint64_t{1} << 40; }, KVX_ERROR_EOF},
    {"MoreObjectsDeclared", [](auto& b) { b.object_count = 6; }, KVX_ERROR_INVALID_VALUE},
    {"FewerObjectsDeclared", [](auto& b) { b.object_count = 4; }, KVX_ERROR_INVALID_VALUE},
    {"NoObjectsDeclared", [](auto& b) { b.object_count = 0; }, KVX_ERROR_INVALID_VALUE},
    {"TrailingBytes", [](auto& b) { b.trailing = Bytes(10, 0); }, KVX_ERROR_INVALID_VALUE},
    {"ObjectSizeTen", [](auto& b) { b.objects.push_back(Object(11, Bytes(20), 10)); },
     KVX_ERROR_INVALID_VALUE},
    {"ObjectLargerThanHeader", [](auto& b) { b.objects.push_back(Object(11, Bytes(20), 1 << 20)); },
     KVX_ERROR_INVALID_VALUE},
    // Objects that are missing, doubled or out of place.
    {"TwoFileProperties", [](auto& b) { b.objects.push_back(FilePropertiesObject(b.file, 0)); },
     KVX_ERROR_INVALID_OBJECT},
    {"DuplicateStreamNumber", [](auto& b) { b.objects.push_back(VideoStream(2)); },
     KVX_ERROR_INVALID_OBJECT},
    {"StreamNumberMaskedOntoTakenSlot", [](auto& b) { b.objects.push_back(VideoStream(130)); },
     KVX_ERROR_INVALID_OBJECT},
    {"NoHeaderExtension", [](auto& b) { b.objects.erase(b.objects.begin() + 1); },
     KVX_ERROR_INVALID_OBJECT},
    {"NoFileProperties", [](auto& b) { b.objects[0] = PaddingObject(104); },
     KVX_ERROR_INVALID_OBJECT},
    {"NoStreamProperties", [](auto& b) { b.objects.resize(2); }, KVX_ERROR_INVALID_OBJECT},
    {"StreamOnlyInExtension",
     [](auto& b) {
         // Keeps the file properties and the extension but drops what follows. Stream 2 is then
         // described only inside the extension, and the refusal shows that this does not replace a
         // stream object at the top level.
         b.objects.resize(2);
         Ext(b, {ExtendedStreamPropertiesObject({.number = 2, .tail = VideoStream(2)})});
     },
     KVX_ERROR_INVALID_OBJECT},
    {"DataObjectInHeader", [](auto& b) { b.objects.push_back(Object(2, Bytes(26))); },
     KVX_ERROR_INVALID_OBJECT},
    {"SecondHeaderExtension", [](auto& b) { b.objects.push_back(HeaderExtensionObject({})); },
     KVX_ERROR_INVALID_OBJECT},
    {"MetadataAtTopLevel", [](auto& b) { b.objects.push_back(Object(13, Bytes(2))); },
     KVX_ERROR_INVALID_OBJECT},
    // File properties.
    {"PacketSize65536", [](auto& b) { b.file.min_packet = b.file.max_packet = 65536; },
     KVX_ERROR_INVALID_PACKET_SIZE},
    {"MaxPacketSizeDiffers", [](auto& b) { b.file.max_packet = 32769; }, KVX_ERROR_INVALID_VALUE},
    // Objects smaller than their fixed part.
    {"FilePropertiesTooSmall", [](auto& b) { b.objects[0] = Object(4, Bytes(79)); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"StreamPropertiesTooSmall", [](auto& b) { b.objects.push_back(Object(5, Bytes(53))); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"ContentDescriptionTooSmall", [](auto& b) { b.objects.push_back(Object(6, Bytes(9))); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"CodecListTooSmall", [](auto& b) { b.objects.push_back(Object(9, Bytes(19))); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"BitrateTooSmall", [](auto& b) { b.objects.push_back(Object(10, Bytes(1))); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"ContentDescriptionStringsPastEnd",
     [](auto& b) {
         Bytes p;
         // Five 16-bit lengths make up the 10-byte fixed part, so the object passes the size check
         // that 9 bytes fail above. The lengths add up to 4 + 2 = 6, but only 5 bytes follow,
         // which is a length error and not an object size error.
         for (uint16_t len : {4, 0, 0, 0, 2}) PutU16(p, len);
         PutBytes(p, Bytes(5, 'x'));  // one short of 6
         b.objects.push_back(Object(6, p));
     },
     KVX_ERROR_INVALID_LENGTH},
    // Stream formats.
    {"BitmapWidthDiffers", [](auto& b) { b.objects[2] = VideoStream(2, {.bmi_width = 321}); },
     KVX_ERROR_INVALID_VALUE},
    {"BitmapHeightDiffers", [](auto& b) { b.objects[2] = VideoStream(2, {.bmi_height = 200}); },
     KVX_ERROR_INVALID_VALUE},
    {"VideoReservedFlagsNot2",
     [](auto& b) { b.objects[2] = VideoStream(2, {.reserved_flags = 0}); },
     KVX_ERROR_INVALID_VALUE},
    {"BitmapSizeFieldWrong", [](auto& b) { b.objects[2] = VideoStream(2, {.bmi_size = 44}); },
     KVX_ERROR_INVALID_LENGTH},
    {"VideoFormatTooShort",
     [](auto& b) {
         // The stream object itself is complete; it is the format inside that is too short, hence
         // a length error where StreamPropertiesTooSmall gives an object size error.
         b.objects[2] = StreamPropertiesObject({.number = 2, .type_specific = Bytes(50)});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"TypeSpecificLengthPastObject",
     [](auto& b) {
         // Only the declared length is bent here; the format bytes are the usual ones, and 52
         // reaches past the end of the object.
         b.objects[2] = StreamPropertiesObject(
             {.number = 2, .type_specific = VideoTypeSpecific({}), .type_specific_length = 52});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"AudioFormatTooShort",
     [](auto& b) {
         // Stream number 1 is kept, so the replacement clashes with no other stream and only its
         // short format can be refused.
         b.objects[3] =
             StreamPropertiesObject({.number = 1, .type_kind = 18, .type_specific = Bytes(17)});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"AudioExtraSizeTooLarge", [](auto& b) { b.objects[3] = AudioStream(1, {.extra_size = 35}); },
     KVX_ERROR_INVALID_LENGTH},
    {"BinaryMediaTooShort",
     [](auto& b) {
         b.objects[3] =
             StreamPropertiesObject({.number = 1, .type_kind = 21, .type_specific = Bytes(63)});
     },
     KVX_ERROR_INVALID_LENGTH},
    // The header extension.
    {"ExtensionTooSmall", [](auto& b) { b.objects[1] = Object(7, Bytes(10)); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"ExtensionDataSizeDiffers", [](auto& b) { b.objects[1] = HeaderExtensionObject({}, 5); },
     KVX_ERROR_INVALID_LENGTH},
    {"ExtensionLeftoverBytes", [](auto& b) { Ext(b, {Bytes(10, 0)}); }, KVX_ERROR_INVALID_LENGTH},
    {"ExtStreamTooSmall", [](auto& b) { Ext(b, {Object(15, Bytes(63))}); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"ExtStreamNumber128",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.number = 128})}); },
     KVX_ERROR_INVALID_VALUE},
    {"ExtStreamNumber65535",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.number = 65535})}); },
     KVX_ERROR_INVALID_VALUE},
    {"ExtStreamNameMissing",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.name_count = 1})}); },
     KVX_ERROR_INVALID_VALUE},
    {"ExtStreamNameTooLong",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.names = {StreamName(10, 2)}})}); },
     KVX_ERROR_INVALID_LENGTH},
    {"ExtSystemMissing",
     [](auto& b) {
         // The name is well formed, so reading gets past it and then finds no bytes for the one
         // extension system announced. An announced entry that is absent gives an invalid value,
         // just as in ExtStreamNameMissing.
         Ext(b, {ExtendedStreamPropertiesObject(
                    {.names = {StreamName(2, 2)}, .ext_system_count = 1})});
     },
     KVX_ERROR_INVALID_VALUE},
    {"ExtSystemInfoTooLong",
     [](auto& b) {
         // Here the entry is present but its own length overruns the data, which gives an invalid
         // length, as ExtStreamNameTooLong does for a name.
         Ext(b, {ExtendedStreamPropertiesObject({.ext_systems = {ExtensionSystem(100, 4)}})});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"EmbeddedTooSmall",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.tail = Bytes(40)})}); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"EmbeddedNotStreamProperties",
     [](auto& b) { Ext(b, {ExtendedStreamPropertiesObject({.tail = PaddingObject(90)})}); },
     KVX_ERROR_INVALID_OBJECT},
    {"EmbeddedSizeDiffers",
     [](auto& b) {
         Bytes tail = AudioStream(3);
         // The embedded object's size field still gives the old size, so one byte is left over. An
         // embedded stream object must fill the rest of its parent exactly.
         tail.push_back(0);
         Ext(b, {ExtendedStreamPropertiesObject({.number = 3, .tail = tail})});
     },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"EmbeddedNumberDiffers",
     [](auto& b) {
         // The outer object says stream 3 and the embedded one says 4; the two numbers have to
         // agree.
         Ext(b, {ExtendedStreamPropertiesObject({.number = 3, .tail = AudioStream(4)})});
     },
     KVX_ERROR_INVALID_OBJECT},
    {"EmbeddedOnTakenSlot",
     [](auto& b) {
         // Both numbers agree on 2, so this gets past the check above; it fails because the
         // top-level video stream already holds that slot.
         Ext(b, {ExtendedStreamPropertiesObject({.number = 2, .tail = VideoStream(2)})});
     },
     KVX_ERROR_INVALID_OBJECT},
    {"EmbeddedFormatBroken",
     [](auto& b) {
         // Number 3 matches on both levels, leaving the bitmap width as the fault. The code equals
         // that of BitmapWidthDiffers: an embedded stream's format is checked like a top-level
         // one.
         Ext(b, {ExtendedStreamPropertiesObject(
                    {.number = 3, .tail = VideoStream(3, {.bmi_width = 1})})});
     },
     KVX_ERROR_INVALID_VALUE},
    {"MutualExclusionTooSmall", [](auto& b) { Ext(b, {Object(16, Bytes(10))}); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    {"LanguageListTooSmall", [](auto& b) { Ext(b, {Object(14, Bytes(1))}); },
     KVX_ERROR_INVALID_OBJECT_SIZE},
    // The Data Object.
    {"DataObjectTooSmall", [](auto& b) { b.data_size = 49; }, KVX_ERROR_INVALID_OBJECT_SIZE},
    {"DataFileIdDiffers", [](auto& b) { b.data_file_id = 0x22; }, KVX_ERROR_INVALID_VALUE},
    {"DataPacketCountDiffers", [](auto& b) { b.data_total_packets = 7; }, KVX_ERROR_INVALID_VALUE},
};

class HeaderErrorTest : public ::testing::TestWithParam<HeaderCase> {
  protected:
    // The open recording is global state. Releasing it here keeps a case that opened against
    // expectation from affecting the next; after a refused open there is none to release.
    void TearDown() override { kvx_release_recording(); }
    TempDir dir_;
};

TEST_P(HeaderErrorTest, OpenReturnsTheCodeAndLeavesNoRecording) {
    RecordingBuilder b;
    // The bend changes the builder in memory, so it must come before OpenBuilt turns it into a
    // file.
    GetParam().bend(b);
    // Has to exist before the open to record any box shown during it; a refusal is reported by its
    // code alone.
    MessageRecorder boxes;
    EXPECT_EQ(OpenBuilt(b, dir_), GetParam().expected) << kvx_result_name(GetParam().expected);
    EXPECT_EQ(g_current_recording, nullptr);
    // Starting at -1 shows that the call writes 0 itself even though it returns false.
    int count = -1;
    EXPECT_FALSE(kvx_count_channels(&count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// Runs the test once per table row and names it after the row, so a failure points at its case; a
// new row needs no other change.
INSTANTIATE_TEST_SUITE_P(Codes, HeaderErrorTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx_test

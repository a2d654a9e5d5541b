// The export graph against tools no one here wrote: ffmpeg and GStreamer
// must play what it writes, ffmpeg must find the channel's frames in it
// byte for byte and the sound file's samples in full.
#include "player/playback/export/avi_export_graph.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <string>
#include <vector>

#include "player/playback/graph/graph_event.h"
#include "tests/playback/test_support.h"

namespace korvo::playback::test {
namespace {

using Step = AviExportGraph::Step;

struct Tool {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Tool RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    Tool tool;
    if (!process.waitForFinished(60000)) return tool;
    tool.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    tool.out = process.readAllStandardOutput();
    tool.err = process.readAllStandardError();
    return tool;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Size and hash of every video packet, as ffmpeg's demuxer reads the file.
QStringList PacketHashes(const std::string& path) {
    const Tool tool = RunTool("ffmpeg", {"-v", "error", "-i", Q(path), "-map", "0:v", "-c", "copy",
                                         "-f", "framemd5", "-"});
    QStringList hashes;
    for (const QByteArray& line : tool.out.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() == 6) hashes << QString(fields[4].trimmed() + " " + fields[5].trimmed());
    }
    return hashes;
}

// The sound decoded by ffmpeg to 16-bit samples: count and MD5.
struct Sound {
    qint64 samples = -1;
    QByteArray md5;
};

Sound DecodedSound(const std::string& path) {
    const Tool tool = RunTool("ffmpeg", {"-v", "error", "-i", Q(path), "-map", "0:a", "-f", "s16le",
                                         "-acodec", "pcm_s16le", "-"});
    Sound sound;
    if (tool.status != 0) return sound;
    sound.samples = tool.out.size() / 2;
    sound.md5 = QCryptographicHash::hash(tool.out, QCryptographicHash::Md5).toHex();
    return sound;
}

QString StreamField(const std::string& path, const char* stream, const char* field) {
    return QString(RunTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                       QString("stream=") + field, "-of", "csv=p=0", Q(path)})
                       .out.trimmed());
}

// The export runs to its end (or failure) with the event loop turning, as
// in the window: every event is announced before it is taken.
class Exporter {
  public:
    Exporter()
        : graph([this] { QCoreApplication::postEvent(&notified, new QEvent(kGraphNotifyEvent)); }) {
    }

    Step Run(const std::string& audio, const std::string& video, const std::string& target) {
        if (!graph.StartChannelExport(audio, video, target)) return Step::Failed;
        Step step = Step::Running;
        WaitFor(
            [&] {
                if (notified.count > 0) step = graph.ProcessExportEvents();
                return step != Step::Running;
            },
            60000);
        return step;
    }

    NotifyCounter notified;
    AviExportGraph graph;
};

class AviExportGraphTest : public testing::Test {
  protected:
    std::string Target(const char* name) {
        const std::string path = folder.filePath(name).toStdString();
        QFile file(Q(path));
        file.open(QIODevice::WriteOnly);
        return path;
    }
    QStringList FolderFiles() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
};

struct CopyCase {
    const char* video;
    const char* audio;  // "" for none
    const char* rate;   // as ffprobe gives it
    bool sound;         // the AVI carries sound
};

class StreamCopyTest : public AviExportGraphTest, public testing::WithParamInterface<CopyCase> {};

// The channel's frames unchanged, at the channel's rate; the sound complete
// and sample for sample ffmpeg's own decode of the sound file; both players
// take the file from start to end.
TEST_P(StreamCopyTest, CopiesTheChannelAndTheSound) {
    const CopyCase c = GetParam();
    const std::string video = Media(c.video);
    const std::string audio = *c.audio ? Media(c.audio) : std::string();
    const std::string target = Target("out.avi");
    Exporter exporter;
    ASSERT_EQ(exporter.Run(audio, video, target), Step::Completed) << exporter.graph.Failure();
    EXPECT_GE(exporter.notified.count, 1);
    EXPECT_FALSE(exporter.graph.SoundLeftOut());
    EXPECT_GT(exporter.graph.Progress(), 0.9);

    EXPECT_EQ(RunTool("ffprobe", {"-v", "error", "-show_entries", "format=format_name", "-of",
                                  "csv=p=0", Q(target)})
                  .out.trimmed(),
              "avi");
    EXPECT_EQ(StreamField(target, "v", "codec_name"), "mpeg4");
    EXPECT_EQ(StreamField(target, "v", "r_frame_rate"), c.rate);
    const QStringList frames = PacketHashes(video);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(PacketHashes(target), frames);

    if (!c.sound) {
        EXPECT_EQ(StreamField(target, "a", "codec_name"), "");
    } else {
        EXPECT_EQ(StreamField(target, "a", "codec_name"), "pcm_s16le");
        const Sound expected = DecodedSound(audio);
        const Sound written = DecodedSound(target);
        ASSERT_GT(expected.samples, 0);
        EXPECT_EQ(written.samples, expected.samples);
        EXPECT_EQ(written.md5, expected.md5);
    }

    const Tool ffmpeg = RunTool("ffmpeg", {"-v", "error", "-i", Q(target), "-f", "null", "-"});
    EXPECT_EQ(ffmpeg.status, 0);
    EXPECT_TRUE(ffmpeg.err.isEmpty()) << ffmpeg.err.constData();
    const QString uri = QUrl::fromLocalFile(Q(target)).toString();
    const Tool gst =
        RunTool("gst-launch-1.0", {"-q", "playbin", "uri=" + uri, "video-sink=fakesink sync=false",
                                   "audio-sink=fakesink sync=false"});
    EXPECT_EQ(gst.status, 0) << gst.err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Channels, StreamCopyTest,
    testing::Values(CopyCase{"vga/Video1.kvx", "vga/Audio1.wav", "25/1", true},
                    CopyCase{"vga/Video2.kvx", "vga/Audio1.wav", "25/1", true},
                    CopyCase{"ntsc/Video2.kvx", "ntsc/Audio1.wav", "30/1", true},
                    CopyCase{"ntsc/Video4.kvx", "ntsc/Audio1.wav", "30/1", true},
                    // the split kept no sound: its file has a header only
                    CopyCase{"silent/Video1.kvx", "silent/Audio1.wav", "25/1", false},
                    CopyCase{"silent/Video2.kvx", "", "25/1", false}));

// A sound file that cannot be read does not stop the export; the file then
// has the video alone, and the graph says so.
TEST_F(AviExportGraphTest, LeavesOutSoundItCannotRead) {
    const std::string target = Target("out.avi");
    Exporter exporter;
    ASSERT_EQ(exporter.Run(Media("empty.wav"), Media("vga/Video1.kvx"), target), Step::Completed);
    EXPECT_TRUE(exporter.graph.SoundLeftOut());
    EXPECT_EQ(PacketHashes(target), PacketHashes(Media("vga/Video1.kvx")));
    EXPECT_EQ(StreamField(target, "a", "codec_name"), "");
}

struct FailureCase {
    const char* name;
    const char* video;
    const char* target;  // "" for a file in the test's folder
};

class ExportFailureTest : public AviExportGraphTest,
                          public testing::WithParamInterface<FailureCase> {};

// What cannot be exported says why and leaves no file behind.
TEST_P(ExportFailureTest, ReportsAndLeavesNoFile) {
    const FailureCase c = GetParam();
    const std::string target = *c.target ? std::string(c.target) : Target("out.avi");
    Exporter exporter;
    EXPECT_EQ(exporter.Run(Media("vga/Audio1.wav"), Media(c.video), target), Step::Failed);
    EXPECT_FALSE(exporter.graph.Failure().empty());
    EXPECT_FALSE(QFileInfo::exists(Q(target)));
    EXPECT_TRUE(FolderFiles().isEmpty()) << FolderFiles().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFailureTest,
    testing::Values(FailureCase{"sound_as_video", "vga/Audio1.wav", ""},
                    FailureCase{"empty_channel", "ntsc/Video1.kvx", ""},
                    FailureCase{"missing_channel", "vga/Video9.kvx", ""},
                    FailureCase{"unwritable_target", "vga/Video1.kvx", "/proc/korvo/out.avi"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Stopped half-way, by the user or because the graph goes: no partial file,
// and no late event revives it.
TEST_F(AviExportGraphTest, AbortRemovesThePartialFile) {
    const std::string aborted = Target("aborted.avi");
    const std::string dropped = Target("dropped.avi");
    {
        Exporter first;
        ASSERT_TRUE(first.graph.StartChannelExport(Media("long/Audio1.wav"),
                                                   Media("long/Video1.kvx"), aborted));
        WaitFor([&] { return QFileInfo(Q(aborted)).size() > 0; });
        first.graph.Abort();
        EXPECT_FALSE(QFileInfo::exists(Q(aborted)));
        Spin(50);
        EXPECT_EQ(first.graph.ProcessExportEvents(), Step::Running);

        Exporter second;
        ASSERT_TRUE(second.graph.StartChannelExport(Media("long/Audio1.wav"),
                                                    Media("long/Video1.kvx"), dropped));
    }
    EXPECT_FALSE(QFileInfo::exists(Q(dropped)));
    EXPECT_TRUE(FolderFiles().isEmpty());
}

// The recording's sound is MS ADPCM; no AVI muxer here takes it, so the
// graph decodes it. Should one come to take it, the graph is to pass the
// blocks through instead.
TEST(AviMuxers, TakeNoMsAdpcm) {
    GstCaps* adpcm = gst_caps_from_string(
        "audio/x-adpcm, layout=(string)microsoft, rate=(int)8000, channels=(int)1, "
        "block_align=(int)256");
    for (const char* name : {"avimux", "avmux_avi"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (factory == nullptr) continue;
        EXPECT_FALSE(gst_element_factory_can_sink_any_caps(factory, adpcm)) << name;
        gst_object_unref(factory);
    }
    gst_caps_unref(adpcm);
}

}  // namespace
}  // namespace korvo::playback::test

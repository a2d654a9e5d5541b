// The graph tests need a widget application (video windows), GStreamer and
// the component object layer on the main thread, and a config folder of
// their own for Rotate.ini. Without a runtime folder the application makes
// /tmp/runtime-$USER and leaves it there; ctest also starts the program to
// list its tests, outside the tests' environment, so it brings its own.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <optional>

#include "platform/com/com_runtime.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVO_AUDIO_SINK"))
        qputenv("KORVO_AUDIO_SINK", "fakeaudiosink");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
    }
    QApplication app(argc, argv);
    gst_init(&argc, &argv);
    CoInitialize(nullptr);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}

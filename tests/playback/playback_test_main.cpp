// The graph tests need a widget application (video windows), GStreamer and
// the component object layer on the main thread, and a config folder of
// their own for Rotate.ini.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/com/com_runtime.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVO_AUDIO_SINK"))
        qputenv("KORVO_AUDIO_SINK", "fakeaudiosink");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    gst_init(&argc, &argv);
    CoInitialize(nullptr);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}

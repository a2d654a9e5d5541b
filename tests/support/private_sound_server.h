// A sound server of one test's own: a PulseAudio daemon in a scratch
// folder, reached through its socket only (PULSE_SERVER and PULSE_COOKIE
// are set for this process and what it starts), with null sinks as
// outputs. A null sink plays at the pace of the clock, and what it plays
// can be recorded from its monitor, so a test hears what the player sends
// to an output.
//
// The daemon is killed and its folder removed when the object goes, also
// after a failed ASSERT.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"

extern char** environ;

namespace korvo::test {

class PrivateSoundServer {
  public:
    // Starts the server with one null sink per name; each sink's
    // description is the module's own, "Null Output", so that two outputs
    // are described alike. The first is the default output.
    explicit PrivateSoundServer(std::vector<std::string> sinks = {"korvo_one", "korvo_two"})
        : folder_("korvo-pulse"), sinks_(std::move(sinks)) {
        address_ = "unix:" + (folder_.path() / "native").string();
        ::setenv("PULSE_SERVER", address_.c_str(), 1);
        // Clients keep their cookie here too, not in the configuration
        // folder of a window that may be gone before its last connection.
        ::setenv("PULSE_COOKIE", (folder_.path() / "cookie").c_str(), 1);
        Start();
    }
    ~PrivateSoundServer() {
        Stop();
        ::unsetenv("PULSE_SERVER");
        ::unsetenv("PULSE_COOKIE");
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the daemon (again) with the sinks given at construction, and
    // waits until it answers. False when it does not within 10 s.
    bool Start() {
        if (pid_ > 0) return true;
        const std::string home = "HOME=" + folder_.str();
        const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.str();
        const std::string socket =
            "module-native-protocol-unix auth-anonymous=1 socket=" + (folder_.path() / "native").string();
        std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no",
                                         "--exit-idle-time=-1", "--use-pid-file=no",
                                         "--disable-shm=yes", "--log-target=stderr",
                                         "--log-level=error", "-L", socket};
        for (const std::string& sink : sinks_) {
            args.push_back("-L");
            args.push_back("module-null-sink sink_name=" + sink);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {home, runtime, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
            return false;
        }
        for (int tries = 0; tries < 100; ++tries) {
            if (Pactl("info") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Kills the daemon, as when the sound server goes away.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Plugs in another null sink, or takes one out; 0 on success.
    int AddSink(const std::string& name) {
        return Pactl("load-module module-null-sink sink_name=" + name);
    }
    int RemoveSink(const std::string& name) {
        // pactl ends each module's arguments with a tab.
        return Pactl("unload-module $(pactl list short modules | awk '/sink_name=" + name +
                     "([ \\t]|$)/ {print $1}')");
    }

    // Runs `pactl ARGS` against this server; its exit status.
    int Pactl(const std::string& arguments) const {
        const std::string command =
            "export PULSE_SERVER='" + address_ + "'; pactl " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& address() const { return address_; }
    const std::vector<std::string>& sinks() const { return sinks_; }

  private:
    ScratchFolder folder_;
    std::vector<std::string> sinks_;
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace korvo::test

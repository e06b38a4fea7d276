/*
 * Lets the user choose a picture by running zenity or kdialog as a child process and reading the
 * path it prints. PickImage() spawns the chooser with its output on a pipe; a worker thread reads
 * the pipe, reaps the child and posts the result to the engine's event queue. mutex_ guards
 * child_, which is above zero while a chooser runs and so limits the picker to one at a time. The
 * destructor ends a running chooser and joins the worker.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "platform/image_picker.h"

// POSIX leaves this declaration to the program; passing it on gives the chooser the app's
// environment, display settings included.
extern char** environ;

namespace platform {

namespace {

// The first executable called `name` on PATH, or "".
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/a::/b" the entries are "/a", an empty one that is skipped, and "/b", after which no
    // colon is left and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// The chooser's argument list: every value is its own argument, nothing goes through a shell.
std::vector<std::string> ChooserArgs(const std::string& program, const std::string& title) {
    if (std::filesystem::path(program).filename() == "kdialog") {
        return {program, "--title",
                title,   "--getopenfilename",
                ".",     "*.png *.jpg *.jpeg *.bmp *.webp|Images"};
    }
    return {program, "--file-selection", "--title=" + title,
            "--file-filter=Images | *.png *.jpg *.jpeg *.bmp *.webp"};
}

class DesktopImagePicker final : public ImagePicker,
                                 public std::enable_shared_from_this<DesktopImagePicker> {
  public:
    DesktopImagePicker(engine::Engine& engine, std::string program)
        : events_(engine.Events()), program_(std::move(program)) {}

    ~DesktopImagePicker() override {
        {
            // The lock is released before join(), since the worker needs it to clear child_. When
            // the chooser ends, its side of the pipe closes, which lets the worker's read finish.
            std::lock_guard lock(mutex_);
            if (child_ > 0) {
                kill(child_, SIGTERM);
            }
        }
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    void PickImage(const std::string& title, std::function<void(Result)> done) override {
        std::lock_guard lock(mutex_);
        if (child_ > 0) {
            events_.Post([done] { done({false, {}, "a file chooser is already open"}); });
            return;
        }
        if (worker_.joinable()) {
            // Joining under the lock cannot deadlock: child_ is 0, so the worker has already made
            // its last use of mutex_. Assigning to a thread that is still joinable would terminate
            // the program.
            worker_.join();
        }
        int out[2];
        if (pipe(out) != 0) {
            events_.Post([done] { done({false, {}, "no pipe for the file chooser"}); });
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::vector<std::string> args = ChooserArgs(program_, title);
        std::vector<char*> argv;
        for (auto& a : args) {
            // These pointers lead into args, so args must stay unchanged until the spawn.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or the worker's read() would never see the
        // end of the output.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            events_.Post([done] { done({false, {}, "the file chooser could not be started"}); });
            return;
        }
        child_ = pid;
        worker_ = std::thread([this, fd = out[0], pid, done = std::move(done)] {
            std::string chosen;
            char buf[4096];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                chosen.append(buf, static_cast<size_t>(n));
            }
            close(fd);
            int status = 0;
            waitpid(pid, &status, 0);
            {
                std::lock_guard done_guard(mutex_);
                child_ = 0;
            }
            // The chooser ends its output with a line break that is not part of the path.
            while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) {
                chosen.pop_back();
            }
            Result result;
            // A chooser that was cancelled, killed or printed nothing counts as no choice.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen.empty()) {
                result = {true, chosen, {}};
            } else {
                result = {false, {}, "no picture was chosen"};
            }
            events_.Post([done, result] { done(result); });
        });
    }

  private:
    engine::EventQueue& events_;
    std::string program_;
    std::mutex mutex_;
    pid_t child_ = 0;
    std::thread worker_;
};

}  // namespace

void FixedImagePicker::PickImage(const std::string&, std::function<void(Result)> done) {
    // The answer comes inside the call here, while the desktop picker sends its answers through
    // the event queue.
    if (path_.empty()) {
        done({false, {}, "no picture picker on this device"});
    } else {
        done({true, path_, {}});
    }
}

std::shared_ptr<ImagePicker> MakeDesktopImagePicker(engine::Engine& engine) {
    for (const char* name : {"zenity", "kdialog"}) {
        if (std::string program = FindOnPath(name); !program.empty()) {
            spdlog::info("pictures are picked with {}", name);
            return std::make_shared<DesktopImagePicker>(engine, program);
        }
    }
    spdlog::info("no file chooser (zenity or kdialog) is installed: pictures cannot be picked");
    // Null stands for "no chooser found", so callers have to test the result.
    return nullptr;
}

}  // namespace platform

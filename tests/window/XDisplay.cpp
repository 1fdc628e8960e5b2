#include "XDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace WindowTest {
namespace {

// In the child: output to `out` and `err` (descriptors), then the program; never returns.
[[noreturn]] void Exec(std::vector<std::string> args, std::vector<std::string> env, int out,
                       int err) {
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    std::vector<char*> argv = TestSupport::Pointers(args);
    std::vector<char*> envp = TestSupport::Pointers(env);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// Reads from `fd` until a newline or the end, waiting at most `limit` in all.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

}  // namespace

Child::Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    std::vector<std::string> environment = TestSupport::ChildEnvironment(env);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Exec(args, environment, out, err);
    }
}

Child::~Child() {
    Stop();
}

std::optional<int> Child::WaitExit(std::chrono::milliseconds limit) {
    if (status_ || pid_ <= 0) return status_;
    PollUntil(
        [&] {
            int wstatus = 0;
            if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
            status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return true;
        },
        limit);
    return status_;
}

void Child::Stop() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGTERM);
    if (!WaitExit(std::chrono::seconds(5))) {
        ::kill(pid_, SIGKILL);
        (void)WaitExit(std::chrono::seconds(5));
    }
}

std::optional<std::string> XDisplay::MissingTool(bool windowManager) {
    std::vector<std::string> tools{"Xvfb", "xdotool", "xwininfo", "xprop", "import"};
    if (windowManager) tools.push_back("openbox");
    for (const auto& t : tools)
        if (!OnPath(t)) return t;
    return std::nullopt;
}

XDisplay::XDisplay(const std::filesystem::path& dir, int width, int height, bool windowManager)
    : dir_(dir) {
    int ready[2];
    if (::pipe(ready) != 0) {
        why_ = "no pipe";
        return;
    }
    // Xvfb picks a free display and writes its number to the pipe once it takes clients.
    server_.emplace(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp"},
        std::map<std::string, std::string>{}, dir / "xvfb.out", dir / "xvfb.err");
    ::close(ready[1]);
    const std::string number = ReadLine(ready[0], std::chrono::seconds(20));
    ::close(ready[0]);
    if (number.empty()) {
        why_ = "Xvfb did not start (see " + (dir / "xvfb.err").string() + ")";
        return;
    }
    name_ = ":" + number;
    if (windowManager) {
        windowManager_.emplace(std::vector<std::string>{"openbox"},
                               std::map<std::string, std::string>{{"DISPLAY", name_}},
                               dir / "openbox.out", dir / "openbox.err");
        const bool up = PollUntil(
            [&] {
                auto out = Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
                return out && out->find("window id") != std::string::npos;
            },
            std::chrono::seconds(20));
        if (!up) {
            why_ = "openbox did not start (see " + (dir / "openbox.err").string() + ")";
            return;
        }
    }
    started_ = true;
}

XDisplay::~XDisplay() {
    windowManager_.reset();
    server_.reset();
}

std::optional<std::string> XDisplay::Tool(const std::vector<std::string>& args) const {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    std::vector<std::string> env = TestSupport::ChildEnvironment({{"DISPLAY", name_}});
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        Exec(args, env, out[1], ::open("/dev/null", O_WRONLY));
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int wstatus = 0;
    if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus) ||
        WEXITSTATUS(wstatus) != 0)
        return std::nullopt;
    return text;
}

unsigned long XDisplay::FindWindow(const std::string& title,
                                   std::chrono::milliseconds limit) const {
    unsigned long found = 0;
    PollUntil(
        [&] {
            auto out = Tool({"xdotool", "search", "--onlyvisible", "--name", title});
            if (!out || out->empty()) return false;
            found = std::stoul(out->substr(0, out->find('\n')));
            return true;
        },
        limit);
    return found;
}

std::optional<WindowGeometry> XDisplay::Geometry(unsigned long window) const {
    auto info = Tool({"xwininfo", "-id", std::to_string(window)});
    if (!info) return std::nullopt;
    auto number = [&](const std::string& label) {
        const auto at = info->find(label);
        return at == std::string::npos ? -1 : std::atoi(info->c_str() + at + label.size());
    };
    WindowGeometry g;
    g.x = number("Absolute upper-left X:");
    g.y = number("Absolute upper-left Y:");
    g.w = number("Width:");
    g.h = number("Height:");
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; absent without a manager.
    if (auto extents = Tool({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"})) {
        const auto eq = extents->find('=');
        if (eq != std::string::npos)
            std::sscanf(extents->c_str() + eq + 1, " %d, %d, %d, %d", &g.frameLeft, &g.frameRight,
                        &g.frameTop, &g.frameBottom);
    }
    return g;
}

bool XDisplay::Capture(const std::filesystem::path& png) const {
    return Tool({"import", "-window", "root", "png:" + png.string()}).has_value();
}

}  // namespace WindowTest

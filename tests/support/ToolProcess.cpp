#include "ToolProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScenarioLanguage.h"

extern char** environ;

namespace zemril_test {
namespace {

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') return words;
        } else {
            word.push_back(*p);
        }
    }
}

bool SameName(const std::string& a, const std::string& b) {
    return a.substr(0, a.find('=')) == b.substr(0, b.find('='));
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = SameName(entry, ZEMRIL_SCENARIO_VARIABLE);
        for (const std::string& x : extra) replaced = replaced || SameName(entry, x);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& input, const std::string& output) {
    std::vector<std::string> argv = Words(ZEMRIL_TOOL_LAUNCHER);
    argv.push_back(ZEMRIL_GPS_TOOL);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    std::vector<char*> argv_p = Pointers(argv);
    std::vector<char*> envp_p = Pointers(envp);

    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return;
    }
    int in_pipe[2] = {-1, -1};
    const bool piped = input == kPipedInput;
    // A tool that leaves before the test stops writing to it must not end the test.
    if (piped) signal(SIGPIPE, SIG_IGN);
    if (piped && pipe2(in_pipe, O_CLOEXEC) != 0) {
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (piped) {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                         O_RDONLY, 0);
    }
    if (output.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv_p[0], &actions, nullptr, argv_p.data(), envp_p.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (piped) {
        close(in_pipe[0]);
        mInFd = in_pipe[1];
    }
    mOutFd = out_pipe[0];
    mErrFd = err_pipe[0];
    if (rc == 0) mPid = pid;
}

ToolProcess::~ToolProcess() {
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mInFd >= 0) close(mInFd);
    if (mOutFd >= 0) close(mOutFd);
    if (mErrFd >= 0) close(mErrFd);
}

bool ToolProcess::WriteInput(const std::string& text) {
    size_t done = 0;
    while (mInFd >= 0 && done < text.size()) {
        const ssize_t n = write(mInFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return mInFd >= 0;
}

void ToolProcess::CloseInput() {
    if (mInFd >= 0) close(mInFd);
    mInFd = -1;
}

void ToolProcess::CloseOutput() {
    if (mOutFd >= 0) close(mOutFd);
    mOutFd = -1;
}

bool ToolProcess::Pump(int timeout_ms) {
    pollfd fds[2] = {{mOutFd, POLLIN, 0}, {mErrFd, POLLIN, 0}};
    std::string* sinks[2] = {&mOut, &mErr};
    int* owners[2] = {&mOutFd, &mErrFd};
    if (mOutFd < 0 && mErrFd < 0) return false;
    if (poll(fds, 2, timeout_ms) < 0) return true;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(n));
        } else {
            close(fds[i].fd);
            *owners[i] = -1;
        }
    }
    return mOutFd >= 0 || mErrFd >= 0;
}

bool ToolProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor(mOut, text, timeout);
}

bool ToolProcess::WaitForError(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor(mErr, text, timeout);
}

bool ToolProcess::WaitFor(const std::string& stream, const std::string& text,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (stream.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) {
            return stream.find(text) != std::string::npos;
        }
    }
    return true;
}

void ToolProcess::Signal(int signal_number) {
    if (mPid > 0) kill(mPid, signal_number);
}

ToolResult ToolProcess::Finish(std::chrono::milliseconds timeout) {
    if (mPid <= 0) return {-1, mOut, mErr + "the tool could not be started"};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(mPid, SIGKILL);
            break;
        }
        if (!Pump(static_cast<int>(left.count()))) break;
    }
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, mOut, mErr};
}

ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& input) {
    ToolProcess tool(args, env, input);
    return tool.Finish();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace zemril_test

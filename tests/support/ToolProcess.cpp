/*
 * Starts a program with its three standard streams tied to pipes or files and gathers what it
 * prints. The constructor does all the setup in the parent and then spawns; Pump is the one place
 * that reads, and WaitUntil and Finish call it in a loop against a deadline. Text piles up in mOut
 * and mErr and is never dropped, so a wait looks at everything read since the start. A descriptor
 * or pid of -1 means there is nothing left to use, which is how Finish, the Close methods and the
 * destructor avoid releasing something twice.
 */
#include "ToolProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScenarioLanguage.h"

// POSIX leaves declaring this to the program.
extern char** environ;

namespace zemril_test {
namespace {

// The ending NUL closes the last word as a blank does, and runs of blanks give no empty words: "a
// b" gives "a" and "b", and an empty text gives none, so argv then begins with the tool itself.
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

// Without a '=', find gives npos and substr keeps the whole string, so a bare variable name can be
// compared with a "NAME=value" entry.
bool SameName(const std::string& a, const std::string& b) {
    return a.substr(0, a.find('=')) == b.substr(0, b.find('='));
}

// An inherited entry is dropped rather than followed by its replacement, so the child never sees
// an old and a new value under one name.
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

// The pointers lead into the strings' own buffers: the vector must stay alive and unchanged until
// the spawn. The closing null is what exec takes as the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

// Writes to the pipe `fd` writes to until it is full; it blocks again afterwards.
void Fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string dots(4096, '.');
    while (write(fd, dots.data(), dots.size()) > 0) {
    }
    // A page may still take less than a page.
    while (write(fd, dots.data(), 1) > 0) {
    }
    // O_NONBLOCK belongs to the open pipe, which the child's copy shares: left set, the tool's
    // writes would fail with EAGAIN instead of waiting.
    fcntl(fd, F_SETFL, flags);
}

ToolStart InputOnly(const std::string& input) {
    ToolStart start;
    start.input = input;
    return start;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& input)
    : ToolProcess(args, env, InputOnly(input)) {}

// Whichever step fails, mPid stays -1, so started() is false and Finish reports that the tool did
// not start.
ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const ToolStart& start) {
    const std::string& input = start.input;
    std::vector<std::string> argv;
    if (!start.pending_signals.empty()) {
        // A shell, blocked as the tool will be, sends the signals to itself and execs the
        // tool: pending and blocked signals outlive an exec, so main finds them waiting
        // however quickly the tool would run to its end. A shell, not this process's own
        // child: a child of a test run under valgrind is valgrind's until its exec, and
        // valgrind takes a blocked signal a process sends itself into a queue of its own.
        std::string script;
        for (int s : start.pending_signals) script += "kill -" + std::to_string(s) + " $$ && ";
        // The word "sh" becomes $0, so "$@" begins with the launcher or the program. The exec
        // keeps the shell's pid, so mPid is then the pid of what it runs.
        argv = {"/bin/sh", "-c", script + "exec \"$@\"", "sh"};
    }
    if (start.program.empty()) {
        for (const std::string& word : Words(ZEMRIL_TOOL_LAUNCHER)) argv.push_back(word);
        argv.push_back(ZEMRIL_GPS_TOOL);
    } else {
        argv.push_back(start.program);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    std::vector<char*> argv_p = Pointers(argv);
    std::vector<char*> envp_p = Pointers(envp);

    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec keeps the pipes' original descriptors out of the child, which gets only the
    // copies made on 0, 1 and 2. With a stray copy of the input's writing end, the tool would
    // never see its input end.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return;
    }
    if (start.full_output) Fill(out_pipe[1]);
    int in_pipe[2] = {-1, -1};
    if (start.piped_input) {
        // A tool that leaves before the test stops writing to it must not end the test.
        signal(SIGPIPE, SIG_IGN);
        if (pipe2(in_pipe, O_CLOEXEC) != 0) {
            for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
            return;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.piped_input) {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                         O_RDONLY, 0);
    }
    if (start.output.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    } else {
        // Without O_CREAT the file must already exist, or the spawn fails.
        posix_spawn_file_actions_addopen(&actions, 1, start.output.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!start.pending_signals.empty()) {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int s : start.pending_signals) sigaddset(&blocked, s);
        posix_spawnattr_setsigmask(&attributes, &blocked);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    // The child takes this process's limits: set for the spawn only.
    rlimit saved{};
    const bool limited = start.file_size_limit > 0 && getrlimit(RLIMIT_FSIZE, &saved) == 0;
    if (limited) {
        rlimit limit = saved;
        // Only the soft limit changes; the hard one stays, so the saved value can be put back
        // without privilege.
        limit.rlim_cur = static_cast<rlim_t>(start.file_size_limit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    pid_t pid = -1;
    const int rc =
        posix_spawnp(&pid, argv_p[0], &actions, &attributes, argv_p.data(), envp_p.data());
    if (limited) setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    mOutputHeld = start.hold_output || start.full_output;
    // The parent's writing ends must go, or reads would never meet the end of the stream. When
    // output goes to a file, this pipe has no writer left and ends at once.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (in_pipe[0] >= 0) close(in_pipe[0]);
    mInFd = in_pipe[1];
    mOutFd = out_pipe[0];
    mErrFd = err_pipe[0];
    if (rc == 0) mPid = pid;
}

ToolProcess::~ToolProcess() {
    if (mPid > 0) {
        // SIGKILL cannot be blocked or caught, so the wait that reaps the child does end.
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mInFd >= 0) close(mInFd);
    if (mOutFd >= 0) close(mOutFd);
    if (mErrFd >= 0) close(mErrFd);
}

// Loops because a pipe may take only part of the text. With SIGPIPE ignored by the constructor, a
// tool that left shows as a failed write.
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

bool ToolProcess::Pump(int timeout_ms) {
    // poll skips a negative descriptor and leaves its revents at 0, so a held or ended stream
    // needs no case of its own.
    pollfd fds[2] = {{mOutputHeld ? -1 : mOutFd, POLLIN, 0}, {mErrFd, POLLIN, 0}};
    std::string* sinks[2] = {&mOut, &mErr};
    int* owners[2] = {&mOutFd, &mErrFd};
    if (fds[0].fd < 0 && mErrFd < 0) return false;
    // An interrupted poll counts as "still open", so the caller checks its deadline and tries
    // again.
    if (poll(fds, 2, timeout_ms) < 0) return true;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(n));
        } else {
            // A hang-up also sets revents; the read then gives 0, and the stream is closed for
            // good.
            close(fds[i].fd);
            *owners[i] = -1;
        }
    }
    return mOutFd >= 0 || mErrFd >= 0;
}

bool ToolProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto shown = [&](const std::string& out, const std::string&) {
        return out.find(text) != std::string::npos;
    };
    return WaitUntil(shown, timeout);
}

bool ToolProcess::WaitForError(const std::string& text, std::chrono::milliseconds timeout) {
    const auto shown = [&](const std::string&, const std::string& err) {
        return err.find(text) != std::string::npos;
    };
    return WaitUntil(shown, timeout);
}

bool ToolProcess::WaitUntil(
    const std::function<bool(const std::string& out, const std::string& err)>& done,
    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(mOut, mErr)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Asked once more, since the last read may have brought what was awaited.
        if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return done(mOut, mErr);
    }
    return true;
}

void ToolProcess::CloseOutput() {
    mOutputHeld = false;
    if (mOutFd >= 0) close(mOutFd);
    mOutFd = -1;
}

void ToolProcess::Signal(int signal_number) {
    // The check matters: kill with -1 would signal every process this one may signal.
    if (mPid > 0) kill(mPid, signal_number);
}

// Reads before waiting for the exit, since a tool blocked on a full pipe would never get there.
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
    // What a held standard output still holds, now that nothing writes to it.
    mOutputHeld = false;
    while (Pump(static_cast<int>(kToolPatience.count() * 1000))) {
    }
    // A tool killed by SIGKILL, 9, gives exit_code 137 and signal 9.
    if (WIFSIGNALED(status)) return {128 + WTERMSIG(status), mOut, mErr, WTERMSIG(status)};
    return {WEXITSTATUS(status), mOut, mErr, 0};
}

ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& input) {
    ToolProcess tool(args, env, input);
    return tool.Finish();
}

// A final newline adds no empty line, but an empty line within is kept: "a\n\nb\n" gives "a", ""
// and "b".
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

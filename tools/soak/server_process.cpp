/*
 * Runs a program as a child process, sends its output to a log file, and measures and stops it
 * from the parent. The process id ties the methods together: the constructor sets it, the
 * measurements use it to find the child's entries under /proc, and stop() clears it after the
 * wait.
 */
#include "server_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace soak {

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& logFile) {
    // The parent returns with the child's id. A failed fork leaves -1, which running() and stop()
    // treat as no child.
    pid_ = fork();
    if (pid_ != 0) return;
    const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv() failed. _exit() skips the exit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
}

ServerProcess::~ServerProcess() {
    stop();
}

bool ServerProcess::running() const {
    // An exited child that nobody has waited for still accepts signal 0, so waitpid() must also
    // report that it has not ended.
    return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

int ServerProcess::stop() {
    // A second call, such as the destructor's after an explicit stop, just returns the saved
    // status.
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return status_;
}

double ServerProcess::residentMb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The kernel gives this in kB: 204800 becomes 200.0.
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double ServerProcess::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which sits in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Counting starts at 3 because the id and the name are already cut off. Fields 14 and 15 are
    // in clock ticks: 250 + 50 at 100 a second make 3.0 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace soak

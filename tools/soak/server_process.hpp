#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// The server under test, a child process with its output in a log file. Stopped with SIGTERM
// when the object goes.
class ServerProcess {
  public:
    ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& logFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const;
    // Stops it and returns its exit status (-1 if it could not be told).
    int stop();

    // Resident memory in MB, and CPU seconds (user and system) used so far.
    double residentMb() const;
    double cpuSeconds() const;

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace soak

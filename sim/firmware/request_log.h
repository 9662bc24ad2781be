// The record of every request the command interface received: one line of 128 lower-case hex
// digits per report, appended as it arrives.
#pragma once

#include <string>

#include "report.h"

namespace tarnix_sim {

class RequestLog {
  public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Creates (or empties) the file; false with `why` set when it cannot be written.
    bool Open(const std::string& path, std::string& why);
    void Append(const Report& request);

  private:
    int fd_ = -1;
};

}  // namespace tarnix_sim

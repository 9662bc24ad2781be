// The control channel on a UNIX stream socket: any number of clients, each sending lines and
// receiving one answer line per line, in order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tarnix_sim {

class ControlServer {
  public:
    using Handler = std::function<std::string(std::string_view line)>;

    ControlServer(std::string path, Handler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Binds the socket (replacing one that nobody answers on) and starts serving.
    bool Start(std::string& why);
    // Stops serving, disconnects the clients and removes the socket.
    void Stop();

  private:
    void Serve();

    std::string path_;
    Handler handler_;
    int listen_fd_ = -1;
    int stop_fd_ = -1;
    std::thread thread_;
};

}  // namespace tarnix_sim

// The driver side: connections on the device object, the link's framing, and the
// dispatch of requests to the module. One thread, one poll loop, no locks.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devlink/device_link.h"
#include "emulator/device.h"
#include "emulator/faults.h"

namespace qarn::emu {

class Server {
  public:
    Server(Device &device, Faults &faults) : device_(device), faults_(faults) {}
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    // Serves until the signal descriptor becomes readable; false when polling failed.
    bool Run(int listenFd, int signalFd, std::string *why);

    // The loop's steps one by one, for a caller that brings the bytes itself (the fuzz
    // target of the requests): a connection already accepted and checked, bytes as if
    // they had arrived on it (false once it is closed), and the work due by `nowNs`.
    std::uint32_t Adopt(int fd);
    bool Take(std::uint32_t conn, std::span<const std::uint8_t> bytes);
    void Pump(std::int64_t nowNs);

  private:
    enum class Kind { Control, Read, Write };

    struct Connection {
        int fd = -1;
        std::uint32_t id = 0;
        bool open = true;
        std::vector<std::uint8_t> inbox;
        std::uint64_t readsCompleted = 0;
        std::vector<std::uint32_t> stalled;  // requests a stall fault holds
    };

    struct LateCompletion {
        std::int64_t dueNs;
        std::uint32_t conn;
        std::uint32_t id;
        Kind kind;
        std::uint32_t status;
        std::uint32_t bytes;
        std::vector<std::uint8_t> data;
    };

    // server.cpp: sockets and the loop.
    void Accept(int listenFd);
    void Receive(Connection &c);
    void Handle(Connection &c);
    void Close(Connection &c);
    std::optional<std::int64_t> WakeNs(std::int64_t nowNs) const;
    bool Send(Connection &c, std::uint32_t id, std::uint32_t status, std::uint32_t bytes,
              std::span<const std::uint8_t> data);

    // requests.cpp: what each message asks for.
    void Dispatch(Connection &c, const qarn::devlink::Header &h, std::span<const std::uint8_t> payload);
    void OnControl(Connection &c, const qarn::devlink::Header &h, std::span<const std::uint8_t> payload);
    void OnRead(Connection &c, const qarn::devlink::Header &h);
    void OnWrite(Connection &c, const qarn::devlink::Header &h, std::span<const std::uint8_t> payload);
    void OnCancel(Connection &c);
    void PipeReset(std::int64_t nowNs);
    // Sends now, or later under a late fault.
    void Finish(Connection &c, std::uint32_t id, Kind kind, std::uint32_t status,
                std::uint32_t bytes, std::span<const std::uint8_t> data, std::uint32_t lateMs,
                std::int64_t nowNs);
    void Complete(Connection &c, std::uint32_t id, Kind kind, std::uint32_t status,
                  std::uint32_t bytes, std::span<const std::uint8_t> data);
    std::size_t DropPending(Connection &c);

    Device &device_;
    Faults &faults_;
    std::map<std::uint32_t, Connection> connections_;
    std::vector<LateCompletion> late_;
    std::vector<std::uint8_t> scratch_;  // the samples of one read, reused
    std::array<std::uint8_t, 64 * 1024> receiveBuffer_{};
    std::uint32_t nextConnection_ = 1;
};

}  // namespace qarn::emu

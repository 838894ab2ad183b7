#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

#include "thread_scope.hpp"

namespace net::enet {

// Datagrams read from one ENet host's socket with recvmmsg, many to a call, and handed to ENet
// one at a time as its socket receive asks for them (one recvmsg each otherwise). What ENet
// does not ask for in one service stays here for the next, as it would have stayed in the
// socket's buffer. ENet reaches the queue through its socket receive (see receive_queue.cpp)
// while a Scope is open on the calling thread.
class ReceiveQueue : public OpenOnThread<ReceiveQueue> {
  public:
    static constexpr std::size_t kMessagesPerCall = 64;

    explicit ReceiveQueue(ENetSocket socket);
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    ENetSocket socket() const { return socket_; }

    // ENet's socket receive: the next datagram's length (its bytes in `into`, its sender in
    // `from`), 0 when none waits, -1 for an error or a datagram cut short.
    int receive(ENetAddress* from, ENetBuffer& into);

    std::uint64_t calls() const { return calls_; }  // recvmmsg calls that brought datagrams
    // Whether ENet has had every datagram and the socket was found empty after them: another
    // service would receive nothing that is here now.
    bool drained() const { return next_ == count_ && emptied_; }

  private:
    // Reads what waits, up to kMessagesPerCall; 0 for none, -1 for an error.
    int refill();

    // ENet's largest datagram.
    static constexpr std::size_t kDatagramBytes = ENET_PROTOCOL_MAXIMUM_MTU;

    ENetSocket socket_;
    std::vector<std::array<std::uint8_t, kDatagramBytes>> slots_;
    std::vector<sockaddr_in> senders_;
    std::vector<iovec> pieces_;
    std::vector<mmsghdr> messages_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    std::uint64_t calls_ = 0;
    bool emptied_ = false;
};

}  // namespace net::enet

#include "receive_queue.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace net::enet {

namespace {

using SocketReceive = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);

// ENet's own socket receive, for every receive outside a queue.
SocketReceive enetsOwnReceive() {
    static const auto own =
        reinterpret_cast<SocketReceive>(dlsym(RTLD_NEXT, "enet_socket_receive"));
    return own;
}

}  // namespace

ReceiveQueue::ReceiveQueue(ENetSocket socket)
    : socket_(socket),
      slots_(kMessagesPerCall),
      senders_(kMessagesPerCall),
      pieces_(kMessagesPerCall),
      messages_(kMessagesPerCall) {}

int ReceiveQueue::refill() {
    for (std::size_t i = 0; i < kMessagesPerCall; ++i) {
        pieces_[i] = {slots_[i].data(), kDatagramBytes};
        messages_[i] = mmsghdr{};
        messages_[i].msg_hdr.msg_name = &senders_[i];
        messages_[i].msg_hdr.msg_namelen = sizeof senders_[i];
        messages_[i].msg_hdr.msg_iov = &pieces_[i];
        messages_[i].msg_hdr.msg_iovlen = 1;
    }
    int got = 0;
    do {
        got = recvmmsg(socket_, messages_.data(), kMessagesPerCall, MSG_DONTWAIT, nullptr);
    } while (got < 0 && errno == EINTR);
    emptied_ = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (got < 0) return emptied_ ? 0 : -1;
    next_ = 0;
    count_ = static_cast<std::size_t>(got);
    if (got > 0) ++calls_;
    return got;
}

int ReceiveQueue::receive(ENetAddress* from, ENetBuffer& into) {
    if (next_ == count_) {
        const int got = refill();
        if (got <= 0) return got;
    }
    const mmsghdr& message = messages_[next_];
    const auto& bytes = slots_[next_];
    const sockaddr_in& sender = senders_[next_];
    ++next_;
    // As ENet's own receive: a datagram larger than ENet's buffer is an error.
    if ((message.msg_hdr.msg_flags & MSG_TRUNC) != 0 || message.msg_len > into.dataLength)
        return -1;
    std::memcpy(into.data, bytes.data(), message.msg_len);
    if (from != nullptr) {
        from->host = sender.sin_addr.s_addr;
        from->port = ENET_NET_TO_HOST_16(sender.sin_port);
    }
    return static_cast<int>(message.msg_len);
}

}  // namespace net::enet

// ENet's socket receive, taken over (exported from the program, see CMakeLists.txt) so that a
// queue open on the calling thread for this socket hands out what it read; any other receive
// is ENet's own.
extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   size_t bufferCount) {
    net::enet::ReceiveQueue* queue = net::enet::ReceiveQueue::open();
    if (queue != nullptr && queue->socket() == socket && bufferCount == 1)
        return queue->receive(address, buffers[0]);
    return net::enet::enetsOwnReceive()(socket, address, buffers, bufferCount);
}

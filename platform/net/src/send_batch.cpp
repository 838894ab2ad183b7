#include "send_batch.hpp"

#include <cerrno>
#include <cstring>

#include "ack_merge.hpp"
#include "wire_census.hpp"

namespace net::enet {

namespace {

// The batch open on each thread: ENet's socket send has no context of its own to carry it.
thread_local SendBatch* openBatch = nullptr;

sockaddr_in socketAddressOf(const ENetAddress& address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ENET_HOST_TO_NET_16(address.port);
    to.sin_addr.s_addr = address.host;
    return to;
}

msghdr headerFor(sockaddr_in* to, iovec* pieces, std::size_t count) {
    msghdr header{};
    if (to != nullptr) {
        header.msg_name = to;
        header.msg_namelen = sizeof *to;
    }
    header.msg_iov = pieces;
    header.msg_iovlen = count;
    return header;
}

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// ENet's own send, for datagrams sent outside a batch: one sendmsg, 0 for a full buffer.
int sendNow(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
            std::size_t bufferCount) {
    sockaddr_in to{};
    if (address != nullptr) to = socketAddressOf(*address);
    // ENetBuffer is laid out as an iovec on this platform, which ENet itself relies on.
    auto* pieces = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
    const msghdr header = headerFor(address != nullptr ? &to : nullptr, pieces, bufferCount);
    if (WireCensus* census = WireCensus::open()) census->count({buffers, bufferCount});
    const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    return wouldBlock(errno) ? 0 : -1;
}

}  // namespace

SendBatch::SendBatch() : outer_(openBatch) {
    openBatch = this;
}

SendBatch::~SendBatch() {
    send();
    openBatch = outer_;
}

SendBatch* SendBatch::open() {
    return openBatch;
}

int SendBatch::hold(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                    std::size_t bufferCount) {
    Held held{socket, address != nullptr, {}, bytes_.size(), 0};
    if (address != nullptr) held.to = socketAddressOf(*address);
    for (std::size_t i = 0; i < bufferCount; ++i) {
        const auto* data = static_cast<const std::uint8_t*>(buffers[i].data);
        bytes_.insert(bytes_.end(), data, data + buffers[i].dataLength);
        held.length += buffers[i].dataLength;
    }
    held_.push_back(held);
    return static_cast<int>(held.length);
}

void SendBatch::send() {
    for (std::size_t first = 0; first < held_.size();) first = sendRun(first);
    held_.clear();
    bytes_.clear();
}

// Sends the run of held datagrams from `first` on one socket; returns where the next begins.
std::size_t SendBatch::sendRun(std::size_t first) {
    const ENetSocket socket = held_[first].socket;
    std::size_t end = first;
    while (end < held_.size() && end - first < kMessagesPerCall && held_[end].socket == socket)
        ++end;
    const std::size_t count = end - first;
    messages_.assign(count, mmsghdr{});
    pieces_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Held& held = held_[first + i];
        pieces_[i] = {bytes_.data() + held.offset, held.length};
        messages_[i].msg_hdr = headerFor(held.addressed ? &held.to : nullptr, &pieces_[i], 1);
    }
    if (WireCensus* census = WireCensus::open()) {
        for (std::size_t i = 0; i < count; ++i)
            census->count({bytes_.data() + held_[first + i].offset, held_[first + i].length});
    }
    std::size_t done = 0;
    while (done < count) {
        const int sent = sendmmsg(socket, messages_.data() + done,
                                  static_cast<unsigned>(count - done), MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            totals_.datagrams += static_cast<std::uint64_t>(sent);
            ++totals_.calls;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && wouldBlock(errno)) {
            // A full send buffer: what is left is lost, as a datagram ENet could not send is;
            // ENet sends its reliable commands again.
            totals_.refused += count - done;
            done = count;
        } else {
            // The first datagram left was refused (an address the kernel will not send to,
            // say): it alone is lost, the rest still go.
            ++totals_.refused;
            ++done;
        }
    }
    return end;
}

int sendDatagram(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                 std::size_t bufferCount) {
    if (SendBatch* batch = SendBatch::open())
        return batch->hold(socket, address, buffers, bufferCount);
    return sendNow(socket, address, buffers, bufferCount);
}

}  // namespace net::enet

// ENet's socket send, taken over so that an acknowledgement merge open on the calling thread
// can hold or merge the datagram and a batch open on it can hold it; without either it is sent
// at once, as ENet would. ENet calls it through its
// library's symbol table, so this definition (exported from the program, see CMakeLists.txt)
// is the one it reaches.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address,
                                const ENetBuffer* buffers, size_t bufferCount) {
    if (net::enet::AckMerge* merge = net::enet::AckMerge::open())
        return merge->send(socket, address, buffers, bufferCount, &net::enet::sendDatagram);
    return net::enet::sendDatagram(socket, address, buffers, bufferCount);
}

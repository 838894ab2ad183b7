#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

namespace net::enet {

// Holds the datagrams ENet sends on this thread while it is open and sends them with one
// sendmmsg call per socket (in runs of up to kMessagesPerCall) when it closes, instead of one
// sendmsg each: a server's flush sends a datagram to every peer with something queued, and
// the kernel's cost per call dominates the relay. The bytes are ENet's own, copied as they
// are handed over, so the protocol on the wire is unchanged; only the moment of sending moves
// to the end of the batch. ENet reaches it through its socket send (see send_batch.cpp), so a
// batch covers exactly the ENet calls made inside its scope on its thread.
class SendBatch {
  public:
    static constexpr std::size_t kMessagesPerCall = 256;

    SendBatch();
    ~SendBatch();
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;

    // The batch open on this thread, or null.
    static SendBatch* open();

    // Takes a datagram of ENet's; returns its length as ENet's own send would.
    int hold(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
             std::size_t bufferCount);
    // Sends what is held; the batch stays open.
    void send();

    struct Totals {
        std::uint64_t datagrams = 0;  // handed to the kernel
        std::uint64_t calls = 0;      // sendmmsg calls that did
        std::uint64_t refused = 0;    // datagrams the kernel would not take (as a lost one)
    };
    const Totals& totals() const { return totals_; }

  private:
    struct Held {
        ENetSocket socket;
        bool addressed;
        sockaddr_in to;
        std::size_t offset;
        std::size_t length;
    };

    std::size_t sendRun(std::size_t first);

    SendBatch* outer_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Held> held_;
    std::vector<mmsghdr> messages_;
    std::vector<iovec> pieces_;
    Totals totals_;
};

// Sends a datagram as ENet's socket send does past an acknowledgement merge: into the batch
// open on this thread, or at once.
int sendDatagram(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                 std::size_t bufferCount);

}  // namespace net::enet

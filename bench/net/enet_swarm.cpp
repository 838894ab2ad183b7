/*
 * Multiplexes many ENet client peers over a few shared hosts. open() starts a peer on the next
 * host in rotation and wraps it in a Connection, whose address is kept in the peer's data pointer.
 * service() pumps each host, finds the Connection through that pointer and queues the event there,
 * until poll() replays the queue to the client's handler. send() only hands packets to ENet, and
 * flush() pushes them onto the sockets. After each pass the hosts' traffic counters are moved into
 * the swarm's totals. There are no locks, so one thread must make all these calls.
 */
#include "enet_swarm.hpp"

#include <optional>
#include <variant>

#include "net/enet_transport.hpp"
#include "send_batch.hpp"

namespace bench {

namespace {

// An IPv4 header without options takes 20 bytes and a UDP header 8; ENet's own totals include
// neither.
constexpr std::uint64_t kUdpIpHeaderBytes = 28;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

struct Connected {};
struct Disconnected {
    net::LinkLoss loss;
};
struct Packet {
    net::Channel channel;
    std::vector<std::uint8_t> bytes;
};
using Event = std::variant<Connected, Disconnected, Packet>;

}  // namespace

class EnetSwarm::Connection final : public net::ClientTransport {
  public:
    explicit Connection(ENetPeer* peer) : peer_(peer) { peer_->data = this; }
    ~Connection() override {
        // peer_ is null once the link was lost or closed, and the peer may by then belong to the
        // host's next connection, so it is left alone.
        if (peer_ != nullptr) {
            peer_->data = nullptr;
            enet_peer_disconnect_now(peer_, 1);
        }
    }

    void push(Event event) { events_.push_back(std::move(event)); }
    // Cuts the tie to the peer without touching it. Events already queued stay, so poll() still
    // delivers them.
    void lost() {
        peer_ = nullptr;
        up_ = false;
    }

    void poll(net::ClientTransportHandler& handler) override {
        while (!events_.empty()) {
            Event event = std::move(events_.front());
            events_.pop_front();
            if (std::holds_alternative<Connected>(event)) {
                // Set on delivery, not on arrival, so send() refuses until the handler is being
                // told. If the link has died meanwhile, the null peer_ still makes send() refuse.
                up_ = true;
                handler.onConnected();
            } else if (const auto* down = std::get_if<Disconnected>(&event)) {
                handler.onDisconnected(down->loss);
            } else {
                const auto& packet = std::get<Packet>(event);
                ++stats_.packetsReceived;
                stats_.payloadBytesReceived += packet.bytes.size();
                handler.onPacket(packet.channel, packet.bytes);
            }
        }
    }

    bool send(net::Channel channel, std::span<const std::uint8_t> bytes) override {
        if (peer_ == nullptr || !up_) return false;
        const enet_uint32 flags = channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (packet == nullptr) return false;
        if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) < 0) {
            // ENet takes ownership only when the send succeeds; a refused packet is still ours to
            // free.
            enet_packet_destroy(packet);
            return false;
        }
        ++stats_.packetsSent;
        stats_.payloadBytesSent += bytes.size();
        return true;
    }

    void flush() override {}  // the swarm flushes every connection at once

    void disconnect() override {
        if (peer_ == nullptr) return;
        // enet_peer_disconnect_now() raises no local event, so the handler gets no
        // onDisconnected() from this call.
        peer_->data = nullptr;
        enet_peer_disconnect_now(peer_, 1);
        lost();
    }

    net::TrafficStats stats() const override { return stats_; }

  private:
    ENetPeer* peer_;
    bool up_ = false;
    std::deque<Event> events_;
    net::TrafficStats stats_;
};

EnetSwarm::EnetSwarm(std::size_t maxConnections, std::string host, std::uint16_t port,
                     std::uint32_t ackWaitMs)
    : acks_(std::chrono::milliseconds(ackWaitMs)), merging_(ackWaitMs > 0) {
    if (enet_initialize() != 0) return;
    if (enet_address_set_host_ip(&server_, host.c_str()) != 0) return;
    server_.port = port;
    // Rounds up: 100 connections need (100 + 31) / 32 = 4 sockets. An early return below leaves
    // ok_ false, and open() then refuses.
    const std::size_t sockets =
        (maxConnections + kConnectionsPerSocket - 1) / kConnectionsPerSocket;
    for (std::size_t i = 0; i < sockets; ++i) {
        ENetHost* h = enet_host_create(nullptr, kConnectionsPerSocket, 2, 0, 0);
        if (h == nullptr) return;
        hosts_.push_back(h);
        h->maximumPacketSize = 16 * 1024;
        h->maximumWaitingData = 1024 * 1024;
        enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
        enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    }
    ok_ = true;
}

EnetSwarm::~EnetSwarm() {
    for (ENetHost* h : hosts_) {
        for (std::size_t i = 0; i < h->peerCount; ++i) {
            // Detaches connections that are still attached, so that their destructors do not reach
            // into peers freed with the host.
            if (auto* connection = static_cast<Connection*>(h->peers[i].data)) connection->lost();
        }
        enet_host_destroy(h);
    }
    enet_deinitialize();
}

net::Result<std::unique_ptr<net::ClientTransport>> EnetSwarm::open(std::string_view) {
    if (!ok_) return net::Status::TransportFailed;
    // opened_ only grows, so a closed connection does not give its place back. The limit is the
    // rounded one: 4 sockets admit 128.
    if (opened_ >= hosts_.size() * kConnectionsPerSocket) return net::Status::LimitExceeded;
    ENetPeer* peer = enet_host_connect(hosts_[opened_++ % hosts_.size()], &server_, 2, 0);
    if (peer == nullptr) return net::Status::LimitExceeded;
    enet_peer_ping_interval(peer, net::EnetLimits{}.pingIntervalMs);  // as the game's clients
    return std::unique_ptr<net::ClientTransport>(std::make_unique<Connection>(peer));
}

void EnetSwarm::service() {
    ENetEvent event;
    const std::optional<net::enet::AckMerge::Scope> merging =
        merging_ ? std::optional<net::enet::AckMerge::Scope>(std::in_place, acks_) : std::nullopt;
    auto route = [this](const ENetEvent& e) {
        auto* connection = static_cast<Connection*>(e.peer->data);
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (connection) connection->push(Connected{});
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // A connection attempt that fails also ends in this event, so a handler may see
                // onDisconnected() without onConnected().
                acks_.releaseAll(&net::enet::sendDatagram);
                if (connection) {
                    connection->push(Disconnected{net::LinkLoss::ClosedByPeer});
                    connection->lost();
                }
                e.peer->data = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (connection) {
                    const auto channel =
                        e.channelID == 0 ? net::Channel::Reliable : net::Channel::Unreliable;
                    connection->push(Packet{
                        channel, std::vector<std::uint8_t>(e.packet->data,
                                                           e.packet->data + e.packet->dataLength)});
                }
                // Freed even when no connection is attached; the bytes were copied above because
                // the packet ends here.
                enet_packet_destroy(e.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    };
    for (ENetHost* h : hosts_) {
        // The cap on rounds keeps one busy host from starving the others. A timeout of 0 never
        // blocks, and the inner loop drains events ENet has already queued.
        for (int round = 0; round < 16; ++round) {
            if (enet_host_service(h, &event, 0) <= 0) break;
            route(event);
            while (enet_host_check_events(h, &event) > 0) route(event);
        }
        harvest(h);
    }
}

void EnetSwarm::flush() {
    {
        const std::optional<net::enet::AckMerge::Scope> merging =
            merging_ ? std::optional<net::enet::AckMerge::Scope>(std::in_place, acks_)
                     : std::nullopt;
        for (ENetHost* h : hosts_) enet_host_flush(h);
    }
    acks_.releaseDue(net::enet::AckMerge::Clock::now(), &net::enet::sendDatagram);
    for (ENetHost* h : hosts_) harvest(h);
}

// Moves the counters instead of reading them, because ENet's are 32 bits wide and would wrap.
// 1,000 bytes in 10 datagrams add 1,000 + 28 * 10 = 1,280.
void EnetSwarm::harvest(ENetHost* host) {
    wireReceived_ += host->totalReceivedData + kUdpIpHeaderBytes * host->totalReceivedPackets;
    wireSent_ += host->totalSentData + kUdpIpHeaderBytes * host->totalSentPackets;
    datagramsReceived_ += host->totalReceivedPackets;
    host->totalReceivedData = 0;
    host->totalReceivedPackets = 0;
    host->totalSentData = 0;
    host->totalSentPackets = 0;
}

}  // namespace bench

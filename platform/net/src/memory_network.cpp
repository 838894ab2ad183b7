/*
 * Simulates a network inside one process, with delay, jitter, loss, duplication, reordering and
 * cable cuts. Both ends of a connection share a Link with one lane per direction: a send stamps
 * each packet with an arrival time, and the receiver's poll hands over what is due by the clock.
 * connect() queues an Open signal and leaves the link under the server's address, where the
 * server's next poll picks it up and answers with an Open once the client's has arrived. Closing
 * travels the same way, as a reliable signal behind earlier data. The network and its transports
 * share one State without a lock, so calls on them must not overlap between threads.
 */
#include "net/memory_network.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace net {

namespace {

enum class Signal : std::uint8_t { Data, Open, Close };

// Open and Close travel only in the reliable lane; unreliable items are plain data. `sequence` is
// consulted only for unreliable delivery.
struct InFlight {
    TimePoint arrival;
    std::uint64_t sequence = 0;
    Signal signal = Signal::Data;
    std::vector<std::uint8_t> bytes;
};

// One direction of a link.
struct Lane {
    std::deque<InFlight> reliable;     // in order, arrival times never decrease
    std::vector<InFlight> unreliable;  // any order
    // Both channels draw from this counter. It starts at 1 so that the first packet is newer than
    // the initial 0 of lastUnreliableDelivered.
    std::uint64_t nextSequence = 1;
    std::uint64_t lastUnreliableDelivered = 0;
    TimePoint lastReliableArrival{};
};

// Owned jointly by both ends, so a Close sent just before the server drops its reference can still
// be read by the client.
struct Link {
    PeerId peer = 0;
    std::string from;  // the address the server sees
    Lane toServer;
    Lane toClient;
    // Each side stamps its own time and reads the other's: the server judges the client by
    // clientLastPoll, the client judges the server by serverLastPoll.
    TimePoint clientLastPoll{};
    TimePoint serverLastPoll{};
    bool serverSeesLink = false;  // the server has reported the connection and not its end
    // Set when the server's Open arrives. An end before that is reported to the client as
    // ConnectFailed.
    bool clientUp = false;
    bool clientEnded = false;  // the client side reported or caused the end
    bool serverEnded = false;
};

}  // namespace

// Held by shared_ptr in the network and in each transport, so a transport may outlive the
// MemoryNetwork. The clock is only referenced and must outlive them all.
struct MemoryNetwork::State {
    const Clock& clock;
    MemoryNetworkOptions options;
    LinkConditions conditions;
    std::mt19937_64 random;
    PeerId nextPeer = 1;
    // Links waiting for a server by address; a server takes them in poll.
    std::map<std::string, std::vector<std::shared_ptr<Link>>, std::less<>> servers;
    // Client addresses whose links carry nothing for now, as if a cable were pulled.
    std::set<std::string, std::less<>> cut;

    State(const Clock& c, MemoryNetworkOptions o) : clock(c), options(o), random(o.seed) {}

    bool chance(double p) {
        // With a probability of zero nothing is drawn, so a condition that is switched off does
        // not shift the random sequence of the others.
        return p > 0.0 && std::uniform_real_distribution<double>(0, 1)(random) < p;
    }
    Duration jitter() {
        if (conditions.jitter.count() <= 0) return Duration{0};
        return Duration{
            std::uniform_int_distribution<Duration::rep>(0, conditions.jitter.count())(random)};
    }

    void sendReliable(Lane& lane, Signal signal, std::span<const std::uint8_t> bytes) {
        TimePoint arrival = clock.now() + conditions.delay + jitter();
        // On the reliable channel loss only costs time. With a delay of 50 ms and a resend delay
        // of 200 ms, two losses give 450 ms before jitter. The cap of 20 lets a packet arrive even
        // when the loss is 1.
        for (int attempt = 0; attempt < 20 && chance(conditions.loss); ++attempt) {
            arrival += conditions.resendDelay;
        }
        // Keeps the lane in order: a packet due at 120 ms behind one due at 150 ms waits until
        // 150. drain() looks only at the front of the queue and depends on this.
        arrival = std::max(arrival, lane.lastReliableArrival);
        lane.lastReliableArrival = arrival;
        lane.reliable.push_back({arrival, lane.nextSequence++, signal,
                                 std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }

    void sendUnreliable(Lane& lane, std::span<const std::uint8_t> bytes) {
        // Both copies of a duplicated packet carry this one number, so drain() delivers whichever
        // arrives first and drops the other.
        const std::uint64_t sequence = lane.nextSequence++;
        if (chance(conditions.loss)) return;
        const int copies = chance(conditions.duplication) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            TimePoint arrival = clock.now() + conditions.delay + jitter();
            if (chance(conditions.reordering)) {
                // Late enough for a packet sent at the same moment to overtake it whatever jitter
                // each draws: with a delay of 50 ms and jitter up to 10 ms, ordinary packets take
                // 50 to 60 ms and this one 111 to 121.
                arrival += conditions.delay + conditions.jitter + std::chrono::milliseconds(1);
            }
            lane.unreliable.push_back({arrival, sequence, Signal::Data,
                                       std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        }
    }

    bool send(Lane& lane, Channel channel, std::span<const std::uint8_t> bytes) {
        // The size limit holds for both channels. True means accepted, not delivered: an
        // unreliable packet that is lost still returns true.
        if (bytes.size() > options.maxPacketBytes) return false;
        if (channel == Channel::Reliable) {
            sendReliable(lane, Signal::Data, bytes);
        } else {
            sendUnreliable(lane, bytes);
        }
        return true;
    }

    bool isCut(const Link& link) const { return cut.contains(link.from); }

    // Hands over what is due, oldest first. `deliver` returns false to stop (the link ended).
    // Over a cut link unreliable packets are lost and reliable ones wait, as if resent.
    template <class Deliver>
    void drain(Lane& lane, bool linkCut, Deliver&& deliver) {
        const TimePoint now = clock.now();
        if (linkCut) {
            // Only packets that fall due during the cut are lost. One still under way arrives
            // normally if the cut ends before its arrival time.
            std::erase_if(lane.unreliable, [now](const InFlight& f) { return f.arrival <= now; });
            return;
        }
        while (!lane.reliable.empty() && lane.reliable.front().arrival <= now) {
            InFlight item = std::move(lane.reliable.front());
            // Removed before the callback, so an item is not handed out again when `deliver` stops
            // the loop. Later reliable items then stay queued.
            lane.reliable.pop_front();
            if (!deliver(item.signal, Channel::Reliable, item.bytes)) return;
        }
        // Due packets move to a vector of their own because a callback may send, and growing the
        // lane would invalidate iterators into it.
        std::vector<InFlight> due;
        auto notDue = std::stable_partition(lane.unreliable.begin(), lane.unreliable.end(),
                                            [now](const InFlight& f) { return f.arrival <= now; });
        due.assign(std::make_move_iterator(lane.unreliable.begin()),
                   std::make_move_iterator(notDue));
        lane.unreliable.erase(lane.unreliable.begin(), notDue);
        // Stable, as is the partition above: without jitter, packets sent together share an
        // arrival time, and swapping 4 and 5 would make the sequence check drop 4.
        std::stable_sort(due.begin(), due.end(), [](const InFlight& a, const InFlight& b) {
            return a.arrival < b.arrival;
        });
        for (InFlight& item : due) {
            // Sequenced: whatever is older than what was delivered already is dropped.
            if (item.sequence <= lane.lastUnreliableDelivered) continue;
            lane.lastUnreliableDelivered = item.sequence;
            if (!deliver(item.signal, Channel::Unreliable, item.bytes)) return;
        }
    }

    // Measures polling, not traffic: an idle peer that keeps polling stays connected. A gap
    // exactly equal to the timeout is still allowed.
    bool silent(TimePoint lastPoll) const { return clock.now() - lastPoll > options.timeout; }
};

namespace {

class MemoryServerTransport final : public ServerTransport {
  public:
    MemoryServerTransport(std::shared_ptr<MemoryNetwork::State> state, std::string address)
        : state_(std::move(state)), address_(std::move(address)) {}

    // Ends the adopted links with a Close and frees the address for another listen(). Links still
    // waiting for adoption get no Close; their clients see ConnectFailed once the timeout has
    // passed.
    ~MemoryServerTransport() override {
        for (auto& [peer, link] : links_) {
            if (!link->serverEnded) state_->sendReliable(link->toClient, Signal::Close, {});
            link->serverEnded = true;
        }
        state_->servers.erase(address_);
    }

    void poll(ServerTransportHandler& handler) override {
        adoptNewLinks();
        const TimePoint now = state_->clock.now();
        for (auto it = links_.begin(); it != links_.end();) {
            Link& link = *it->second;
            // A cut link gets no new stamp on either side, so a cut longer than the timeout ends
            // the connection at both ends.
            if (!state_->isCut(link)) link.serverLastPoll = now;
            // While this is set, disconnect() only marks a link as ended. Erasing it there would
            // destroy the map node under `it`, which is still needed to step on. A handler may
            // also end a different peer, whose link goes when a walk reaches it.
            polling_ = true;
            const bool keep = pollLink(link, handler) && !link.serverEnded;
            polling_ = false;
            it = keep ? std::next(it) : links_.erase(it);
        }
    }

    bool send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        auto it = links_.find(peer);
        // Until the client's Open has been handled the peer does not count as connected, and sends
        // to it are refused.
        if (it == links_.end() || !it->second->serverSeesLink || it->second->serverEnded)
            return false;
        if (!state_->send(it->second->toClient, channel, bytes)) return false;
        ++stats_.packetsSent;
        stats_.payloadBytesSent += bytes.size();
        // There is no framing here, so wire bytes equal payload bytes.
        stats_.wireBytesSent += bytes.size();
        return true;
    }

    void flush() override {}

    void disconnect(PeerId peer) override {
        auto it = links_.find(peer);
        if (it == links_.end() || it->second->serverEnded) return;
        // Queued behind earlier reliable packets, so the client receives those before it learns of
        // the end.
        state_->sendReliable(it->second->toClient, Signal::Close, {});
        it->second->serverEnded = true;
        // A handler may disconnect a peer while poll() walks the links; poll() erases it then.
        if (!polling_) links_.erase(it);
    }

    TrafficStats stats() const override { return stats_; }

  private:
    void adoptNewLinks() {
        auto waiting = state_->servers.find(address_);
        if (waiting == state_->servers.end()) return;
        for (auto& link : waiting->second) links_.emplace(link->peer, std::move(link));
        // Empties the list but keeps the map entry, which is what connect() looks up to find a
        // listening server.
        waiting->second.clear();
    }

    // False when the link is over for the server.
    bool pollLink(Link& link, ServerTransportHandler& handler) {
        if (link.serverEnded) return false;
        bool open = true;
        state_->drain(link.toServer, state_->isCut(link),
                      [&](Signal signal, Channel channel, const std::vector<std::uint8_t>& bytes) {
                          // A callback earlier in this drain may have called disconnect(); without
                          // this check the handler would go on receiving packets from that peer.
                          if (link.serverEnded) return false;
                          switch (signal) {
                              case Signal::Open:
                                  // Set before onConnected so that the handler can send from
                                  // inside it. The Open reply is queued first too, so reliable
                                  // packets sent there reach the client after its own onConnected.
                                  link.serverSeesLink = true;
                                  state_->sendReliable(link.toClient, Signal::Open, {});
                                  handler.onConnected(link.peer, link.from);
                                  return true;
                              case Signal::Close:
                                  if (link.serverSeesLink)
                                      handler.onDisconnected(link.peer, LinkLoss::ClosedByPeer);
                                  link.serverEnded = true;
                                  open = false;
                                  return false;
                              case Signal::Data:
                                  // A client may send right after connect(), and an unreliable
                                  // packet can overtake the Open. It is dropped uncounted, and the
                                  // drain goes on.
                                  if (!link.serverSeesLink) return true;
                                  ++stats_.packetsReceived;
                                  stats_.payloadBytesReceived += bytes.size();
                                  stats_.wireBytesReceived += bytes.size();
                                  handler.onPacket(link.peer, channel, bytes);
                                  return true;
                          }
                          return true;
                      });
        // Tested after the drain, so a Close that is already due is reported as ClosedByPeer
        // rather than Timeout. A link whose Open never arrived ends without a callback.
        if (open && state_->silent(link.clientLastPoll)) {
            if (link.serverSeesLink) handler.onDisconnected(link.peer, LinkLoss::Timeout);
            link.serverEnded = true;
            open = false;
        }
        return open;
    }

    std::shared_ptr<MemoryNetwork::State> state_;
    std::string address_;
    std::map<PeerId, std::shared_ptr<Link>> links_;
    TrafficStats stats_;
    bool polling_ = false;
};

class MemoryClientTransport final : public ClientTransport {
  public:
    MemoryClientTransport(std::shared_ptr<MemoryNetwork::State> state, std::shared_ptr<Link> link)
        : state_(std::move(state)), link_(std::move(link)) {}

    // Destroyed without disconnect(), the client just falls silent: the server times it out.
    ~MemoryClientTransport() override = default;

    void poll(ClientTransportHandler& handler) override {
        // connect() returns a transport even when no server listens; the failure surfaces here, on
        // the first poll, and is reported once.
        if (!link_) {
            if (!reportedFailure_) handler.onDisconnected(LinkLoss::ConnectFailed);
            reportedFailure_ = true;
            return;
        }
        if (link_->clientEnded) return;
        if (!state_->isCut(*link_)) link_->clientLastPoll = state_->clock.now();
        state_->drain(link_->toClient, state_->isCut(*link_),
                      [&](Signal signal, Channel channel, const std::vector<std::uint8_t>& bytes) {
                          switch (signal) {
                              case Signal::Open:
                                  link_->clientUp = true;
                                  handler.onConnected();
                                  return true;
                              case Signal::Close:
                                  // Set before the callback, so a send from inside it is refused
                                  // and the silence check below does not report a second end.
                                  link_->clientEnded = true;
                                  handler.onDisconnected(link_->clientUp ? LinkLoss::ClosedByPeer
                                                                         : LinkLoss::ConnectFailed);
                                  return false;
                              case Signal::Data:
                                  ++stats_.packetsReceived;
                                  stats_.payloadBytesReceived += bytes.size();
                                  stats_.wireBytesReceived += bytes.size();
                                  handler.onPacket(channel, bytes);
                                  return true;
                          }
                          return true;
                      });
        // serverLastPoll starts at the time of connect(), so a server that never polls gives
        // ConnectFailed once the timeout has passed.
        if (!link_->clientEnded && state_->silent(link_->serverLastPoll)) {
            link_->clientEnded = true;
            handler.onDisconnected(link_->clientUp ? LinkLoss::Timeout : LinkLoss::ConnectFailed);
        }
    }

    bool send(Channel channel, std::span<const std::uint8_t> bytes) override {
        // Sending is allowed before the connection is up. Reliable packets queue behind the Open
        // and reach the server's handler after onConnected.
        if (!link_ || link_->clientEnded) return false;
        if (!state_->send(link_->toServer, channel, bytes)) return false;
        ++stats_.packetsSent;
        stats_.payloadBytesSent += bytes.size();
        stats_.wireBytesSent += bytes.size();
        return true;
    }

    void flush() override {}

    void disconnect() override {
        if (!link_ || link_->clientEnded) return;
        state_->sendReliable(link_->toServer, Signal::Close, {});
        // Later polls return at once, so anything the server still sends goes unread. The client
        // also stops stamping clientLastPoll, but the server normally sees the Close before the
        // timeout.
        link_->clientEnded = true;
    }

    TrafficStats stats() const override { return stats_; }

  private:
    std::shared_ptr<MemoryNetwork::State> state_;
    std::shared_ptr<Link> link_;  // null when there was no server to connect to
    bool reportedFailure_ = false;
    TrafficStats stats_;
};

// Refers to the network itself rather than sharing its State, so unlike the transports it must not
// outlive the MemoryNetwork.
class MemoryConnector final : public Connector {
  public:
    MemoryConnector(MemoryNetwork& network, std::string defaultAddress, std::string from)
        : network_(network), defaultAddress_(std::move(defaultAddress)), from_(std::move(from)) {}

    Result<std::unique_ptr<ClientTransport>> open(std::string_view address) override {
        return network_.connect(address.empty() ? std::string_view(defaultAddress_) : address,
                                from_);
    }

  private:
    MemoryNetwork& network_;
    std::string defaultAddress_;
    std::string from_;
};

}  // namespace

MemoryNetwork::MemoryNetwork(const Clock& clock, MemoryNetworkOptions options)
    : state_(std::make_shared<State>(clock, options)) {}

MemoryNetwork::~MemoryNetwork() = default;

void MemoryNetwork::setConditions(const LinkConditions& conditions) {
    // Applies to packets sent from now on; those in flight keep the arrival time they were given.
    state_->conditions = conditions;
}

std::unique_ptr<ServerTransport> MemoryNetwork::listen(const std::string& address) {
    if (state_->servers.contains(address)) return nullptr;
    // Creates the empty waiting list, which both marks the address as taken and lets connect()
    // find it. The transport's destructor removes it.
    state_->servers[address];
    return std::make_unique<MemoryServerTransport>(state_, address);
}

std::unique_ptr<ClientTransport> MemoryNetwork::connect(std::string_view address) {
    return connect(address, {});
}

std::unique_ptr<ClientTransport> MemoryNetwork::connect(std::string_view address,
                                                        std::string from) {
    auto server = state_->servers.find(address);
    if (server == state_->servers.end())
        return std::make_unique<MemoryClientTransport>(state_, nullptr);
    auto link = std::make_shared<Link>();
    link->peer = state_->nextPeer++;
    // Without a given address the first link is "memory-1", the second "memory-2" if that one is
    // unnamed too. This is also the name cut() matches.
    link->from = from.empty() ? "memory-" + std::to_string(link->peer) : std::move(from);
    // Left at their default, these stamps could make a new link look silent before either side had
    // polled.
    link->clientLastPoll = state_->clock.now();
    link->serverLastPoll = state_->clock.now();
    // Goes into the still empty lane, ahead of anything the client can send. It is subject to the
    // current delay and loss like other reliable packets.
    state_->sendReliable(link->toServer, Signal::Open, {});
    server->second.push_back(link);
    return std::make_unique<MemoryClientTransport>(state_, std::move(link));
}

std::unique_ptr<Connector> MemoryNetwork::connector(std::string defaultAddress, std::string from) {
    return std::make_unique<MemoryConnector>(*this, std::move(defaultAddress), std::move(from));
}

void MemoryNetwork::cut(const std::string& from, bool cut) {
    if (cut) {
        // Affects both directions of each link with this address, including links made later.
        // Sends are still accepted meanwhile.
        state_->cut.insert(from);
    } else {
        // Reliable packets held up by the cut come out in order on the next poll, provided the
        // link has not timed out.
        state_->cut.erase(from);
    }
}

}  // namespace net

// Relay throughput and latency of the room server over loopback UDP: rooms of four clients,
// each streaming its fighter's transform and record at 10 Hz and sending a burst of RPCs once
// a second; the master of each room also streams the minion registry. The server runs on a
// thread of its own (on one CPU with --server-cpu), over as many ENet hosts sharing its port
// as its clients need; the clients share a few ENet hosts on client threads (see EnetSwarm)
// and align their ticks to their room's phase as every client does.
//
// Prints messages per second, bytes received per client per second (payload, and with ENet's
// and UDP/IP headers), latency from the sender's write to the receiver's handler (p50, p99),
// the server thread's CPU time and anything lost. The default run is short; --rooms 1000
// --seconds 30 is the full-size one, --unphased the relay without the rooms' phase and
// --plain the relay without coalescing, for comparison.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "enet_swarm.hpp"
#include "net/client.hpp"
#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "wire_census.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using net::ViewId;
using Census = net::enet::WireCensus;

// Every member registers this view, but onStream() ignores its records: they load the relay
// without entering the record counts or latencies.
constexpr ViewId kRegistryView = 1;
// Also fixes who creates a room (isCreator()) and how many receptions each message should have:
// this number minus one.
constexpr int kMembersPerRoom = 4;

// parse() fills this once, before any thread starts. The client threads keep a reference to it, so
// it must outlive them and stay unchanged while they run.
struct BenchOptions {
    int rooms = 100;
    double seconds = 10.0;
    double warmup = 2.0;
    bool plain = false;
    int burst = 5;
    double rate = 10.0;
    int tickMs = 2;
    int clientThreads = 1;
    int serverCpu = -1;
    bool phased = true;
    double holdMs = 3.0;
    bool rpcsOnTick = true;
    bool clientRpcsOnTick = false;
    int ackWaitMs = static_cast<int>(net::EnetLimits{}.ackWaitMs);
    int hosts = 0;  // ENet hosts the server shares its port among; 0: as few as hold the clients //
                    // the one core the server thread runs on; -1: wherever
};

// Keeps the calling thread on `cpu`, or off it when `exclude`; -1 leaves it free.
void pinThisThread(int cpu, bool exclude) {
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (exclude) {
        // Starts from the mask the thread already has, so a restriction set from outside still
        // holds. If `cpu` was the only one allowed, the mask becomes empty, the call below fails
        // and the thread stays where it was.
        sched_getaffinity(0, sizeof(set), &set);
        CPU_CLR(cpu, &set);
    } else {
        CPU_SET(cpu, &set);
    }
    // A failure is only reported; the run goes on without the pinning.
    if (pthread_setaffinity_np(pthread_self(), sizeof(set), &set) != 0)
        std::fprintf(stderr, "relay bench: cannot pin a thread to CPU %d\n", cpu);
}

// With CLOCK_THREAD_CPUTIME_ID this measures the calling thread, so the server's figure has to be
// read on the server's own thread; the process clock can be read from anywhere.
double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Census::Figures minus(const Census::Figures& later, const Census::Figures& earlier) {
    // Begins as a copy of the later figures, so a counter without a subtraction below would keep
    // its whole total instead of the difference. Both arguments must come from the same census.
    Census::Figures d = later;
    for (std::size_t i = 0; i < Census::kKinds; ++i) d.datagrams[i] -= earlier.datagrams[i];
    d.commands -= earlier.commands;
    d.acknowledgements -= earlier.acknowledgements;
    d.acknowledgementsRiding -= earlier.acknowledgementsRiding;
    d.reliableMessages -= earlier.reliableMessages;
    d.unreliableMessages -= earlier.unreliableMessages;
    d.malformed -= earlier.malformed;
    return d;
}

// One line of datagrams per client per second, by kind, and the acknowledgements among them.
void printCensus(const char* direction, const Census::Figures& f, double clientSeconds) {
    // `clientSeconds` is clients times seconds: 400 clients over 10 s make 4,000, so 40,000
    // datagrams print as 10.00.
    std::printf("  datagrams %s per client per second: %.2f =", direction,
                static_cast<double>(f.total()) / clientSeconds);
    for (std::size_t i = 0; i < Census::kKinds; ++i) {
        std::printf(
            " %s %.2f%s", std::string(Census::kindName(static_cast<Census::Kind>(i))).c_str(),
            static_cast<double>(f.datagrams[i]) / clientSeconds, i + 1 < Census::kKinds ? "," : "");
    }
    std::printf("; acks %.2f (%.2f riding), reliable msgs %.2f%s\n",
                static_cast<double>(f.acknowledgements) / clientSeconds,
                static_cast<double>(f.acknowledgementsRiding) / clientSeconds,
                static_cast<double>(f.reliableMessages) / clientSeconds,
                f.malformed > 0 ? ", some unreadable" : "");
}

// The measured span, in microseconds since the benchmark began; set by the main thread,
// read by the client threads.
struct Window {
    // One epoch for all threads, so a stamp written by a client on one thread can be subtracted
    // from the time on another.
    Clock::time_point epoch = Clock::now();
    // Both bounds start at the largest value, so nothing is inside and opened() is false until the
    // main thread sets the start. From then until the end is set, everything sent since the start
    // counts, as the end is not known beforehand.
    std::atomic<std::int32_t> startUs{std::numeric_limits<std::int32_t>::max()};
    std::atomic<std::int32_t> endUs{std::numeric_limits<std::int32_t>::max()};

    std::int32_t nowUs() const {
        return static_cast<std::int32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count());
    }
    // The start belongs to the window and the end does not. The argument is the time of sending,
    // so a message sent just before the end counts even if it arrives after it.
    bool contains(std::int32_t us) const { return us >= startUs && us < endUs; }
    bool opened() const { return nowUs() >= startUs; }
    bool closed() const { return nowUs() >= endUs; }
};

// What is measured, shared by every member: what is sent inside the window, wherever it is
// received.
struct Tally {
    // Each client thread has a tally of its own and fills it without a lock; the main thread
    // merges them after joining. The window is held by reference and must outlive the tally.
    explicit Tally(const Window& w) : window(w) {}
    const Window& window;
    std::vector<std::int32_t> streamLatencyUs;
    std::vector<std::int32_t> rpcLatencyUs;
    std::uint64_t recordsWritten = 0;  // by owners, each to be received by three others
    std::uint64_t recordsReceived = 0;
    std::uint64_t recordsMissed = 0;  // gaps in a sender's sequence
    std::uint64_t rpcsSent = 0;
    std::uint64_t rpcsReceived = 0;
    std::uint64_t rpcsOutOfOrder = 0;

    std::int32_t nowUs() const { return window.nowUs(); }
    bool inWindow(std::int32_t sentUs) const { return window.contains(sentUs); }

    // To be called once the thread that fills `other` has been joined. Samples are appended in no
    // particular order, which percentile() and maxMs() do not mind.
    void add(const Tally& other) {
        streamLatencyUs.insert(streamLatencyUs.end(), other.streamLatencyUs.begin(),
                               other.streamLatencyUs.end());
        rpcLatencyUs.insert(rpcLatencyUs.end(), other.rpcLatencyUs.begin(),
                            other.rpcLatencyUs.end());
        recordsWritten += other.recordsWritten;
        recordsReceived += other.recordsReceived;
        recordsMissed += other.recordsMissed;
        rpcsSent += other.rpcsSent;
        rpcsReceived += other.rpcsReceived;
        rpcsOutOfOrder += other.rpcsOutOfOrder;
    }
};

// One client of the benchmark with its fighter, as the game streams one.
class Member final : public net::ObjectHandler, public net::ClientListener {
  public:
    Member(Tally& tally, net::ClientDependencies deps) : tally_(tally), client(deps) {
        // The handler and the listener are in place before anything connects, so no early callback
        // is missed.
        client.setObjectHandler(this);
        subscription_ = client.addListener(*this);
        client.registerSceneView(kRegistryView);
    }

  private:
    Tally& tally_;

  public:
    net::Client client;  // after tally_: its callbacks reach into it
    ViewId fighter = net::kNoView;

    void spawnFighter() {
        auto spawned = client.spawn({.templateName = "Fighter"});
        // If the spawn fails, fighter stays kNoView.
        if (spawned) fighter = spawned->root();
    }

    void sendBurst(int count) {
        for (int i = 0; i < count; ++i) {
            // Each RPC is stamped just before the call, so the time the client itself holds it is
            // part of the latency. The same stamp decides here and in onRpc() whether it counts,
            // which keeps sent and received comparable.
            const std::int32_t now = tally_.nowUs();
            client.rpc(fighter, "hit", {std::int32_t{rpcSeq_++}, now});
            if (tally_.inWindow(now)) ++tally_.rpcsSent;
        }
    }

    // --- ObjectHandler ---
    void onSpawned(const net::NetworkObject& object) override {
        // Runs for each object reported as spawned, not only for this member's own fighter. The
        // two Ints are the sequence number and the send time that onRpc() takes from args[0] and
        // args[1].
        client.registerRpc(object.root(), "hit", {net::ValueType::Int, net::ValueType::Int});
    }
    void onDestroyed(ViewId) override {}
    void onRpc(const net::RpcCall& call) override {
        // Local calls are left out because main() expects three receptions for each RPC sent, one
        // by each other member of the room.
        if (call.local) return;
        const auto seq = std::get<std::int32_t>(call.args[0]);
        const auto sent = std::get<std::int32_t>(call.args[1]);
        // A view not heard from yet gets 0 from the map, and 0 can mean "none" because sequences
        // start at 1. After 5 only 6 is in order: both 5 and 7 count as out of order.
        std::int32_t& last = lastRpc_[call.view];
        if (last != 0 && seq != last + 1) ++tally_.rpcsOutOfOrder;
        // Updated before the window test, so the first RPC inside the window is compared with its
        // predecessor from the warm-up. The order is therefore checked over the whole run, not
        // only inside the window.
        last = seq;
        if (!tally_.inWindow(sent)) return;
        ++tally_.rpcsReceived;
        tally_.rpcLatencyUs.push_back(tally_.nowUs() - sent);
    }
    void onStream(ViewId view, net::StreamReader& record) override {
        if (view == kRegistryView) return;
        std::int32_t seq = 0;
        std::int32_t sent = 0;
        float health = 0;
        // Reads in the order writeStream() writes: sequence, time, then the first float. A record
        // too short for these is dropped without being counted; the fields after them are not
        // read.
        if (!record.read(seq) || !record.read(sent) || !record.read(health)) return;
        std::int32_t& last = lastRecord_[view];
        if (tally_.inWindow(sent)) {
            // The step from 10 to 13 means that 11 and 12 are missing, so 13 - 10 - 1 = 2 is
            // added. A gap is noticed only when a later record arrives, and counts only if that
            // record was sent inside the window.
            if (last != 0 && seq > last + 1) tally_.recordsMissed += seq - last - 1;
            ++tally_.recordsReceived;
            tally_.streamLatencyUs.push_back(tally_.nowUs() - sent);
        }
        // Kept up outside the window too, so that the first measured record has a baseline and a
        // loss just before it shows as a gap.
        last = seq;
    }
    void writeStream(ViewId view, net::StreamWriter& record) override {
        if (view == kRegistryView) {
            // Carries neither sequence nor time stamp, so its delivery cannot be measured, only
            // its share of the traffic.
            record.write(registry_);
            return;
        }
        const auto t = static_cast<float>(tally_.nowUs()) * 1e-6F;
        // The fighter circles at radius 6, turning with the angle t in seconds, a full round in
        // about 6.3 s, so the transform changes from record to record.
        record.setTransform({glm::vec3(6 * std::cos(t), 0.02F, 6 * std::sin(t)),
                             glm::angleAxis(t, glm::vec3(0, 1, 0))});
        const std::int32_t now = tally_.nowUs();
        // Incremented before use, so the first record is number 1 and 0 stays free to mean "none
        // seen" in lastRecord_.
        record.write(std::int32_t{++recordSeq_});
        record.write(now);
        // The fighter's own record: health, max health, carried, holding, ready, minions,
        // bot, outfit.
        record.write(10.0F);
        record.write(12.0F);
        record.write(false);
        record.write(std::int32_t{0});
        record.write(true);
        record.write(std::int32_t{2});
        record.write(false);
        record.write(std::int32_t{17});
        // Uses the stamp that went into the record, so the writer and its receivers agree on
        // whether the record is inside the window.
        if (tally_.inWindow(now)) ++tally_.recordsWritten;
    }

    // --- ClientListener ---
    void onDisconnected(net::DisconnectCause cause) override {
        // Only reported; the run goes on. A client lost while the rooms are being set up keeps its
        // count short, and the wait in main() then times out.
        std::fprintf(stderr, "relay bench: a client was disconnected: %s\n",
                     std::string(net::disconnectCauseName(cause)).c_str());
    }

  private:
    // Declared after `client`, so it is destroyed first, while the client still exists.
    net::Subscription subscription_;
    std::vector<std::int32_t> registry_ = std::vector<std::int32_t>(283, 0);
    std::int32_t recordSeq_ = 0;
    // Starts at 1 and is incremented after use, which keeps 0 free for lastRpc_.
    std::int32_t rpcSeq_ = 1;
    std::unordered_map<ViewId, std::int32_t> lastRecord_;
    std::unordered_map<ViewId, std::int32_t> lastRpc_;
};

// The server on its own thread, stepping every tick; figures are read from inside it.
class ServerThread {
  public:
    // The counters and the CPU time are running totals, so main() takes two samples and subtracts.
    // Only stepUs starts afresh with each sample.
    struct Sample {
        net::ServerStats server;
        net::TrafficStats transport;
        double cpu = 0;
        Census::Figures sent;  // the server's datagrams, by what they carry
        Clock::time_point at;
        std::vector<std::int32_t> stepUs;  // durations of the steps since the last sample
    };

    ServerThread(net::ServerTransport& transport, net::ServerConfig config,
                 std::shared_ptr<spdlog::logger> log, int cpu)
        : transport_(transport), server_(transport, config, net::ServerDependencies{log, &clock_}) {
        // Started in the constructor's body, when every member the loop uses already exists.
        thread_ = std::jthread([this, cpu](std::stop_token stop) {
            pinThisThread(cpu, false);
            const Census::Scope counting(census_);
            loop(stop);
        });
    }

    // Asks the server thread to fill in sample_ and waits until it has, because the thread's CPU
    // clock can only be read there and the server is then between two steps. The wait lasts about
    // one step and one tick at most in a normal run, but has no time limit, so the loop must be
    // running.
    Sample sample() {
        std::unique_lock lock(mutex_);
        wanted_ = true;
        ready_.wait(lock, [&] { return !wanted_; });
        return sample_;
    }

  private:
    void loop(std::stop_token stop) {
        auto next = Clock::now();
        while (!stop.stop_requested()) {
            const auto stepStart = Clock::now();
            server_.step();
            // Appended before the check below, so a sample includes the step just finished. Only
            // this thread touches steps_, which is why no lock is needed here.
            steps_.push_back(static_cast<std::int32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - stepStart)
                    .count()));
            {
                std::lock_guard lock(mutex_);
                if (wanted_) {
                    sample_ = {
                        server_.stats(),   transport_.stats(), cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                        census_.figures(), Clock::now(),       std::move(steps_)};
                    // A moved-from vector is valid but its contents are unspecified; clearing it
                    // makes sure the next sample starts empty.
                    steps_.clear();
                    wanted_ = false;
                    ready_.notify_all();
                }
            }
            // Steps follow a fixed schedule instead of sleeping a whole tick after each one, so
            // the length of a step does not stretch the period.
            next += server_.tick();
            const auto now = Clock::now();
            // After an overrun the schedule restarts from now and missed ticks are not made up.
            // With a tick of 2 ms and a step of 5 ms, next would lie 3 ms in the past; the next
            // step starts at once, and the one after is due 2 ms later.
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }

    // Declared before server_, which is given its address.
    net::SteadyClock clock_;
    Census census_;
    net::ServerTransport& transport_;
    net::Server server_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool wanted_ = false;
    Sample sample_;
    std::vector<std::int32_t> steps_;
    std::jthread thread_;  // last: stops before the server goes
};

// What the main thread asks of the client threads, in order.
enum class Phase : int { Connect, Create, Join, Play, Stop };

// Some of the clients, on one ENet host and one thread of their own, so that servicing them
// adds little to what is measured. Counters are for the main thread to wait on.
class ClientThread {
  public:
    ClientThread(const BenchOptions& options, int firstClient, int clientCount, std::uint16_t port,
                 const Window& window, const std::atomic<Phase>& phase,
                 std::shared_ptr<spdlog::logger> log)
        : tally(window),
          options_(options),
          firstClient_(firstClient),
          swarm_(static_cast<std::size_t>(clientCount), "127.0.0.1", port,
                 static_cast<std::uint32_t>(options.ackWaitMs)),
          window_(window),
          phase_(phase),
          random_(static_cast<std::uint32_t>(firstClient + 1)) {
        for (int i = 0; i < clientCount; ++i) {
            members_.push_back(
                std::make_unique<Member>(tally, net::ClientDependencies{log, &clock_, &swarm_}));
            members_.back()->client.setNickname("bench-" + std::to_string(firstClient + i));
            members_.back()->client.setSerialisationRate(options.rate);
            members_.back()->client.setRpcsOnTick(options.clientRpcsOnTick);
        }
        // Started last, once every member is built. From here on the loop owns the members and the
        // swarm; the main thread reads only the atomics, values that no longer change, and, after
        // join(), the results.
        thread_ = std::jthread([this] { loop(); });
    }

    bool ok() const { return swarm_.ok(); }
    // Returns only once the phase is Stop. The loop does not look at a stop token, so destroying
    // this object also waits for that phase.
    void join() { thread_.join(); }
    std::size_t clientCount() const { return members_.size(); }

    // Rewritten by count() at the end of each pass and polled by the main thread, hence atomic.
    // The results below are plain because they are read after the join.
    std::atomic<int> inLobby{0};
    std::atomic<int> inRoom{0};
    std::atomic<int> creatorsInRoom{0};
    // Read after join().
    Tally tally;
    // Floating point because sampleTraffic() first subtracts the opening total, which leaves a
    // negative value here until the closing one is added.
    double payloadBytes = 0;
    double wireBytes = 0;
    double datagrams = 0;
    // The time between this thread's own two samples, so its byte counts are divided by the span
    // in which they were gathered.
    double measuredSeconds = 0;
    Census::Figures sent;              // the clients' datagrams in the window, by what they carry
    std::vector<std::int32_t> loopUs;  // how long servicing every client took, in the window

  private:
    bool isCreator(std::size_t i) const {
        // Goes by the client's number over all threads: client 8 creates a room, while 9, 10 and
        // 11 join one.
        return (firstClient_ + static_cast<int>(i)) % kMembersPerRoom == 0;
    }

    // Requests spread over one tick, as players' are; without the rooms' phase each client's
    // serialisation ticks keep the phase of the moment it joined.
    void schedule(Phase phase) {
        due_.clear();
        const auto now = Clock::now();
        const std::chrono::duration<double> tick(1.0 / options_.rate);
        for (std::size_t i = 0; i < members_.size(); ++i) {
            // In the Create phase the creators act and in the Join phase all the others. This
            // choice is ignored for Connect, where every member acts.
            const bool mine = phase == Phase::Create ? isCreator(i) : !isCreator(i);
            if (phase == Phase::Connect || mine) {
                // At 10 serialisations a second the tick is 100 ms, so a draw of 0.37 puts the
                // request 37 ms from now.
                const double f = std::uniform_real_distribution<double>(0, 1)(random_);
                due_.emplace_back(now + std::chrono::duration_cast<Clock::duration>(tick * f), i);
            }
        }
        // The loop walks the list from nextDue_ and stops at the first entry that is not yet due,
        // so the list must be in order of time.
        std::sort(due_.begin(), due_.end());
        nextDue_ = 0;
    }

    void act(Phase phase, Member& m) {
        switch (phase) {
            case Phase::Connect:
                m.client.connect({"", "bench", "1"});
                break;
            case Phase::Create:
                // Room for exactly four. With 100 rooms the creators leave 300 places for the 300
                // clients that join afterwards, so the joiners fit only if each room has been
                // created.
                m.client.createRoom("", net::RoomOptions{kMembersPerRoom});
                break;
            case Phase::Join:
                m.client.joinRandomRoom();
                break;
            default:
                break;
        }
    }

    void startPlay() {
        for (auto& m : members_) m->spawnFighter();
        // The first bursts are spread at random over one second; otherwise all clients would burst
        // in the same pass. The entries run parallel to members_, so this must happen once only.
        for (std::size_t i = 0; i < members_.size(); ++i)
            nextBurst_.push_back(Clock::now() + std::chrono::microseconds(random_() % 1'000'000));
    }

    // Called with -1 when the window opens and +1 when it closes, so each figure ends as closing
    // minus opening total: 1,000 bytes before and 5,000 after leave 4,000. Each call must happen
    // exactly once, which the flags in loop() see to.
    void sampleTraffic(double sign) {
        double payload = 0;
        for (auto& m : members_)
            payload += static_cast<double>(m->client.traffic().payloadBytesReceived);
        payloadBytes += sign * payload;
        wireBytes += sign * static_cast<double>(swarm_.wireBytesReceived());
        datagrams += sign * static_cast<double>(swarm_.datagramsReceived());
        // The census figures cannot be scaled by a sign, so the opening ones are kept and
        // subtracted at the close.
        if (sign < 0) {
            censusAtOpen_ = census_.figures();
        } else {
            sent = minus(census_.figures(), censusAtOpen_);
        }
        // The same trick with the clock: minus the opening time plus the closing time is the span
        // in seconds.
        measuredSeconds +=
            sign * std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    }

    void loop() {
        pinThisThread(options_.serverCpu, true);
        const Census::Scope counting(census_);
        Phase done = Phase::Connect;
        // `done` starts out equal to the first phase, so without this flag the change would not be
        // noticed and nobody would connect.
        bool first = true;
        bool opened = false;
        bool closed = false;
        while (true) {
            const auto loopStart = Clock::now();
            // Read once per pass, so that the whole pass acts on one phase even if the main thread
            // changes it meanwhile.
            const Phase phase = phase_.load();
            if (phase == Phase::Stop) break;
            if (first || phase != done) {
                first = false;
                done = phase;
                if (phase == Phase::Play) {
                    startPlay();
                } else {
                    schedule(phase);
                }
            }
            for (; nextDue_ < due_.size() && due_[nextDue_].first <= loopStart; ++nextDue_)
                act(phase, *members_[due_[nextDue_].second]);
            // Taken before the sockets are serviced, so what this pass receives falls after the
            // opening figures. The closing sample sits at the same point of its pass.
            if (!opened && window_.opened()) {
                opened = true;
                sampleTraffic(-1);
            }
            if (opened && !closed && window_.closed()) {
                closed = true;
                sampleTraffic(+1);
            }
            // The order matters for latency: service() fills the queues, each client then handles
            // its events and queues its answers, and flush() sends them all in the same pass.
            swarm_.service();
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (phase == Phase::Play && options_.burst > 0 && loopStart >= nextBurst_[i]) {
                    members_[i]->sendBurst(options_.burst);
                    // Moved on from the time the burst was due, not from now, so late passes do
                    // not lower the rate. After a long stall a member sends one overdue burst per
                    // pass until it has caught up.
                    nextBurst_[i] += std::chrono::seconds(1);
                }
                members_[i]->client.service();
            }
            swarm_.flush();
            count();
            // Only the work of passes inside the window is timed, without the sleep that follows.
            if (opened && !closed) {
                loopUs.push_back(static_cast<std::int32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - loopStart)
                        .count()));
            }
            // Passes start at least 500 microseconds apart, counted from their beginnings; one
            // that took longer is followed by the next at once.
            std::this_thread::sleep_until(loopStart + std::chrono::microseconds(500));
        }
    }

    // Sums into locals and stores each result once, so the main thread never sees a count that is
    // half made.
    void count() {
        int lobby = 0;
        int room = 0;
        int creators = 0;
        for (std::size_t i = 0; i < members_.size(); ++i) {
            lobby += members_[i]->client.isInLobby() ? 1 : 0;
            const bool in = members_[i]->client.isInRoom();
            room += in ? 1 : 0;
            creators += in && isCreator(i) ? 1 : 0;
        }
        inLobby = lobby;
        inRoom = room;
        creatorsInRoom = creators;
    }

    const BenchOptions& options_;
    int firstClient_;
    net::SteadyClock clock_;
    // Declared before members_, so the clients and their transports are destroyed first; the swarm
    // must outlive them.
    bench::EnetSwarm swarm_;
    std::vector<std::unique_ptr<Member>> members_;
    const Window& window_;
    const std::atomic<Phase>& phase_;
    // Seeded from the number of the thread's first client, so each thread has its own sequence and
    // draws it again in the next run.
    std::mt19937 random_;
    std::vector<std::pair<Clock::time_point, std::size_t>> due_;
    std::size_t nextDue_ = 0;
    std::vector<Clock::time_point> nextBurst_;
    Census census_;
    Census::Figures censusAtOpen_;
    std::jthread thread_;  // last: runs on everything above
};

// The machine's count of UDP datagrams dropped for want of socket buffer room (every process
// counts in it, so it is only a hint).
long long udpReceiveBufferErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string line;
    std::vector<std::string> names;
    while (std::getline(snmp, line)) {
        // Tests for the prefix. The file has two such lines, the first with the names of the
        // columns and the second with their values; the first one found is kept as the names.
        if (line.rfind("Udp:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        std::vector<std::string> row{std::istream_iterator<std::string>(fields), {}};
        if (names.empty()) {
            names = row;
            continue;
        }
        for (std::size_t i = 0; i < names.size() && i < row.size(); ++i)
            if (names[i] == "RcvbufErrors") return std::stoll(row[i]);
    }
    // The file or the column is absent. main() subtracts two readings, so -1 both times comes out
    // as 0.
    return -1;
}

std::vector<std::string> withoutBenchmarkFlags(int argc, char** argv) {
    // scripts/bench.sh hands every benchmark Google Benchmark's flags; they mean nothing here.
    std::vector<std::string> args;
    // Collected from last to first because CLI11 expects a vector of arguments in reverse:
    // "--rooms 1000" becomes "1000", "--rooms".
    for (int i = argc - 1; i > 0; --i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_", 0) != 0) args.push_back(arg);
    }
    return args;
}

bool parse(int argc, char** argv, BenchOptions& o) {
    CLI::App app{"bench_net_relay: room server relay throughput and latency over loopback"};
    app.add_option("--rooms", o.rooms, "Rooms of four clients")->check(CLI::Range(1, 5000));
    app.add_option("--seconds", o.seconds, "Seconds measured")->check(CLI::Range(1.0, 3600.0));
    app.add_option("--warmup", o.warmup, "Seconds before measuring")->check(CLI::Range(0.0, 60.0));
    app.add_flag("--plain", o.plain, "Forward every message as a datagram of its own");
    app.add_option("--burst", o.burst, "RPCs each client sends once a second")
        ->check(CLI::Range(0, 100));
    app.add_option("--rate", o.rate, "Serialisations per second")->check(CLI::Range(1.0, 60.0));
    app.add_option("--tick-ms", o.tickMs, "Milliseconds between server steps")
        ->check(CLI::Range(1, 50));
    app.add_option("--client-threads", o.clientThreads,
                   "Threads the clients are shared among, each with its own ENet host")
        ->check(CLI::Range(1, 64));
    // The leading "!" makes CLI11 store false when the flag is given, so --unphased clears
    // `phased`. The same holds for --rpcs-at-once and rpcsOnTick.
    app.add_flag("!--unphased", o.phased,
                 "Rooms keep no cadence: members tick on phases of their own, records leave "
                 "the server at the next step");
    app.add_flag("!--rpcs-at-once", o.rpcsOnTick,
                 "RPCs leave the server at once instead of with their room's next tick");
    app.add_flag("--client-rpcs-on-tick", o.clientRpcsOnTick,
                 "Clients hold their RPCs for their next tick, to send them with their records");
    app.add_option("--ack-wait-ms", o.ackWaitMs,
                   "Milliseconds an acknowledgement waits at most to ride the next datagram to "
                   "its peer, both ways (0: ENet's own, at once)")
        ->check(CLI::Range(0, 1000));
    app.add_option("--hold-ms", o.holdMs,
                   "Milliseconds a room's records wait at most for the rest of its tick")
        ->check(CLI::Range(0.0, 50.0));
    app.add_option("--hosts", o.hosts,
                   "ENet hosts the server shares its port among (0: as few "
                   "as hold the clients)")
        ->check(CLI::Range(0, 64));
    app.add_option("--server-cpu", o.serverCpu,
                   "The one CPU the server thread runs on (the clients keep off it); -1: any")
        ->check(CLI::Range(-1, 1023));
    try {
        app.parse(withoutBenchmarkFlags(argc, argv));
    } catch (const CLI::ParseError& e) {
        // Help requests arrive here as well as errors. CLI11 prints the fitting text and returns
        // the exit code, so the caller goes on only with valid options.
        std::exit(app.exit(e));
    }
    return true;
}

// Takes the samples in microseconds and returns milliseconds, or 0 if there are none. It reorders
// the vector it is given, as nth_element() finds one rank without sorting everything.
double percentile(std::vector<std::int32_t>& samples, double p) {
    if (samples.empty()) return 0;
    // Rounds down to a rank: with 200 samples, p99 is 0.99 * 199 = 197.01, so index 197.
    const auto k = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(k),
                     samples.end());
    return samples[k] / 1000.0;
}

std::string modeName(const BenchOptions& o) {
    // The first match wins: with --plain the other settings are not named, even if they were
    // given.
    if (o.plain) return "plain forwarding";
    if (!o.phased) return "coalesced, unphased";
    // Cuts the number to four characters, so 3.0 prints as "3.00" and 10.0 as "10.0".
    return "coalesced, rooms phased, records held up to " + std::to_string(o.holdMs).substr(0, 4) +
           " ms" + (o.rpcsOnTick ? ", RPCs on the room's tick" : ", RPCs at once") +
           (o.clientRpcsOnTick ? ", clients' RPCs on their tick" : "") +
           ", acknowledgements wait up to " + std::to_string(o.ackWaitMs) + " ms";
}

double maxMs(const std::vector<std::int32_t>& samples) {
    // An empty vector has no largest element to read, hence the test.
    return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    parse(argc, argv, options);
    const int clients = options.rooms * kMembersPerRoom;
    // Logs go to stderr, so stdout carries nothing but the figures.
    auto log = std::make_shared<spdlog::logger>(
        "bench", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    log->set_level(spdlog::level::warn);

    net::ServerConfig config;
    config.limits.maxClients = static_cast<std::size_t>(clients);
    config.limits.maxRooms = static_cast<std::size_t>(options.rooms);
    config.limits.maxPeersPerAddress = 0;  // every client comes from loopback
    config.tick = std::chrono::milliseconds(options.tickMs);
    config.coalesce = !options.plain;
    config.rpcsOnTick = options.rpcsOnTick;
    // The period of the clients' own serialisation, 100 ms at 10 a second; 0 when the rooms are to
    // keep no phase.
    config.streamPeriod = options.phased ? std::chrono::duration_cast<net::Duration>(
                                               std::chrono::duration<double>(1.0 / options.rate))
                                         : net::Duration{0};
    config.streamHold = std::chrono::duration_cast<net::Duration>(
        std::chrono::duration<double, std::milli>(options.holdMs));
    net::EnetServerOptions transportOptions;
    transportOptions.maxPeers = net::peerTableFor(config.limits.maxClients);
    transportOptions.hosts = static_cast<std::size_t>(options.hosts);
    transportOptions.limits.ackWaitMs = static_cast<std::uint32_t>(options.ackWaitMs);
    auto transport = net::EnetServerTransport::create(transportOptions, log);
    if (!transport) {
        std::fprintf(stderr, "relay bench: no server socket\n");
        return 1;
    }
    // Declared after the transport it refers to, so its thread has stopped before the transport is
    // destroyed.
    ServerThread server(**transport, config, log, options.serverCpu);

    // The window and the phase are declared before the client threads, which hold references to
    // both until they are joined.
    Window window;
    std::atomic<Phase> phase{Phase::Connect};
    std::vector<std::unique_ptr<ClientThread>> threads;
    // Whole rooms per thread.
    const int roomsPerThread = (options.rooms + options.clientThreads - 1) / options.clientThreads;
    // Rounding up can leave fewer threads than asked for: 5 rooms on 4 threads give 2, 2 and 1, so
    // only three are made. Each thread begins at a multiple of four, so no room's creator and
    // joiners are counted differently across threads.
    for (int first = 0; first < clients; first += roomsPerThread * kMembersPerRoom) {
        const int count = std::min(roomsPerThread * kMembersPerRoom, clients - first);
        threads.push_back(std::make_unique<ClientThread>(options, first, count,
                                                         (*transport)->port(), window, phase, log));
        if (!threads.back()->ok()) {
            std::fprintf(stderr, "relay bench: no client socket\n");
            // Without this the return would hang: destroying the client threads joins them, and
            // their loops end only on Stop.
            phase = Phase::Stop;
            return 1;
        }
    }
    auto total = [&](std::atomic<int> ClientThread::*counter) {
        int sum = 0;
        for (auto& t : threads) sum += ((*t).*counter).load();
        return sum;
    };
    // Polls every 5 ms and gives up after 60 s, so a client that never arrives ends the run
    // instead of blocking it.
    auto waitFor = [&](auto done, const char* what) {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (Clock::now() > end) {
                std::fprintf(stderr, "relay bench: %s did not happen in time\n", what);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    // After thousands of connections the server is busy for a while; requests made meanwhile
    // would all be answered at once, and the clients' ticks, which without the rooms' phase
    // keep the phase of their joining, would beat together.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    // Each phase is started only after the counters show that the one before has finished for all
    // clients.
    bool ready = waitFor([&] { return total(&ClientThread::inLobby) == clients; }, "connecting");
    if (ready) {
        settle();
        phase = Phase::Create;
        ready = waitFor([&] { return total(&ClientThread::creatorsInRoom) == options.rooms; },
                        "creating the rooms");
    }
    if (ready) {
        settle();
        // Comes after every creator is in its room, because joining a random room needs one with a
        // free place.
        phase = Phase::Join;
        ready = waitFor([&] { return total(&ClientThread::inRoom) == clients; }, "joining");
    }
    if (!ready) {
        phase = Phase::Stop;
        return 1;
    }
    phase = Phase::Play;
    // Records and RPCs already flow during the warm-up, which gives the receivers a last sequence
    // number for each sender before counting begins.
    std::this_thread::sleep_for(std::chrono::duration<double>(options.warmup));

    // Taken just before the window opens, and its counterpart just after it closes. The server's
    // span is thus slightly longer than the window, so its rates are divided by the time between
    // the two samples. This first sample also takes away the step times of the setup.
    const ServerThread::Sample before = server.sample();
    const double processCpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const long long bufferErrorsBefore = udpReceiveBufferErrors();
    // Opens the window for all client threads at once; each notices at the start of its next pass.
    window.startUs = window.nowUs();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    window.endUs = window.nowUs();
    ServerThread::Sample after = server.sample();
    const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore;
    const long long bufferErrors = udpReceiveBufferErrors() - bufferErrorsBefore;
    // What was sent inside the window and is still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The half second before this also gives the client threads time for their closing traffic
    // sample. A loop that saw Stop first would break off with only the opening totals subtracted.
    phase = Phase::Stop;

    Tally tally(window);
    double payload = 0;
    double wire = 0;
    double datagrams = 0;
    double clientSeconds = 0;
    std::vector<std::int32_t> loopUs;
    Census::Figures clientsSent;
    for (auto& t : threads) {
        // Must come before the reads below, since the thread writes these fields without a lock.
        t->join();
        clientsSent.add(t->sent);
        tally.add(t->tally);
        payload += t->payloadBytes;
        wire += t->wireBytes;
        datagrams += t->datagrams;
        // Each thread's own span times its clients: two threads with 200 clients each over 10 s
        // add up to 4,000.
        clientSeconds += t->measuredSeconds * static_cast<double>(t->clientCount());
        loopUs.insert(loopUs.end(), t->loopUs.begin(), t->loopUs.end());
    }
    const double s = std::chrono::duration<double>(after.at - before.at).count();
    const double perClient = clientSeconds;
    // The share of one core: 3 s of CPU time in 10 s give 0.3. With 400 clients the lines below
    // then print 75% of a core per 1,000 clients and 400 / 0.3, about 1,333 clients, for one core.
    const double serverCpu = (after.cpu - before.cpu) / s;
    std::printf(
        "relay: %d rooms, %d clients on %zu thread(s), %s, %.0f records/s per client, "
        "bursts of %d RPCs a second, server tick %d ms, %.1f s measured\n",
        options.rooms, clients, threads.size(), modeName(options).c_str(), options.rate,
        options.burst, options.tickMs, s);
    std::printf(
        "  messages: %.0f/s in, %.0f/s relayed out, in %.0f datagrams/s from the server\n",
        static_cast<double>(after.server.messagesIn - before.server.messagesIn) / s,
        static_cast<double>(after.server.messagesOut - before.server.messagesOut) / s,
        static_cast<double>(after.transport.datagramsSent - before.transport.datagramsSent) / s);
    std::printf(
        "  received per client: %.0f B/s payload, %.0f B/s with headers, %.1f datagrams/s\n",
        payload / perClient, wire / perClient, datagrams / perClient);
    printCensus("in (clients to server)", clientsSent, perClient);
    // The server's datagrams are divided by the server's own span times the clients, because they
    // come from its samples and not from the client threads'.
    printCensus("out (server to clients)", minus(after.sent, before.sent),
                s * static_cast<double>(clients));
    // percentile() reorders the samples but keeps their values, so the figures do not depend on
    // the order in which the arguments are evaluated.
    std::printf(
        "  latency, write to handler: records p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
        "RPCs p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        percentile(tally.streamLatencyUs, 0.5), percentile(tally.streamLatencyUs, 0.99),
        maxMs(tally.streamLatencyUs), percentile(tally.rpcLatencyUs, 0.5),
        percentile(tally.rpcLatencyUs, 0.99), maxMs(tally.rpcLatencyUs));
    std::printf(
        "  server thread CPU: %.0f%% of a core; whole process %.0f%%; server step p50 "
        "%.2f ms, p99 %.2f ms, max %.2f ms\n",
        serverCpu * 100, processCpu / s * 100, percentile(after.stepUs, 0.5),
        percentile(after.stepUs, 0.99), maxMs(after.stepUs));
    // What a core would carry if the cost per client held: a figure that a busy machine
    // disturbs less than the latencies.
    std::printf(
        "  server cost: %.1f%% of a core per 1,000 clients; one core at this cost: %.0f clients\n",
        serverCpu * 100 * 1000 / clients, clients / std::max(serverCpu, 1e-6));
    std::printf(
        "  client threads (the benchmark's own cost, inside the latency): a loop over "
        "their clients takes p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        percentile(loopUs, 0.5), percentile(loopUs, 0.99), maxMs(loopUs));
    // Expected is what was sent times the three other members: 400 clients writing 10 records a
    // second for 10 s make 40,000 written and 120,000 expected. Received can fall short of that by
    // more than the missed count, as a loss that no later record reveals is not counted as missed.
    std::printf(
        "  records: %llu written, %llu received of %llu expected, %llu missed; RPCs: %llu "
        "received of %llu expected, %llu out of order; %llu dropped by the server\n",
        static_cast<unsigned long long>(tally.recordsWritten),
        static_cast<unsigned long long>(tally.recordsReceived),
        static_cast<unsigned long long>(tally.recordsWritten * (kMembersPerRoom - 1)),
        static_cast<unsigned long long>(tally.recordsMissed),
        static_cast<unsigned long long>(tally.rpcsReceived),
        static_cast<unsigned long long>(tally.rpcsSent * (kMembersPerRoom - 1)),
        static_cast<unsigned long long>(tally.rpcsOutOfOrder),
        static_cast<unsigned long long>(after.server.dropped - before.server.dropped));
    std::printf(
        "  UDP datagrams dropped by the kernel for want of buffer room, machine-wide: %lld\n",
        bufferErrors);
    return 0;
}

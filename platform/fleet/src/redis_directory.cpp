/*
 * Publishes this server's rooms to Redis and claims seats in the fleet's rooms. Writes are sent at
 * once, but their answers are read later by settle(). A call that needs an answer settles first,
 * because Redis answers in order and the next reply must be its own. own_ and self_ hold what
 * Redis should contain, so refreshAll() can write it all again, at intervals and after each
 * connect(). When the connection breaks, lost() drops it, calls return without waiting, and tick()
 * tries again once the back-off has passed.
 */
#include "fleet/redis_directory.hpp"

#include <csignal>
#include <vector>

#include <fmt/format.h>
#include <hiredis/hiredis.h>

#include "redis_scripts.hpp"

namespace fleet {

namespace {

using std::chrono::milliseconds;

// Whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000, the default timeout of
// 100 ms gives 0 and 100000.
timeval toTimeval(milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

// Wall-clock time, because it is sent to Redis; a steady clock's reading means nothing on another
// machine.
std::string nowMillis() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<milliseconds>(now).count());
}

std::string laterMillis(milliseconds from) {
    const auto at = std::chrono::system_clock::now().time_since_epoch() + from;
    return std::to_string(std::chrono::duration_cast<milliseconds>(at).count());
}

std::string flag(bool on) {
    return on ? "1" : "0";
}

struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Null, nil, integers and arrays all give an empty string. The length is taken from the reply, so
// a zero byte inside the value does not cut it short.
std::string text(const redisReply* r) {
    return r != nullptr && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS ||
                            r->type == REDIS_REPLY_ERROR)
               ? std::string(r->str, r->len)
               : std::string();
}

// Clamped so that the cast cannot wrap: \"300\" gives 255 where a bare cast would give 44, and
// \"-4\" gives 0. A missing or non-numeric value also gives 0.
std::uint8_t smallNumber(const redisReply* r) {
    const std::string s = text(r);
    const int v = s.empty() ? 0 : std::atoi(s.c_str());
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// hiredis writes with write(2): a Redis that went away would end the whole process with
// SIGPIPE instead of failing the call. Left alone when the program handles the signal.
void ignoreBrokenPipes() {
    struct sigaction current {};
    // With a null new action, sigaction only reports the current one.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

// One hiredis connection; a command either answers or leaves the connection broken, and
// says why.
class RedisDirectory::Connection {
  public:
    // Null on failure. hiredis returns a null context only when it cannot allocate one; other
    // failures come in a context that still has to be freed, and `why` is copied first because the
    // message lives inside it.
    static std::unique_ptr<Connection> open(const HostPort& where, milliseconds timeout,
                                            std::string& why) {
        redisContext* c =
            redisConnectWithTimeout(where.host.c_str(), where.port, toTimeval(timeout));
        if (c == nullptr || c->err != 0) {
            why = c == nullptr ? "out of memory" : c->errstr;
            if (c != nullptr) redisFree(c);
            return nullptr;
        }
        // The timeout given above covers connecting only. This one bounds later reads and writes,
        // so a silent Redis cannot hold the server's thread for long.
        if (redisSetTimeout(c, toTimeval(timeout)) != REDIS_OK) {
            why = "cannot set the timeout";
            redisFree(c);
            return nullptr;
        }
        return std::unique_ptr<Connection>(new Connection(c));
    }

    ~Connection() { redisFree(context_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The reply, or null with `error()` saying why (the connection is then unusable, or
    // Redis refused the command: `broken()` tells which). Queued answers are read first.
    Reply run(const std::vector<std::string>& args) {
        // next() gives the oldest unread answer, so nothing may be queued at this point: with one
        // write still unread, its answer would be returned as this command's. The directory's
        // methods call settle() beforehand.
        append(args);
        return next();
    }

    // A command whose answer is read later (settle), so that writes cost the caller no
    // round trip; it leaves at once.
    bool queue(const std::vector<std::string>& args) {
        append(args);
        ++unread_;
        int done = 0;
        // One call may send only part of the buffer; `done` becomes 1 when nothing is left.
        while (done == 0) {
            if (redisBufferWrite(context_, &done) != REDIS_OK) {
                error_ = context_->errstr;
                broken_ = true;
                return false;
            }
        }
        return true;
    }

    // Reads the answers of the queued commands; false when the connection broke. What Redis
    // refused goes to `refused`.
    bool settle(std::vector<std::string>& refused) {
        // A refused write has been answered too, so it counts as read and the loop goes on. After
        // a break no further answers can come, and the count no longer matters because the
        // connection is dropped.
        for (; unread_ > 0; --unread_) {
            if (next()) continue;
            if (broken()) return false;
            refused.push_back(error_);
        }
        return true;
    }

    // Only fills hiredis's output buffer. The explicit lengths let an argument contain spaces or
    // zero bytes, and hiredis copies the arguments, so they need not outlive the call.
    void append(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(),
                               lengths.data());
    }

    // Sends what is still buffered, then waits for one reply. Null has two meanings: the
    // connection failed, which sets broken_, or Redis answered with an error, which leaves the
    // connection usable.
    Reply next() {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK || raw == nullptr) {
            error_ = context_->errstr[0] != '\0' ? context_->errstr : "no reply";
            broken_ = true;
            return nullptr;
        }
        Reply reply(static_cast<redisReply*>(raw));
        if (reply->type == REDIS_REPLY_ERROR) {
            error_ = text(reply.get());
            return nullptr;
        }
        return reply;
    }

    bool broken() const { return broken_ || context_->err != 0; }
    const std::string& error() const { return error_; }

    // The digests SCRIPT LOAD returned, by which EVALSHA names a script. They belong to the
    // connection because a restarted Redis has lost its scripts, and connect() loads them again.
    std::string claimScript;
    std::string publishScript;
    std::string claimNamedScript;

  private:
    explicit Connection(redisContext* c) : context_(c) {}
    redisContext* context_;
    std::string error_;
    bool broken_ = false;
    // Answers still owed for queued commands.
    std::size_t unread_ = 0;
};

// A first attempt that fails only schedules the next one, so the server can start while Redis is
// down.
RedisDirectory::RedisDirectory(RedisDirectoryOptions options,
                               std::shared_ptr<spdlog::logger> logger)
    : options_(std::move(options)), log_(std::move(logger)), backoff_(options_.backoffFirst) {
    ignoreBrokenPipes();
    connect();
}

RedisDirectory::~RedisDirectory() {
    // Walks a copy, because withdraw() erases from own_ and would invalidate both the iterator and
    // `name`.
    for (const auto& [name, entry] : std::map(own_)) withdraw(name);
    if (self_) queue({"DEL", options_.keyPrefix + "server:" + self_->id});
    // Reads the answers to these last writes while there is still a logger to report refusals.
    settle();
}

bool RedisDirectory::reachable() const {
    return connection_ != nullptr;
}

std::string RedisDirectory::url() const {
    return fmt::format("redis://{}:{}", options_.redis.host, options_.redis.port);
}

std::string RedisDirectory::roomKey(std::string_view room) const {
    return options_.keyPrefix + "room:" + std::string(room);
}

// Apart from the rooms' keys, so that no room's name (players choose them) reaches another
// room's claims.
std::string RedisDirectory::claimsKey(std::string_view room) const {
    return options_.keyPrefix + "claims:" + std::string(room);
}

bool RedisDirectory::connect() {
    std::string why;
    // Held in a local until all three scripts are loaded, so connection_ is never set to one that
    // cannot run them.
    auto connection = Connection::open(options_.redis, options_.timeout, why);
    if (connection) {
        auto claim = connection->run({"SCRIPT", "LOAD", scripts::kClaim});
        auto publish = connection->run({"SCRIPT", "LOAD", scripts::kPublish});
        auto named = connection->run({"SCRIPT", "LOAD", scripts::kClaimNamed});
        if (claim && publish && named) {
            connection->claimScript = text(claim.get());
            connection->publishScript = text(publish.get());
            connection->claimNamedScript = text(named.get());
            connection_ = std::move(connection);
            // Reset before the refresh, so that if the refresh loses the connection again, the
            // wait starts from the shortest.
            backoff_ = options_.backoffFirst;
            log_->info("directory: connected to {}", url());
            refreshAll();
            return true;
        }
        why = connection->error();
    }
    nextAttempt_ = std::chrono::steady_clock::now() + backoff_;
    log_->warn("directory: {} cannot be reached ({}); next try in {} ms", url(), why,
               backoff_.count());
    // With the defaults the waits are 250, 500, 1000, 2000, 4000 and then 8000 ms each time.
    backoff_ = std::min(backoff_ * 2, options_.backoffLongest);
    return false;
}

// Rooms keep playing; only the directory waits for Redis to come back.
void RedisDirectory::lost(std::string why) {
    // Any caller that goes on after this has to test connection_ again; queue() and writeRoom() do
    // so, which lets refreshAll() run to its end after a loss.
    connection_.reset();
    nextAttempt_ = std::chrono::steady_clock::now() + backoff_;
    log_->warn("directory: lost {} ({}); the rooms here play on, next try in {} ms", url(), why,
               backoff_.count());
    backoff_ = std::min(backoff_ * 2, options_.backoffLongest);
}

// Answers are read on every tick, even when no refresh is due, so a broken connection is noticed
// early and unread answers do not pile up.
void RedisDirectory::tick() {
    const auto now = std::chrono::steady_clock::now();
    if (!connection_) {
        if (now >= nextAttempt_) connect();
        return;
    }
    if (settle() && now >= nextRefresh_) refreshAll();
}

// True means connected with no answers outstanding, the state run() needs. Refused writes are
// logged but do not count as a failure.
bool RedisDirectory::settle() {
    if (!connection_) return false;
    std::vector<std::string> refused;
    const bool up = connection_->settle(refused);
    for (const std::string& why : refused) log_->warn("directory: a write failed: {}", why);
    if (!up) lost(connection_->error());
    return up;
}

// Does nothing without a connection. What was to be written is not kept here; the next refresh
// works from own_ and self_.
void RedisDirectory::queue(const std::vector<std::string>& args) {
    if (connection_ && !connection_->queue(args)) lost(connection_->error());
}

// Every entry of this server written again in one pipeline, one round trip.
void RedisDirectory::refreshAll() {
    nextRefresh_ = std::chrono::steady_clock::now() + options_.refresh;
    if (!connection_) return;
    if (self_) {
        queue({"HSET", options_.keyPrefix + "server:" + self_->id, "address", self_->address,
               "rooms", std::to_string(own_.size())});
        // HSET does not renew a key's expiry, so this must follow it each time. With the defaults
        // the key lives 6000 ms and is renewed about every 2000, so one late refresh does not
        // remove it.
        queue({"PEXPIRE", options_.keyPrefix + "server:" + self_->id,
               std::to_string(options_.ttl.count())});
    }
    for (const auto& [name, entry] : own_) {
        (void)name;
        writeRoom(entry, {});
    }
    settle();
}

// Without a connection the entry is only remembered, and written when connect() succeeds.
void RedisDirectory::registerServer(const ServerEntry& self) {
    self_ = self;
    refreshAll();
}

// Queues the publication of one room.
void RedisDirectory::writeRoom(const RoomEntry& entry, std::span<const std::string> settled) {
    if (!connection_) return;  // lost on the way through a refresh
    const net::PlacedRoom& r = entry.room;
    const std::string key = roomKey(r.name);
    // The \"4\" tells Redis that the next four arguments are keys and the rest plain values. The
    // settled claim ids go last because their number varies.
    std::vector<std::string> args{"EVALSHA",
                                  connection_->publishScript,
                                  "4",
                                  key,
                                  claimsKey(r.name),
                                  options_.keyPrefix + "pool:" + r.pool,
                                  options_.keyPrefix + "room-counter",
                                  r.name,
                                  r.pool,
                                  std::to_string(r.members),
                                  std::to_string(r.maxPlayers),
                                  flag(r.open),
                                  flag(r.visible),
                                  entry.address,
                                  entry.server,
                                  std::to_string(options_.ttl.count()),
                                  nowMillis()};
    args.insert(args.end(), settled.begin(), settled.end());
    queue(args);
}

void RedisDirectory::publish(const RoomEntry& entry, std::span<const std::string> settled) {
    // Recorded even while Redis is away, so the refresh after reconnecting writes the room's
    // latest state.
    own_[entry.room.name] = entry;
    if (connection_) writeRoom(entry, settled);
}

// A room not published here is ignored. Without a connection, dropping it from own_ is enough to
// stop its refreshes, and its hash in Redis then expires.
void RedisDirectory::withdraw(std::string_view room) {
    const auto it = own_.find(room);
    if (it == own_.end()) return;
    // Copied before the erase, which destroys the entry it comes from.
    const std::string pool = options_.keyPrefix + "pool:" + it->second.room.pool;
    own_.erase(it);
    if (!connection_) return;
    queue({"ZREM", pool, std::string(room)});
    queue({"DEL", roomKey(room), claimsKey(room)});
}

std::optional<SeatClaim> RedisDirectory::claim(std::string_view pool, std::string_view claimId,
                                               std::chrono::milliseconds hold) {
    if (!settle()) return std::nullopt;
    // Only the pool's key is known beforehand; the room comes back in the reply. The script is
    // therefore given the prefixes of the room and claims keys instead of the keys themselves.
    Reply reply = connection_->run(
        {"EVALSHA", connection_->claimScript, "1", options_.keyPrefix + "pool:" + std::string(pool),
         nowMillis(), laterMillis(hold), std::string(claimId), options_.keyPrefix + "room:",
         std::to_string(options_.ttl.count()), options_.keyPrefix + "claims:"});
    if (!reply) {
        // Only a broken connection is dropped. An error reply from the script leaves it in use,
        // and the caller merely gets no seat.
        if (connection_->broken()) {
            lost(connection_->error());
        } else {
            log_->warn("directory: claiming a seat failed: {}", connection_->error());
        }
        return std::nullopt;
    }
    // A seat comes as three elements; any other reply, such as nil, means none was claimed.
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) return std::nullopt;
    return SeatClaim{text(reply->element[0]), text(reply->element[1]), text(reply->element[2])};
}

// `out` is written only when the result is Taken. Unreachable also covers a script that Redis
// refused while the connection stayed up.
NamedSeat RedisDirectory::claimNamed(std::string_view room, std::string_view claimId,
                                     std::chrono::milliseconds hold, SeatClaim& out) {
    if (!settle()) return NamedSeat::Unreachable;
    const std::string key = roomKey(room);
    Reply reply = connection_->run({"EVALSHA", connection_->claimNamedScript, "2", key,
                                    claimsKey(room), nowMillis(), laterMillis(hold),
                                    std::string(claimId), std::to_string(options_.ttl.count())});
    if (!reply) {
        if (connection_->broken()) lost(connection_->error());
        return NamedSeat::Unreachable;
    }
    // After this test element 0 exists and can be read: it holds the outcome, and for a taken seat
    // the two other elements follow it.
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) return NamedSeat::NoSuchRoom;
    const std::string result = text(reply->element[0]);
    if (result == "full") return NamedSeat::Full;
    if (result == "closed" || reply->elements != 3) return NamedSeat::Closed;
    out = SeatClaim{std::string(room), text(reply->element[1]), text(reply->element[2])};
    return NamedSeat::Taken;
}

// Nullopt stands for an unknown room and for a failed query alike.
std::optional<RoomEntry> RedisDirectory::find(std::string_view room) {
    if (!settle()) return std::nullopt;
    Reply reply = connection_->run(
        {"HMGET", roomKey(room), "pool", "members", "max", "open", "visible", "address", "server"});
    if (!reply) {
        if (connection_->broken()) lost(connection_->error());
        return std::nullopt;
    }
    // HMGET returns one element per field even for a key that does not exist, all of them nil, so
    // a nil pool means there is no such room. The count of 7 must match the fields asked for, and
    // the indexes below follow their order.
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 7 ||
        reply->element[0]->type == REDIS_REPLY_NIL) {
        return std::nullopt;
    }
    redisReply** e = reply->element;
    RoomEntry entry{net::PlacedRoom{std::string(room), text(e[0]), smallNumber(e[1]),
                                    smallNumber(e[2]), text(e[3]) == "1", text(e[4]) == "1"},
                    text(e[5]), text(e[6])};
    return entry;
}

}  // namespace fleet

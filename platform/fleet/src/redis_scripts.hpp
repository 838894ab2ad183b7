#pragma once

// The directory's Lua scripts. Redis runs each one alone, so a claim sees the seats as the
// last publication and claim left them.
namespace fleet::scripts {

// KEYS: the pool's set of joinable rooms. ARGV: now (ms since the epoch), the claim's end
// (ms), the claim id, the room key prefix, the time to live (ms), the claims key prefix.
// Walks the pool from the oldest room, dropping rooms that are gone or no longer joinable,
// and takes a seat in the first with one free: {room, address, server}, or nil.
inline constexpr const char* kClaim = R"lua(
local names = redis.call('ZRANGE', KEYS[1], 0, -1)
for _, name in ipairs(names) do
  local key = ARGV[4] .. name
  local r = redis.call('HMGET', key, 'members', 'max', 'open', 'visible', 'address', 'server')
  if not r[1] then
    redis.call('ZREM', KEYS[1], name)
  else
    local claims = ARGV[6] .. name
    redis.call('ZREMRANGEBYSCORE', claims, '-inf', ARGV[1])
    local taken = tonumber(r[1]) + redis.call('ZCARD', claims)
    local max = tonumber(r[2])
    if r[3] ~= '1' or r[4] ~= '1' or taken >= max then
      redis.call('ZREM', KEYS[1], name)
    else
      redis.call('ZADD', claims, ARGV[2], ARGV[3])
      redis.call('PEXPIRE', claims, ARGV[5])
      if taken + 1 >= max then redis.call('ZREM', KEYS[1], name) end
      return {name, r[5], r[6]}
    end
  end
end
return false
)lua";

// KEYS: the room, its claims, its pool's set, the fleet's room counter. ARGV: name, pool,
// members, max, open, visible, address, server, time to live (ms), now (ms), then the
// claims that are settled. Writes the room, gives it its age on first sight, and lists it
// in its pool while members and live claims leave a seat free.
inline constexpr const char* kPublish = R"lua(
local order = redis.call('HGET', KEYS[1], 'order')
if not order then order = redis.call('INCR', KEYS[4]) end
redis.call('HSET', KEYS[1], 'pool', ARGV[2], 'members', ARGV[3], 'max', ARGV[4],
           'open', ARGV[5], 'visible', ARGV[6], 'address', ARGV[7], 'server', ARGV[8],
           'order', order)
redis.call('PEXPIRE', KEYS[1], ARGV[9])
for i = 11, #ARGV do redis.call('ZREM', KEYS[2], ARGV[i]) end
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', ARGV[10])
redis.call('PEXPIRE', KEYS[2], ARGV[9])
local taken = tonumber(ARGV[3]) + redis.call('ZCARD', KEYS[2])
if ARGV[5] == '1' and ARGV[6] == '1' and taken < tonumber(ARGV[4]) then
  redis.call('ZADD', KEYS[3], order, ARGV[1])
else
  redis.call('ZREM', KEYS[3], ARGV[1])
end
redis.call('PEXPIRE', KEYS[3], ARGV[9])
return order
)lua";

// KEYS: the room, its claims. ARGV: now (ms), the claim's end (ms), the claim id, the time to
// live (ms). Takes a seat in one named room, visible or not: {'taken', address, server},
// {'full'} or {'closed'}; nil when there is no such room.
inline constexpr const char* kClaimNamed = R"lua(
local r = redis.call('HMGET', KEYS[1], 'members', 'max', 'open', 'address', 'server')
if not r[1] then return false end
if r[3] ~= '1' then return {'closed'} end
redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', ARGV[1])
if tonumber(r[1]) + redis.call('ZCARD', KEYS[2]) >= tonumber(r[2]) then return {'full'} end
redis.call('ZADD', KEYS[2], ARGV[2], ARGV[3])
redis.call('PEXPIRE', KEYS[2], ARGV[4])
return {'taken', r[4], r[5]}
)lua";

}  // namespace fleet::scripts

// Calls of the server's services: answered once each, in the lobby or in a room, the caller
// named by its session; refusals and lost links answer too.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "room_lab.hpp"

namespace net::testing {
namespace {

// Registers "whoami", which sends back the caller's nickname and the number of its arguments. The
// nickname comes from the call itself, so a test can tell whose session the server saw, and the
// count shows that the arguments arrived.
struct ServiceLab : RoomLab {
    ServiceLab() {
        services["whoami"] = [](const ServiceCall& call) {
            ServiceAnswer answer;
            answer.values = {std::string(call.nickname),
                             static_cast<std::int32_t>(call.args.size())};
            return answer;
        };
    }

    // Calls `service` from `device` and steps until the answer came (or not).
    std::optional<ServiceAnswer> call(Device& device, const std::string& service,
                                      std::vector<Value> args = {}) {
        std::optional<ServiceAnswer> answer;
        int answers = 0;
        EXPECT_EQ(device.client.request(service, std::move(args),
                                        [&](const ServiceAnswer& a) {
                                            answer = a;
                                            ++answers;
                                        }),
                  Status::Ok);
        runUntil([&] { return answer.has_value(); });
        // The extra 50 ms give a second answer to the same request time to turn up. No answer at
        // all passes here too, so callers check the returned optional themselves.
        run(std::chrono::milliseconds(50));
        EXPECT_LE(answers, 1);
        return answer;
    }
};

TEST(ServerServices, ACallIsAnsweredForTheCallersOwnSessionInTheLobbyAndInARoom) {
    ServiceLab lab;
    Device& ann = lab.connected("Ann");
    Device& ben = lab.connected("Ben");
    // Ann passes "Ben" as an argument, yet the answer must name Ann: the name comes from the
    // session, and the argument only adds to the count, 1.
    auto answer = lab.call(ann, "whoami", {std::string("Ben")});
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(answer->values, (std::vector<Value>{std::string("Ann"), 1}));
    lab.gather(ann, {&ben});
    answer = lab.call(ben, "whoami");
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(std::get<std::string>(answer->values.at(0)), "Ben");
}

TEST(ServerServices, AnUnknownServiceIsRefusedAndACallNeedsASession) {
    ServiceLab lab;
    Device& ann = lab.connected("Ann");
    const auto answer = lab.call(ann, "nothing here");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->error, "no such service");
    Device& late = lab.add("Late");  // still connecting
    // Nothing has been stepped since Late was added, so the request is refused on the spot instead
    // of being queued until the session exists.
    EXPECT_EQ(late.client.request("whoami", {}, nullptr), Status::NotConnected);
}

TEST(ServerServices, CallsWaitingWhenTheLinkGoesAreRefusedOnceAndTooManyWaitingAreBusy) {
    ServiceLab lab;
    Device& ann = lab.connected("Ann");
    std::vector<ServiceAnswer> answers;
    // No step runs between these requests, so none can be answered and the last one exactly fills
    // the limit. The next is Busy.
    for (std::size_t i = 0; i < Client::kMaxPendingRequests; ++i)
        ASSERT_EQ(
            ann.client.request("whoami", {}, [&](const ServiceAnswer& a) { answers.push_back(a); }),
            Status::Ok);
    EXPECT_EQ(ann.client.request("whoami", {}, nullptr), Status::Busy);
    ann.client.disconnect();
    lab.run(std::chrono::milliseconds(100));
    // Exactly one answer per accepted request: fewer would mean a lost callback, more a repeated
    // one.
    ASSERT_EQ(answers.size(), Client::kMaxPendingRequests);
    for (const ServiceAnswer& a : answers) EXPECT_EQ(a.error, "disconnected");
}

}  // namespace
}  // namespace net::testing

/*
 * Drives a client link directly: messages are encoded and sent in whatever order the test chooses,
 * and decoded answers are kept for it to search.
 */
#pragma once

#include <memory>
#include <vector>

#include "net/packet_codec.hpp"
#include "net/transport.hpp"

namespace net::testing {

// Speaks the protocol by hand, to send what a well-behaved client never would.
class RogueClient final : public ClientTransportHandler {
  public:
    explicit RogueClient(std::unique_ptr<ClientTransport> link) : link_(std::move(link)) {}

    std::vector<Message> received;
    bool up = false;

    // Has to be called on every step, for instance from RoomLab's pollers, as it both delivers
    // callbacks and flushes what was sent.
    void poll() {
        link_->poll(*this);
        link_->flush();
    }
    void send(const Message& message, Channel channel = Channel::Reliable) {
        std::vector<std::uint8_t> bytes;
        WireWriter out(bytes);
        encodeMessage(out, message);
        sendRaw(bytes, channel);
    }
    void sendRaw(const std::vector<std::uint8_t>& bytes, Channel channel = Channel::Reliable) {
        link_->send(channel, bytes);
    }
    // Searches from the newest message back; null if there is none. The pointer goes into
    // received, so a later packet may invalidate it.
    template <class T>
    const T* last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (const T* m = std::get_if<T>(&*it)) return m;
        }
        return nullptr;
    }

    void onConnected() override { up = true; }
    void onDisconnected(LinkLoss) override { up = false; }
    void onPacket(Channel, std::span<const std::uint8_t> bytes) override {
        std::vector<DecodedMessage> decoded;
        // A packet that fails to decode is dropped whole.
        if (decodePacket(bytes, PacketLimits{}, decoded) != Status::Ok) return;
        for (auto& d : decoded) received.push_back(std::move(d.message));
    }

  private:
    std::unique_ptr<ClientTransport> link_;
};

}  // namespace net::testing

/*
 * Gives a test a raw UDP endpoint: the constructor binds it and records its port in `address`,
 * sendTo sends from it, and drain takes in what has arrived without waiting.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include <enet/enet.h>

namespace net::testing {

// A UDP socket on loopback, on a port of its own.
struct Udp {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ENetAddress address{};

    Udp() {
        // The port stays 0, so the kernel picks a free one at bind, and getsockname can only tell
        // which afterwards.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        // As ENet keeps them, the host stays in network byte order and the port in host order.
        address.host = at.sin_addr.s_addr;
        address.port = ntohs(at.sin_port);
        const int buffer = 4 * 1024 * 1024;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    ~Udp() { close(fd); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;

    void sendTo(const ENetAddress& to, const std::string& text) const {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = to.host;
        at.sin_port = htons(to.port);
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    }

    std::vector<std::string> drain() const {
        std::vector<std::string> got;
        std::array<char, 2048> buffer{};
        ssize_t n = 0;
        // An empty datagram returns 0 and is kept as an empty string; only the -1 of a drained
        // queue ends the loop.
        while ((n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0)
            got.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        return got;
    }
};

}  // namespace net::testing

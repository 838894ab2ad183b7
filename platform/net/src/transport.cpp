/*
 * Names the reason a link was lost as a static string, with "unknown" for a value that matches no
 * case.
 */
#include "net/transport.hpp"

namespace net {

std::string_view linkLossName(LinkLoss loss) {
    switch (loss) {
        case LinkLoss::Closed:
            return "closed";
        case LinkLoss::ClosedByPeer:
            return "closed by peer";
        case LinkLoss::Timeout:
            return "timeout";
        case LinkLoss::ConnectFailed:
            return "connect failed";
    }
    return "unknown";
}

}  // namespace net

/*
 * Turns a `Status` into a short lowercase phrase for people to read. The phrases are string
 * literals, so a returned view stays valid for the whole run and no caller has to copy or free it.
 */
#include "net/status.hpp"

namespace net {

std::string_view statusName(Status status) {
    // There is no `default` label, so a compiler with switch warnings on can point out an
    // enumerator that has no phrase here. Each case returns, so none falls through into the next.
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::Truncated:
            return "truncated";
        case Status::BadTag:
            return "bad tag";
        case Status::BadLength:
            return "bad length";
        case Status::Overflow:
            return "overflow";
        case Status::BadValue:
            return "bad value";
        case Status::LimitExceeded:
            return "limit exceeded";
        case Status::BadMessage:
            return "bad message";
        case Status::NotConnected:
            return "not connected";
        case Status::AlreadyConnected:
            return "already connected";
        case Status::NotInRoom:
            return "not in a room";
        case Status::AlreadyInRoom:
            return "already in a room";
        case Status::Busy:
            return "an operation is pending";
        case Status::NotMasterClient:
            return "not the master client";
        case Status::NotOwner:
            return "not the owner";
        case Status::UnknownView:
            return "unknown view";
        case Status::ViewInUse:
            return "view id in use";
        case Status::BadViewId:
            return "bad view id";
        case Status::NotRegistered:
            return "not registered";
        case Status::WrongArguments:
            return "wrong arguments";
        case Status::TooLarge:
            return "too large";
        case Status::BadAddress:
            return "bad address";
        case Status::TransportFailed:
            return "transport failed";
    }
    // Reached when `status` holds a number that matches no case, for instance one cast from an
    // integer; the caller still gets printable text.
    return "unknown status";
}

}  // namespace net

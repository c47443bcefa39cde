#include "platform/SessionBus.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace gyrovant {

namespace {

using TClock = std::chrono::steady_clock;

// The value of key in one address entry ("unix:path=/run/bus,guid=..."), unescaped; "" when
// missing.
std::string EntryValue(const std::string& entry, const std::string& key) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos) return {};
    std::size_t at = colon + 1;
    while (at < entry.size()) {
        std::size_t end = entry.find(',', at);
        if (end == std::string::npos) end = entry.size();
        const std::string pair = entry.substr(at, end - at);
        if (pair.starts_with(key + "=")) {
            std::string value;
            for (std::size_t i = key.size() + 1; i < pair.size(); ++i) {
                if (pair[i] == '%' && i + 2 < pair.size()) {
                    value +=
                        static_cast<char>(std::strtol(pair.substr(i + 1, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    value += pair[i];
                }
            }
            return value;
        }
        at = end + 1;
    }
    return {};
}

// Waits for the descriptor until the deadline; false when the time ran out.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return false;
        pollfd poller{fd, events, 0};
        const int ready = poll(&poller, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true; // an error shows on the next call
    }
}

// Whether one unix-socket entry answers: the daemon replies to the authentication request.
// Only a connection made that then stays silent counts as not answering.
bool UnixEntryAnswers(const std::string& entry, TClock::time_point deadline) {
    std::string path = EntryValue(entry, "path");
    bool abstract = false;
    if (path.empty()) {
        path = EntryValue(entry, "abstract");
        abstract = !path.empty();
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t room = sizeof address.sun_path - (abstract ? 1 : 0);
    if (path.empty() || path.size() >= room) return true;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const socklen_t length = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size() + (abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    bool answers = true;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        // The credentials byte, then the request every client begins with.
        char uid[32];
        std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(geteuid()));
        std::string request(1, '\0');
        request += "AUTH EXTERNAL ";
        for (const char* c = uid; *c != '\0'; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            request += hex;
        }
        request += "\r\n";
        std::size_t sent = 0;
        while (answers && sent < request.size()) {
            if (!WaitFor(fd, POLLOUT, deadline)) {
                answers = false;
                break;
            }
            const ssize_t put =
                send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (put <= 0) break; // refused or reset: fails at once for the toolkit too
            sent += static_cast<std::size_t>(put);
        }
        // Any reply, or the other end closing, is an answer.
        if (answers && sent == request.size()) answers = WaitFor(fd, POLLIN, deadline);
    }
    close(fd);
    return answers;
}

const char* DeadAddress = "unix:path=/dev/null";

} // namespace

bool BusAnswers(const std::string& address, std::chrono::milliseconds bound) {
    const TClock::time_point deadline = TClock::now() + bound;
    std::size_t at = 0;
    while (at <= address.size()) {
        std::size_t end = address.find(';', at);
        if (end == std::string::npos) end = address.size();
        const std::string entry = address.substr(at, end - at);
        // libdbus takes the first entry it can connect to.
        if (entry.starts_with("unix:")) return UnixEntryAnswers(entry, deadline);
        at = end + 1;
    }
    return true;
}

void AvoidSilentBuses(std::chrono::milliseconds bound) {
    struct TBus {
        const char* Variable;
        const char* Name;
    };
    for (const TBus bus : {TBus{"DBUS_SESSION_BUS_ADDRESS", "the session bus"},
                           TBus{"AT_SPI_BUS_ADDRESS", "the accessibility bus"}}) {
        const char* value = std::getenv(bus.Variable);
        std::string address = value != nullptr ? value : "";
        // Without an address the session bus is the user's own socket, where there is one.
        if (address.empty() && std::strcmp(bus.Variable, "DBUS_SESSION_BUS_ADDRESS") == 0) {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            if (runtime != nullptr && *runtime != '\0')
                address = std::string("unix:path=") + runtime + "/bus";
        }
        if (address.empty() || BusAnswers(address, bound)) continue;
        std::fprintf(stderr,
                     "gyrovant: %s does not answer; running without assistive technology and "
                     "desktop integration\n",
                     bus.Name);
        setenv(bus.Variable, DeadAddress, 1);
    }
}

} // namespace gyrovant

#include "platform/SessionBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace gyrovant {
namespace {

using namespace std::chrono_literals;

// A listening socket; its daemon either answers every request or takes none at all, as a
// stopped daemon or a socket nobody serves.
class TBusSocket {
public:
    TBusSocket(bool answers, bool abstract) : FAbstract(abstract) {
        char folder[] = "/tmp/bus-test-XXXXXX";
        FFolder = mkdtemp(folder);
        FName = FFolder + "/bus%2dsocket"; // as an address spells "bus-socket"
        FPath = FFolder + "/bus-socket";
        FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path + (abstract ? 1 : 0), FPath.c_str());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + FPath.size() + 1);
        EXPECT_EQ(bind(FFd, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(FFd, 4), 0);
        if (answers) {
            FServer = std::thread([this] {
                const int client = accept(FFd, nullptr, nullptr);
                if (client < 0) return;
                char request[256];
                if (read(client, request, sizeof request) > 0)
                    (void)!write(client, "REJECTED EXTERNAL\r\n", 19);
                close(client);
            });
        }
    }
    ~TBusSocket() {
        shutdown(FFd, SHUT_RDWR);
        close(FFd);
        if (FServer.joinable()) FServer.join();
        unlink(FPath.c_str());
        rmdir(FFolder.c_str());
    }
    std::string Address() const { return (FAbstract ? "unix:abstract=" : "unix:path=") + FName; }

private:
    bool FAbstract;
    std::string FFolder, FName, FPath;
    int FFd = -1;
    std::thread FServer;
};

// Only a bus that takes the connection and then stays silent is left out; one that answers,
// or cannot be reached at all (which fails at once), is not.
TEST(SessionBusTest, OnlyABusThatTakesTheConnectionAndStaysSilentDoesNotAnswer) {
    for (const bool abstract : {false, true}) {
        const TBusSocket silent(false, abstract);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(BusAnswers(silent.Address() + ",guid=0123", 300ms)) << silent.Address();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

        const TBusSocket live(true, abstract);
        EXPECT_TRUE(BusAnswers(live.Address(), 5s)) << live.Address();
        // The first entry that names a socket is the one taken.
        EXPECT_FALSE(BusAnswers("tcp:host=localhost,port=1;" + silent.Address(), 300ms));
    }
    for (const char* unreachable : {"unix:path=/nonexistent/bus", "unix:path=/dev/null",
                                    "tcp:host=localhost,port=1", "autolaunch:", "", "garbage"}) {
        EXPECT_TRUE(BusAnswers(unreachable, 300ms)) << unreachable;
    }
}

} // namespace
} // namespace gyrovant

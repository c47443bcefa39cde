#pragma once
// Permission tests mean nothing to root, who may read and write any file, and CI runs as
// root. There the test body runs in a child process that has become "nobody"; the child's
// failures are printed by the child and fail the test in the parent.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gyrovant {

// Runs the body as an ordinary user; the folder (where the body works) is handed to that
// user first.
inline void AsOrdinaryUser(const std::string& folder, const std::function<void()>& body) {
    constexpr int SkippedStatus = 3;
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    ASSERT_EQ(chown(folder.c_str(), uid, gid), 0) << folder;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
            std::fprintf(stderr, "cannot become user %d\n", static_cast<int>(uid));
            _exit(2);
        }
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(testing::Test::HasFailure() ? 1 : testing::Test::IsSkipped() ? SkippedStatus : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == SkippedStatus) GTEST_SKIP() << "skipped as user " << uid;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed as user " << uid;
}

} // namespace gyrovant

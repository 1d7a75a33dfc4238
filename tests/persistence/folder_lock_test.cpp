// The folder lock: one holder at a time, a wait that gives up, and a lock that ends with its holder
// (flock counts every open of the lock file as a holder, even in one process).
#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(FolderLock, OneHolderAtATimeAndAWaitThatGivesUp) {
    TempDir dir;
    std::optional<FolderLock> first;
    {
        auto acquired = FolderLock::acquire(dir.path());
        ASSERT_TRUE(std::holds_alternative<FolderLock>(acquired));
        first = std::move(std::get<FolderLock>(acquired));
    }
    EXPECT_TRUE(folder_lock_held_elsewhere(dir.path()));

    const auto started = std::chrono::steady_clock::now();
    auto refused = FolderLock::acquire(dir.path(), 300ms);
    ASSERT_TRUE(std::holds_alternative<FolderLockRefusal>(refused));
    EXPECT_TRUE(std::get<FolderLockRefusal>(refused).held_elsewhere);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);

    first.reset();
    EXPECT_FALSE(folder_lock_held_elsewhere(dir.path()));
    EXPECT_TRUE(std::holds_alternative<FolderLock>(FolderLock::acquire(dir.path())));
}

// A holder that dies (here: a child killed while it holds the lock) blocks nobody.
TEST(FolderLock, AHolderThatDiedBlocksNobody) {
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) {
        auto held = FolderLock::acquire(dir.path());
        if (!std::holds_alternative<FolderLock>(held)) _exit(1);
        pause();
        _exit(0);
    }
    for (int i = 0; i < 500 && !folder_lock_held_elsewhere(dir.path()); ++i) usleep(10000);
    ASSERT_TRUE(folder_lock_held_elsewhere(dir.path()));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(std::holds_alternative<FolderLock>(FolderLock::acquire(dir.path())));
}

TEST(FolderLock, AFolderThatCannotHoldALockFileSaysWhy) {
    TempDir dir;
    auto refused = FolderLock::acquire(dir.path() / "missing");
    ASSERT_TRUE(std::holds_alternative<FolderLockRefusal>(refused));
    EXPECT_FALSE(std::get<FolderLockRefusal>(refused).held_elsewhere);
    EXPECT_EQ(std::get<FolderLockRefusal>(refused).description, "No such file or directory");
    EXPECT_FALSE(folder_lock_held_elsewhere(dir.path() / "missing"));
}

}  // namespace
}  // namespace kilnmoth

// Two stores into one folder from different PID namespaces (a window in a sandbox, a
// container that shares the folder), run as processes under `unshare --pid --fork
// --mount-proc`: the second one's clean-up leaves the first one's new file, which that
// store is still writing, and removes a file that no store holds. Skipped where the system
// refuses new PID namespaces.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "tests/support/FileTesting.h"

extern char** environ;

namespace vexmoor {
namespace {

using testing::contents;
using testing::Scratch;

// Starts command with descriptors 3 and 4 of the child taken from ready and go (when
// given) and stdout and stderr to err; gives its process id, 0 when it could not start.
pid_t start(const std::vector<QByteArray>& command, const QByteArray& err, int ready = -1,
            int go = -1) {
    std::vector<QByteArray> all = command;
    std::vector<char*> argv;
    for (QByteArray& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, err.constData(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (ready >= 0) posix_spawn_file_actions_adddup2(&actions, ready, 3);
    if (go >= 0) posix_spawn_file_actions_adddup2(&actions, go, 4);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

int exitStatus(pid_t pid) {
    int status = 0;
    if (pid == 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The options of unshare that give a new PID namespace here: as root, or as a user in a
// user namespace of their own; none when both are refused.
std::optional<std::vector<QByteArray>> pidNamespace(const QByteArray& err) {
    const std::vector<QByteArray> plain = {"unshare", "--pid", "--fork", "--mount-proc"};
    std::vector<QByteArray> asUser = {"unshare", "--user", "--map-root-user"};
    asUser.insert(asUser.end(), plain.begin() + 1, plain.end());
    for (const std::vector<QByteArray>& options : {plain, asUser}) {
        std::vector<QByteArray> probe = options;
        probe.push_back("true");
        if (exitStatus(start(probe, err)) == 0) return options;
    }
    return std::nullopt;
}

QList<QByteArray> newFilesIn(const Scratch& scratch) {
    QList<QByteArray> found;
    for (const QByteArray& name : scratch.names())
        if (name.contains(".vexmoor-")) found << name;
    return found;
}

TEST(StoreNamespaceTest, AStoreInAnotherPidNamespaceLeavesTheNewFileOfOneThatIsWriting) {
    Scratch scratch;
    const QByteArray err = scratch.path("err.txt");
    const std::optional<std::vector<QByteArray>> unshare = pidNamespace(err);
    if (!unshare)
        GTEST_SKIP() << "unshare --pid --fork --mount-proc is refused here (neither root nor "
                        "user namespaces): "
                     << contents(err).data();
    ASSERT_TRUE(testing::writeFile(err, ""));
    QByteArray save;
    for (int i = 0; i < 64 * 1024; ++i)
        save.append(char('A' + i % 23));
    const QByteArray source = scratch.write("source.sav", save);
    const QByteArray out = scratch.write("out.sav", "the old save");

    // The first store is held at its first write, as process 2 of its namespace (under a
    // shell), an id that no process has in the second one's namespace.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    std::vector<QByteArray> first = *unshare;
    first.insert(first.end(),
                 {"sh", "-c", "\"$0\" \"$@\"; exit $?", VEXMOOR_HELD_STORE, source, out});
    const pid_t writer = start(first, err, ready[1], go[0]);
    ASSERT_NE(writer, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << contents(err).data();
    const QList<QByteArray> writing = newFilesIn(scratch);
    ASSERT_EQ(writing.size(), 1) << writing.join(' ').data();
    // Left by a store killed outright: no store holds it.
    const QByteArray stale = ".gone.sav.vexmoor-k7.tmp";
    scratch.write(stale, "left behind");

    std::vector<QByteArray> second = *unshare;
    second.insert(second.end(), {VEXMOOR_EXECUTABLE, "expand", source, scratch.path("other.sav")});
    EXPECT_EQ(exitStatus(start(second, err)), 0) << contents(err).data();
    QList<QByteArray> left = newFilesIn(scratch);
    EXPECT_FALSE(left.contains(stale));
    ASSERT_EQ(left.size(), 1) << left.join(' ').data();
    EXPECT_TRUE(writing.contains(left[0])) << left[0].data();
    EXPECT_EQ(contents(scratch.path("other.sav")), save);

    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    EXPECT_EQ(exitStatus(writer), 0) << contents(err).data();
    EXPECT_EQ(contents(out), save);
    EXPECT_TRUE(newFilesIn(scratch).isEmpty()) << newFilesIn(scratch).join(' ').data();
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

}  // namespace
}  // namespace vexmoor

// The file writer on POSIX systems: each kind of target checked afterwards
// (content, mode, owner, links, the link itself, what else is in the
// folder). Permission cases run as an unprivileged user: "nobody" in a child
// process when the tests run as root, else the user running them.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qr/object/file_writer.h"
#include "tests/support/scratch_folder.h"

namespace varnelo::qr {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

FileWriteResult Save(const fs::path& path, const std::string& text) {
  return WriteFileSafely(path.string(), Bytes(text));
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct stat Lstat(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

struct User {
  uid_t uid;
  gid_t gid;
};

// Runs `save` in a child process, after `prepare` (which runs in the child
// too and may change its user or limits); the result comes back through a
// pipe. The test process itself keeps its user and limits.
FileWriteResult InChild(const std::function<bool()>& prepare,
                        const std::function<FileWriteResult()>& save) {
  int channel[2];
  if (::pipe(channel) != 0) return {false, "pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (!prepare()) ::_exit(2);
    const FileWriteResult result = save();
    const std::string message = result.error;
    std::size_t done = 0;
    while (done < message.size()) {
      const ssize_t n = ::write(channel[1], message.data() + done, message.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(result.ok ? 0 : 1);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    ADD_FAILURE() << "the child process did not run the save";
    return {false, "no result"};
  }
  return {WEXITSTATUS(status) == 0, message};
}

class FileWriterTest : public varnelo::testing::ScratchFolderTest {
 protected:
  // Names in `folder` (the test folder by default), sorted.
  std::set<std::string> Entries(const fs::path& folder = {}) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? dir_ : folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  // The unprivileged user: nobody when running as root, else oneself.
  static std::optional<User> Unprivileged() {
    if (::geteuid() != 0) return User{::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return std::nullopt;
    return User{nobody->pw_uid, nobody->pw_gid};
  }

  // Gives `path` to `user` (only root can give files away; for oneself the
  // files are one's own already).
  static void GiveTo(const fs::path& path, const User& user) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
    }
  }

  // Saves as `user`: in a child that became the user when running as root.
  static FileWriteResult SaveAs(const User& user, const fs::path& path, const std::string& text) {
    if (::geteuid() != 0) return Save(path, text);
    return InChild(
        [&] {
          return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
                 ::setresuid(user.uid, user.uid, user.uid) == 0;
        },
        [&] { return Save(path, text); });
  }
};

TEST_F(FileWriterTest, NewFileTakesTheUsualModeAndLeavesNothingElse) {
  const mode_t mask = ::umask(022);
  const fs::path path = dir_ / "new.bin";
  const std::string content("binary\0\xff\n", 9);
  const FileWriteResult result = Save(path, content);
  ::umask(mask);
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.error.empty());
  EXPECT_EQ(Read(path), content);
  EXPECT_EQ(Lstat(path).st_mode & 07777, 0644u);
  EXPECT_EQ(Entries(), std::set<std::string>{"new.bin"});

  // An empty content is a file of zero bytes.
  ASSERT_TRUE(Save(dir_ / "empty", ""));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "empty"));
  EXPECT_EQ(fs::file_size(dir_ / "empty"), 0u);
}

TEST_F(FileWriterTest, ReplacedFileKeepsItsModeAndIsANewFileUnderTheName) {
  for (const mode_t mode : {0600, 0640, 0664, 0755, 02750}) {
    SCOPED_TRACE(mode);
    const fs::path path = dir_ / "kept.txt";
    Write(path, "a longer old content than the new one");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const ino_t before = Lstat(path).st_ino;
    const FileWriteResult result = Save(path, "new");
    ASSERT_TRUE(result) << result.error;
    const struct stat after = Lstat(path);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_nlink, 1u);
    // Replaced through a new file, not rewritten: a reader of the old one
    // never saw half of either.
    EXPECT_NE(after.st_ino, before);
    EXPECT_EQ(Entries(), std::set<std::string>{"kept.txt"});
  }
}

TEST_F(FileWriterTest, ReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user to replace";
  const std::optional<User> nobody = Unprivileged();
  if (!nobody) GTEST_SKIP() << "this system has no user nobody";
  const fs::path path = dir_ / "theirs.txt";
  Write(path, "old");
  GiveTo(path, *nobody);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(Save(path, "new by root"));
  const struct stat after = Lstat(path);
  EXPECT_EQ(Read(path), "new by root");
  EXPECT_EQ(after.st_uid, nobody->uid);
  EXPECT_EQ(after.st_gid, nobody->gid);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(FileWriterTest, HardLinkedFileIsWrittenInPlaceForEveryName) {
  const fs::path first = dir_ / "first", second = dir_ / "second";
  Write(first, "old content that is longer");
  fs::create_hard_link(first, second);
  const ino_t inode = Lstat(first).st_ino;
  for (const std::string& content : {std::string("short"), std::string(100000, 'x')}) {
    ASSERT_TRUE(Save(second, content));
    EXPECT_EQ(Read(first), content);
    EXPECT_EQ(Read(second), content);
    EXPECT_EQ(Lstat(first).st_ino, inode);
    EXPECT_EQ(Lstat(second).st_nlink, 2u);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"first", "second"}));
}

TEST_F(FileWriterTest, SymbolicLinksAreFollowedAndStay) {
  fs::create_directories(dir_ / "real");
  const fs::path file = dir_ / "real" / "file.txt";
  Write(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  // A relative link to a link that names the file absolutely.
  fs::create_symlink(file, dir_ / "real" / "absolute");
  fs::create_symlink("real/absolute", dir_ / "relative");

  ASSERT_TRUE(Save(dir_ / "relative", "through two links"));
  EXPECT_EQ(Read(file), "through two links");
  EXPECT_EQ(Lstat(file).st_mode & 07777, 0600u);
  EXPECT_TRUE(fs::is_symlink(dir_ / "relative"));
  EXPECT_EQ(fs::read_symlink(dir_ / "relative"), "real/absolute");
  EXPECT_EQ(fs::read_symlink(dir_ / "real" / "absolute"), file);
  EXPECT_EQ(Entries(dir_ / "real"), (std::set<std::string>{"absolute", "file.txt"}));

  // A link to nothing yet makes the file it names, as a redirection would.
  fs::create_symlink("made-by-save", dir_ / "dangling");
  ASSERT_TRUE(Save(dir_ / "dangling", "made"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(Read(dir_ / "made-by-save"), "made");

  // A link to a folder is a folder; a loop of links is no file.
  fs::create_symlink("real", dir_ / "to-folder");
  EXPECT_FALSE(Save(dir_ / "to-folder", "x"));
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  const FileWriteResult loop = Save(dir_ / "loop-a", "x");
  EXPECT_FALSE(loop);
  EXPECT_NE(loop.error.find("loop-a"), std::string::npos) << loop.error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-b"));
}

TEST_F(FileWriterTest, FileInAFolderTheUserMayNotWriteIsWrittenInPlace) {
  const std::optional<User> user = Unprivileged();
  if (!user) GTEST_SKIP() << "this system has no user nobody";
  const fs::path folder = dir_ / "locked";
  fs::create_directories(folder);
  const fs::path file = folder / "mine.txt";
  Write(file, "old content, longer than the new one");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  GiveTo(file, *user);
  // The folder may be read and entered, not written.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const ino_t inode = Lstat(file).st_ino;

  const FileWriteResult result = SaveAs(*user, file, "new");
  ASSERT_TRUE(result) << result.error;
  const struct stat after = Lstat(file);
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, user->uid);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"mine.txt"});

  // A new name there cannot be made, and nothing is.
  const FileWriteResult refused = SaveAs(*user, folder / "new.txt", "x");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("new.txt"), std::string::npos) << refused.error;
  EXPECT_EQ(Entries(folder), std::set<std::string>{"mine.txt"});
}

TEST_F(FileWriterTest, FileTheUserMayNotWriteIsLeftAlone) {
  const std::optional<User> user = Unprivileged();
  if (!user) GTEST_SKIP() << "this system has no user nobody";
  // The folder is the user's: a rename would be allowed, the file says no.
  const fs::path folder = dir_ / "own";
  fs::create_directories(folder);
  GiveTo(folder, *user);
  const fs::path file = folder / "read-only.txt";
  Write(file, "keep");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  GiveTo(file, *user);
  const ino_t inode = Lstat(file).st_ino;

  const FileWriteResult result = SaveAs(*user, file, "new");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("Permission denied"), std::string::npos) << result.error;
  EXPECT_EQ(Read(file), "keep");
  EXPECT_EQ(Lstat(file).st_ino, inode);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"read-only.txt"});
}

TEST_F(FileWriterTest, FileWhoseOwnerCannotBeKeptIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a shared file of another user";
  const std::optional<User> nobody = Unprivileged();
  if (!nobody) GTEST_SKIP() << "this system has no user nobody";
  // Root's file that nobody's group may write, in nobody's folder: a new
  // file from nobody could not belong to root.
  const fs::path folder = dir_ / "shared";
  fs::create_directories(folder);
  GiveTo(folder, *nobody);
  const fs::path file = folder / "roots.txt";
  Write(file, "old");
  ASSERT_EQ(::chown(file.c_str(), 0, nobody->gid), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  const ino_t inode = Lstat(file).st_ino;

  const FileWriteResult result = SaveAs(*nobody, file, "new from nobody");
  ASSERT_TRUE(result) << result.error;
  const struct stat after = Lstat(file);
  EXPECT_EQ(Read(file), "new from nobody");
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, nobody->gid);
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"roots.txt"});
}

TEST_F(FileWriterTest, DevicesAreWrittenAndTheirErrorsReported) {
  ASSERT_TRUE(Save("/dev/null", "anything"));

  const struct stat before = Lstat("/dev/full");
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  const FileWriteResult full = Save("/dev/full", "no room");
  EXPECT_FALSE(full);
  EXPECT_EQ(full.error, "cannot write '/dev/full': " + std::string(std::strerror(ENOSPC)));
  const struct stat after = Lstat("/dev/full");
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(FileWriterTest, FifoGetsTheBytes) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // More than a pipe holds, so the writer has to wait for the reader.
  std::string content(300000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::string got;
  std::thread reader([&] { got = Read(fifo); });
  const FileWriteResult result = Save(fifo, content);
  reader.join();
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(got, content);
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
  EXPECT_EQ(Entries(), std::set<std::string>{"fifo"});
}

TEST_F(FileWriterTest, FifoWhoseReaderLeavesIsAFailureNotASignal) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char first = 0;
    EXPECT_EQ(::read(fd, &first, 1), 1);
    ::close(fd);
  });
  // SIGPIPE, were it raised, would end this test process.
  const FileWriteResult result = Save(fifo, std::string(1 << 20, 'x'));
  reader.join();
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(std::strerror(EPIPE)), std::string::npos) << result.error;
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(FileWriterTest, UnusableNamesFailAndChangeNothing) {
  fs::create_directories(dir_ / "folder");
  Write(dir_ / "plain", "plain");
  struct Case {
    std::string path;
    std::string error;  // the start of the message
  };
  const std::vector<Case> cases = {
      {"", "cannot write a file without a name"},
      {(dir_ / "folder").string(), "cannot replace '" + (dir_ / "folder").string() + "': "},
      {(dir_ / "folder").string() + "/", "cannot replace"},
      {(dir_ / "missing" / "x.txt").string(),
       "cannot create '" + (dir_ / "missing/x.txt").string()},
      {(dir_ / "plain" / "x.txt").string(), "cannot find"},
      {(dir_ / "a").string() + std::string(1, '\0') + "b", "cannot write"},
      {(dir_ / std::string(300, 'n')).string(), "cannot "},
  };
  for (const Case& c : cases) {
    const FileWriteResult result = WriteFileSafely(c.path, Bytes("x"));
    EXPECT_FALSE(result) << c.path;
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder", "plain"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(Read(dir_ / "plain"), "plain");
}

TEST_F(FileWriterTest, LongestNamesWork) {
  // 255 bytes, the usual limit of one name: the temporary name beside it is
  // short whatever the target's.
  const fs::path path = dir_ / std::string(255, 'n');
  ASSERT_TRUE(Save(path, "first"));
  ASSERT_TRUE(Save(path, "second"));
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(FileWriterTest, WriteFailureLeavesTheTargetAndNoTemporaryFile) {
  // A file size limit makes every write past 16 bytes fail (EFBIG), the
  // failure of a full disk without filling one.
  const auto limited = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  const std::string big(100, 'n');

  const fs::path single = dir_ / "single";
  Write(single, "old single");
  const ino_t singleInode = Lstat(single).st_ino;
  EXPECT_FALSE(InChild(limited, [&] { return Save(single, big); }));
  EXPECT_EQ(Read(single), "old single");
  EXPECT_EQ(Lstat(single).st_ino, singleInode);

  // Written in place, the growth is asked for before any byte changes.
  const fs::path linked = dir_ / "linked";
  Write(linked, "old linked");
  fs::create_hard_link(linked, dir_ / "other");
  const FileWriteResult inPlace = InChild(limited, [&] { return Save(linked, big); });
  EXPECT_FALSE(inPlace);
  EXPECT_EQ(inPlace.error.find("partly"), std::string::npos) << inPlace.error;
  EXPECT_EQ(Read(linked), "old linked");
  EXPECT_EQ(Read(dir_ / "other"), "old linked");

  const FileWriteResult created = InChild(limited, [&] { return Save(dir_ / "new", big); });
  EXPECT_FALSE(created);
  EXPECT_EQ(Entries(), (std::set<std::string>{"linked", "other", "single"}));
}

TEST_F(FileWriterTest, NewFilesAreCreatedUnderTheirNameAndTakenNamesSavedAsUsual) {
  const auto saveNew = [](const fs::path& path, const std::string& text) {
    return WriteNewFileSafely(path.string(), Bytes(text));
  };
  const mode_t mask = ::umask(022);
  const FileWriteResult made = saveNew(dir_ / "new.png", "new content");
  ::umask(mask);
  ASSERT_TRUE(made) << made.error;
  EXPECT_EQ(Read(dir_ / "new.png"), "new content");
  EXPECT_EQ(Lstat(dir_ / "new.png").st_mode & 07777, 0644u);

  // A taken name keeps the rules of every save: a regular file is replaced
  // (a new file under the name, its mode kept), a link followed and kept.
  Write(dir_ / "old.png", "old");
  fs::permissions(dir_ / "old.png", fs::perms(0640));
  const ino_t oldInode = Lstat(dir_ / "old.png").st_ino;
  ASSERT_TRUE(saveNew(dir_ / "old.png", "replaced"));
  EXPECT_EQ(Read(dir_ / "old.png"), "replaced");
  EXPECT_NE(Lstat(dir_ / "old.png").st_ino, oldInode);
  EXPECT_EQ(Lstat(dir_ / "old.png").st_mode & 07777, 0640u);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("sub/target.png", dir_ / "link.png");
  ASSERT_TRUE(saveNew(dir_ / "link.png", "through the link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
  EXPECT_EQ(Read(dir_ / "sub" / "target.png"), "through the link");

  // Failures: a missing folder, a folder, and an empty name.
  EXPECT_FALSE(saveNew(dir_ / "missing" / "x.png", "x"));
  EXPECT_FALSE(saveNew(dir_ / "sub", "x"));
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  EXPECT_FALSE(WriteNewFileSafely("", Bytes("x")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"link.png", "new.png", "old.png", "sub"}));
  EXPECT_EQ(Entries(dir_ / "sub"), std::set<std::string>{"target.png"});
}

TEST_F(FileWriterTest, NewFileWhoseWriteFailsIsRemovedAgain) {
  const auto limited = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  const FileWriteResult result = InChild(limited, [&] {
    return WriteNewFileSafely((dir_ / "new").string(), Bytes(std::string(100, 'n')));
  });
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("cannot create"), std::string::npos) << result.error;
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FileWriterTest, ParallelSavesIntoOneFolder) {
  constexpr int kThreads = 8, kFilesEach = 40;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string name = std::to_string(t) + "-" + std::to_string(i);
        if (!Save(dir_ / name, name)) ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  const std::set<std::string> names = Entries();
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads * kFilesEach));
  for (const std::string& name : names) EXPECT_EQ(Read(dir_ / name), name);
}

}  // namespace
}  // namespace varnelo::qr

// qrgen -o with what is already at the name: a device, a FIFO, a symbolic
// link, a file in a folder the user may not write. Each is checked
// afterwards; the qrgen run as an unprivileged user is "nobody" when the
// tests run as root.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace varnelo::qr {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string. On a FIFO the
// open blocks until a writer opens it, and the read ends when that writer closes.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Status is qrgen's exit code, or -1 when the child did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

struct User {
  uid_t uid;
  gid_t gid;
};

class QrgenOutputTest : public varnelo::testing::ScratchFolderTest {
 protected:
  // Runs qrgen with `arguments` (standard input empty), as `user` when given
  // and running as root.
  Outcome Run(const std::vector<std::string>& arguments,
              std::optional<User> user = std::nullopt) const {
    // Standard output and error go to files in the scratch folder, which are read back and deleted
    // after every run.
    const fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
    // The child only opens, duplicates, switches ids and execs, leaving by _exit, so it never runs
    // test framework code. 126 marks a failed setup and 127 a failed exec, apart from the 0 and 3
    // these tests expect.
    const pid_t child = ::fork();
    if (child == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      // The capture files are opened before the ids change, so the test's own user creates them,
      // and the open descriptors stay usable after the switch.
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
        ::_exit(126);
      // Groups are changed first and the user id last, because once setresuid gives up root the
      // process may no longer change its groups. Without root, or with no user, qrgen keeps the
      // test's ids.
      if (user && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
           ::setresuid(user->uid, user->uid, user->uid) != 0))
        ::_exit(126);
      // execv takes non-const pointers, but it only reads these strings, which stay alive in the
      // child's copy of memory.
      std::vector<char*> argv{const_cast<char*>(QRGEN_PATH)};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(QRGEN_PATH, argv.data());
      ::_exit(127);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Read(out);
    outcome.err = Read(err);
    fs::remove(out);
    fs::remove(err);
    return outcome;
  }

  // The image qrgen writes to standard output for `text`.
  std::string Image(const std::string& text) const { return Run({text}).out; }
};

// Writing to /dev/full must fail with 3, while the node stays the same character device with the
// same inode and device number. So qrgen wrote through the existing node instead of putting a new
// file in its place.
TEST_F(QrgenOutputTest, FullDeviceFailsWithThreeAndStaysADevice) {
  struct stat before {};
  ASSERT_EQ(::stat("/dev/full", &before), 0);
  const Outcome outcome = Run({"-o", "/dev/full", "x"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, "qrgen: cannot write '/dev/full': No space left on device\n");
  struct stat after {};
  ASSERT_EQ(::lstat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // /dev/null takes the write, so a device as target is not refused in itself.
  const Outcome null = Run({"-o", "/dev/null", "x"});
  EXPECT_EQ(null.status, 0) << null.err;
}

TEST_F(QrgenOutputTest, FifoReaderGetsTheImage) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // The reader starts before qrgen, because opening a FIFO for writing blocks until a reader has
  // it open. Run waits for qrgen, so reading afterwards would hang both.
  std::thread reader([&] { got = Read(fifo); });
  const Outcome outcome = Run({"-o", fifo.string(), "-s", "20", "HELLO FIFO"});
  reader.join();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(got, Run({"-s", "20", "HELLO FIFO"}).out);
  struct stat after {};
  ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

TEST_F(QrgenOutputTest, SymbolicLinkIsFollowedAndStays) {
  const fs::path file = dir_ / "file.pbm";
  std::ofstream(file) << "old";
  // Set explicitly so the mode check below does not depend on the umask.
  fs::permissions(file, fs::perms(0600));
  fs::create_symlink("file.pbm", dir_ / "link.pbm");
  const Outcome outcome = Run({"-o", (dir_ / "link.pbm").string(), "LINKED"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Read(file), Image("LINKED"));
  // The link itself remains, with its target text unchanged, and the target keeps its mode.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.pbm"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link.pbm"), "file.pbm");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
}

TEST_F(QrgenOutputTest, UnprivilegedUserWritesItsFileInAFolderItMayNotWrite) {
  // Without root the test runs as itself and Run skips the switch; as root qrgen runs as nobody.
  std::optional<User> user = User{::geteuid(), ::getegid()};
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "this system has no user nobody";
    user = User{nobody->pw_uid, nobody->pw_gid};
  }
  const fs::path folder = dir_ / "locked";
  fs::create_directories(folder);
  const fs::path file = folder / "code.pbm";
  std::ofstream(file) << "old";
  ASSERT_EQ(::chown(file.c_str(), user->uid, user->gid), 0);
  // With mode 0555 only root may add entries, so qrgen must write into the existing file rather
  // than create anything beside it.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

  const Outcome outcome = Run({"-o", file.string(), "IN PLACE"}, user);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Read(file), Image("IN PLACE"));
  const Outcome refused = Run({"-o", (folder / "new.pbm").string(), "x"}, user);
  EXPECT_EQ(refused.status, 3);
  // rfind at position 0 tests a prefix: the message starts with this text and the system's reason
  // follows.
  EXPECT_EQ(refused.err.rfind("qrgen: cannot create '" + (folder / "new.pbm").string() + "': ", 0),
            0u)
      << refused.err;
  EXPECT_FALSE(fs::exists(folder / "new.pbm"));
  // Only code.pbm is left: no temporary and no new file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

}  // namespace
}  // namespace varnelo::qr

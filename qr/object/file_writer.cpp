// The file writer's choice of route for each kind of target; the routes
// themselves are the platform's (file_writer_platform.h).
#include "qr/object/file_writer.h"

#include <chrono>
#include <random>
#include <thread>

#include "qr/object/file_writer_platform.h"

namespace varnelo::qr {

namespace file_platform {

std::string TemporaryName() {
  // Seeded once per thread from the system's entropy, the thread and the
  // clock, so that parallel saves into one folder rarely collide (and retry
  // when they do).
  thread_local std::mt19937_64 random = [] {
    std::random_device device;
    std::seed_seq seed{
        device(), device(),
        static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())),
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".~qr";
  std::uint64_t bits = random();
  for (int i = 0; i < 8; ++i, bits /= 36) name += kLetters[bits % 36];
  return name;
}

}  // namespace file_platform

FileWriteResult WriteNewFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                                   PathText text) {
  using file_platform::Step;
  if (!path.empty() && path.find('\0') == std::string::npos) {
    const Step step = file_platform::CreateExclusively(path, text, bytes);
    if (step.outcome == Step::Done) return {true, {}};
    if (step.outcome == Step::Failed)
      return {false, "cannot " + step.action + " '" + path + "': " + step.reason};
  }
  // Taken names, and the failures of unusable ones, as every save has them.
  return WriteFileSafely(path, bytes, text);
}

FileWriteResult WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                                PathText text) {
  using file_platform::Kind;
  using file_platform::Step;
  auto failed = [&path](const std::string& action, const std::string& reason) {
    return FileWriteResult{false, "cannot " + action + " '" + path + "': " + reason};
  };
  if (path.empty()) return {false, "cannot write a file without a name"};
  if (path.find('\0') != std::string::npos) return failed("write", "the name holds a zero byte");

  const file_platform::Target target = file_platform::FindTarget(path, text);
  Step step;
  switch (target.kind) {
    case Kind::Unusable:
      return failed(target.action, target.reason);
    case Kind::Folder:
      return failed("replace", "it is a folder");
    case Kind::Missing:
      step = file_platform::ReplaceThroughTemporary(target, bytes);
      // A new file has no place to be written in when the folder refuses it.
      if (step.outcome == Step::InPlaceInstead)
        step = Step::Fail("create", "the folder takes no new file");
      break;
    case Kind::Regular:
      step = file_platform::ReplaceThroughTemporary(target, bytes);
      if (step.outcome == Step::InPlaceInstead) step = file_platform::WriteInPlace(target, bytes);
      break;
    case Kind::Linked:
      // Every other name of the file sees the new content.
      step = file_platform::WriteInPlace(target, bytes);
      break;
    case Kind::Special:
      step = file_platform::WriteToSpecial(target, bytes);
      break;
  }
  if (step.outcome != Step::Done) return failed(step.action, step.reason);
  return {true, {}};
}

}  // namespace varnelo::qr

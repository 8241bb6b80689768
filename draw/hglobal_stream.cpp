/*
 * Implements HGlobalStream. CreateFromBytes allocates a zero-filled movable block, puts a stream
 * on it that does not free the block itself, and copies in the caller's bytes. Attach adopts an
 * existing stream and looks up its block. ToBytes reads the block back, cut to the stream's
 * length. Each call that installs a stream, including move assignment, calls FreeStream first, so
 * the old stream and block are let go before new ones are taken.
 */
#include "draw/hglobal_stream.h"

#include <algorithm>
#include <cstring>

namespace varnelo::draw {

namespace {
constexpr UINT kMovableZeroed = GMEM_MOVEABLE | GMEM_ZEROINIT;  // 0x42
}

HGlobalStream& HGlobalStream::operator=(HGlobalStream&& other) noexcept {
  if (this != &other) {
    FreeStream();
    memory_ = std::move(other.memory_);
    stream_ = std::move(other.stream_);
  }
  return *this;
}

IStream* HGlobalStream::CreateFromBytes(const ByteBuffer& bytes, std::optional<int> size) {
  FreeStream();
  // A negative size clamps to 0: size -5 gives an empty block and copies nothing, while size 4
  // with 10 bytes copies the first 4.
  const std::size_t blockSize = size ? static_cast<std::size_t>(std::max(*size, 0)) : bytes.size();
  win::GlobalMemory memory(GlobalAlloc(kMovableZeroed, blockSize));
  if (!memory) return nullptr;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory.get(), FALSE, &stream)) || !stream) return nullptr;
  win::ComPtr<IStream> owned(stream);
  const std::size_t count = std::min(blockSize, bytes.size());
  if (count > 0) {
    win::GlobalLockGuard lock(memory.get());
    if (!lock.data()) return nullptr;
    std::memcpy(lock.data(), bytes.data(), count);
  }
  memory_ = std::move(memory);
  stream_ = std::move(owned);
  return stream_.get();
}

void HGlobalStream::FreeStream() {
  if (!stream_) return;
  stream_.reset();
  memory_.reset();
}

std::size_t HGlobalStream::GetSize() const { return memory_ ? GlobalSize(memory_.get()) : 0; }

bool HGlobalStream::Attach(IStream* stream) {
  FreeStream();
  if (!stream) return false;
  stream_ = win::ComPtr<IStream>(stream);
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream, &memory)) || !memory) return false;
  memory_ = win::GlobalMemory(memory);
  return true;
}

ByteBuffer HGlobalStream::ToBytes() const {
  std::size_t size = GetSize();
  // GlobalSize may round the block up: the stream's own length is what was
  // written.
  STATSTG stat{};
  if (stream_ && SUCCEEDED(stream_.get()->Stat(&stat, STATFLAG_NONAME))) {
    // The smaller of stream length and block size wins: a 10-byte stream on a 16-byte block
    // returns 10 bytes.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(stat.cbSize.QuadPart, size));
  }
  if (size == 0) return {};
  win::GlobalLockGuard lock(memory_.get());
  if (!lock.data()) return {};
  const auto* data = static_cast<const std::uint8_t*>(lock.data());
  return ByteBuffer(data, data + size);
}

}  // namespace varnelo::draw

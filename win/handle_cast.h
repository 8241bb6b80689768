// Handles and small numbers that travel through 32-bit or pointer-sized
// slots. On x64 Windows, GDI and USER handles are 32-bit values: a handle
// read back from a 32-bit slot (OLE_HANDLE, LONG, a DWORD in clipboard or
// message data) is sign-extended, as the system hands them out (a handle
// with bit 31 set is 0xFFFFFFFF8xxxxxxx). Other systems that run Windows
// programs zero-extend instead, and the platform accepts either form, so
// two handles are the same handle when their low 32 bits are equal: compare
// in that form (SameHandle), never as pointers. Every such crossing goes
// through these helpers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

namespace varnelo::win {

// The 32 bits that represent a GDI or USER handle.
template <typename Handle>
requires std::is_pointer_v<Handle>
constexpr std::uint32_t HandleToUInt32(Handle handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The handle whose 32 bits are `value`, sign-extended to the pointer size.
template <typename Handle>
requires std::is_pointer_v<Handle> Handle HandleFromUInt32(std::uint32_t value) {
  return reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

// Whether `value`, read from a 32-bit slot, names `handle`.
template <typename Handle>
requires std::is_pointer_v<Handle>
constexpr bool SameHandle(Handle handle, std::uint32_t value) {
  return HandleToUInt32(handle) == value;
}

// An int kept in a pointer-sized slot (a window property, GWLP_USERDATA):
// stored sign-extended, so negative numbers come back as they went in.
inline HANDLE IntToSlot(int value) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value));
}
inline int IntFromSlot(HANDLE slot) {
  return static_cast<int>(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(slot)));
}

}  // namespace varnelo::win

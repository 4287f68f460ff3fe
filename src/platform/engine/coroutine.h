// C++20 coroutines' library side. The web toolchain's C++ library has it only as the Coroutines
// TS (<experimental/coroutine>), which the compiler accepts for C++20 coroutines too; the names
// the engine uses are brought into std there.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#pragma once

// The coroutine types under one name: libc++ 13 (the browser build's) has them only in
// <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace scene::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace scene::co
#else
#include <experimental/coroutine>
namespace scene::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace scene::co
#endif

#pragma once
// Under AddressSanitizer, time and memory are the sanitizer's rather than the
// code's: tests that bound them check what they can and leave the bounds out.
// GCC tells it by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define ZYV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZYV_UNDER_ASAN 1
#endif
#endif

namespace testsupport
{
#ifdef ZYV_UNDER_ASAN
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
} // namespace testsupport

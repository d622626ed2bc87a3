#pragma once
// HOST_ASAN is 1 in a build under AddressSanitizer, announced by GCC's macro or by clang's feature
// test, and 0 otherwise: the pools, the arena and the code overlay tell the sanitizer what they
// hand out and take back, and the leak check where the pools live.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_ASAN 1
#endif
#endif
#ifndef HOST_ASAN
#define HOST_ASAN 0
#endif

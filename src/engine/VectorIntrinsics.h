#pragma once
// The x86 vector intrinsics, for code that picks its vector form at run time (functions with
// target attributes). GCC's AVX-512 intrinsics start from undefined vectors, which its flow
// analysis reports: those warnings are off in the files that include this.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

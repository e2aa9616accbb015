#pragma once

// Declares one fuzz target:
//
//   DADUZED_FUZZ_TARGET(picture)
//   {
//       ... read data[0, size) with the reader under test ...
//       return 0;
//   }
//
// In the fuzzing build (DADUZED_FUZZ_ENGINE) the body is libFuzzer's entry point; otherwise it is registered
// by name for the corpus replay, so several targets share one executable. A target catches only the errors its
// reader documents: anything else escaping (or a crash, a sanitizer report, a hang) is a finding.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

#ifdef DADUZED_FUZZ_ENGINE
#define DADUZED_FUZZ_TARGET(name)                                                                                \
    static int fuzzTarget_##name(const uint8_t* data, size_t size);                                              \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                 \
    {                                                                                                            \
        Fuzz::startApplication(argc, argv);                                                                      \
        return 0;                                                                                                \
    }                                                                                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzTarget_##name(data, size); } \
    static int fuzzTarget_##name(const uint8_t* data, size_t size)
#else
#define DADUZED_FUZZ_TARGET(name)                                                                                \
    static int fuzzTarget_##name(const uint8_t* data, size_t size);                                              \
    static const Fuzz::Registration fuzzRegistration_##name(#name, fuzzTarget_##name);                           \
    static int fuzzTarget_##name(const uint8_t* data, size_t size)
#endif

// The C interface of the native solver shim: serialised CP-SAT model in, serialised response out.
#pragma once

#include <cstddef>
#include <cstdint>

#define KTSOLVER_EXPORT __attribute__((visibility("default")))

extern "C" {
// The shim's version text; owned by the shim.
KTSOLVER_EXPORT const char* ktsolver_version(void);
}

#pragma once
// The warning the render command gives when the environment variable QUORBIT_KERNEL (which
// forces a kernel set, for tests and benchmarks) names no set or one this processor lacks.
#include <QString>

// Empty when the variable is not set or is followed.
QString KernelRequestWarning();

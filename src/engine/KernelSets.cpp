// Which kernel set the processor can run and which one the program uses (QUORBIT_KERNEL may
// ask for one, for tests and measurements).
#include "engine/Kernels.h"

#include <cstdlib>
#include <cstring>

namespace {

bool ProcessorHas(TKernelSet set)
{
    __builtin_cpu_init();
    switch (set) {
    case ksAvx2:
        return __builtin_cpu_supports("avx2");
    case ksAvx512:
        // All four extensions are required together: a processor with avx512f but no avx512bw
        // doesn't count as having the set.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    case ksScalar:
    default:
        return true;
    }
}

struct TKernelChoice {
    TKernelSet Set = ksScalar;
    TKernelRequest Request = krNone;
};

const TKernelChoice& KernelChoice()
{
    // Made once, on the first call, and kept: later changes to the environment variable have no
    // effect.
    static const TKernelChoice choice = [] {
        TKernelChoice c;
        c.Set = ChooseKernelSet(std::getenv("QUORBIT_KERNEL"), &c.Request);
        return c;
    }();
    return choice;
}

} // namespace

bool KernelSetAvailable(TKernelSet set)
{
    static const bool avx2 = ProcessorHas(ksAvx2);
    static const bool avx512 = ProcessorHas(ksAvx512);
    return set == ksScalar || (set == ksAvx2 && avx2) || (set == ksAvx512 && avx512);
}

// Writes *request on every path, so the pointer must not be null.
TKernelSet ChooseKernelSet(const char* asked, TKernelRequest* request)
{
    TKernelSet best = ksScalar;
    // The last available entry wins, so KernelSets must list the preferred sets later.
    for (TKernelSet set : KernelSets)
        if (KernelSetAvailable(set))
            best = set;
    *request = krNone;
    // An empty variable counts as unset: krNone, not krUnknown.
    if (!asked || !*asked)
        return best;
    *request = krUnknown;
    for (TKernelSet set : KernelSets) {
        // The match is exact and case-sensitive: "AVX2" matches no name and ends as krUnknown with
        // the best set.
        if (std::strcmp(asked, KernelSetName(set)) == 0) {
            *request = KernelSetAvailable(set) ? krFollowed : krUnavailable;
            return *request == krFollowed ? set : best;
        }
    }
    return best;
}

TKernelSet BestKernelSet()
{
    return KernelChoice().Set;
}

TKernelRequest KernelSetRequest()
{
    return KernelChoice().Request;
}

// ChooseKernelSet compares the request with these strings, so renaming one changes what
// QUORBIT_KERNEL accepts.
const char* KernelSetName(TKernelSet set)
{
    switch (set) {
    case ksAvx2:
        return "avx2";
    case ksAvx512:
        return "avx512";
    case ksScalar:
    default:
        return "scalar";
    }
}

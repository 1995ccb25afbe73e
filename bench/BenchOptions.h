#pragma once
// The benchmarks' options: "--name value" pairs after the program's name. Each reading applies
// every pair of its name in the order given (so the last one counts); a name no bench reads is
// passed over, as is a name without a value at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchoptions {

class TOptions {
public:
    TOptions(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

    // Calls apply(value) for every pair named name.
    template <class Apply> void Each(const char* name, Apply apply) const
    {
        for (int i = 1; i + 1 < FArgc; i += 2)
            if (!std::strcmp(FArgv[i], name))
                apply(FArgv[i + 1]);
    }
    // A whole number, at least least.
    void Int(const char* name, int& value, int least) const
    {
        Each(name, [&](const char* text) { value = std::max(least, std::atoi(text)); });
    }
    // A number, at least least.
    void Real(const char* name, double& value, double least) const
    {
        Each(name, [&](const char* text) { value = std::max(least, std::atof(text)); });
    }
    void Text(const char* name, const char*& value) const
    {
        Each(name, [&](const char* text) { value = text; });
    }
    // "WIDTHxHEIGHT".
    void Size(const char* name, int& width, int& height) const
    {
        Each(name, [&](const char* text) { std::sscanf(text, "%dx%d", &width, &height); });
    }

private:
    int FArgc;
    char** FArgv;
};

} // namespace benchoptions

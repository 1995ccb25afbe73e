#include "app/ExplorerLaunch.h"

#include "base/AppPaths.h"

#include <QString>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef QUORBIT_EXPLORER_FROM_BIN
#define QUORBIT_EXPLORER_FROM_BIN "../libexec/quorbit"
#endif

namespace {
const char* const ExplorerName = "quorbit-explorer";

// The folder of the running executable, ending in '/'; empty if the system does not say.
std::string CommandDir()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string dir(path, size_t(length));
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
}

// dir (ending in '/') followed by the relative path, its leading "../" taken out of dir.
std::string JoinPath(std::string dir, std::string relative)
{
    while (relative.starts_with("../") && dir.size() > 1) {
        relative.erase(0, 3);
        dir.erase(dir.rfind('/', dir.size() - 2) + 1);
    }
    return dir + relative;
}

// Where the explorer may be, in the order tried, for a command in commandDir (ending in '/').
std::vector<std::string> ExplorerCandidates(const std::string& commandDir)
{
    return {commandDir + ExplorerName, JoinPath(commandDir, QUORBIT_EXPLORER_FROM_BIN "/") + ExplorerName};
}
} // namespace

int StartExplorer(char** argv)
{
    const std::string dir = CommandDir();
    if (dir.empty()) {
        std::fprintf(stderr, "quorbit: impossible de trouver le dossier du programme : %s\n",
                     std::strerror(errno));
        return 127;
    }
    setenv(ProgramDirVariable, dir.c_str(), 1);
    std::string tried;
    int error = ENOENT;
    for (const std::string& candidate : ExplorerCandidates(dir)) {
        execv(candidate.c_str(), argv);
        if (errno != ENOENT || error == ENOENT)
            error = errno;
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    std::fprintf(stderr, "quorbit: impossible de démarrer l'explorateur (%s) : %s\n", tried.c_str(),
                 std::strerror(error));
    return 127;
}

void AdoptCommandProgramDir()
{
    const QString dir = qEnvironmentVariable(ProgramDirVariable);
    if (dir.isEmpty())
        return;
    qunsetenv(ProgramDirVariable);
    AppPaths::SetProgramDirOverride(dir);
}

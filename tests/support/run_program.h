// Runs a program of the project as a separate process and collects its exit code and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// `arguments` are given to the shell as written after the quoted program path.
inline ProgramRun runProgram(const std::string& program, const std::string& arguments) {
    ProgramRun run;
    const std::string command = "'" + program + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testing_support

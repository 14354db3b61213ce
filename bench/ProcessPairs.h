#pragma once

// What the whole-process benches share: the bench pinned to one core (its children inherit
// it), a child started by fork and exec and timed from the fork to its end, with its peak
// memory, and the figure of a bench: the median of the per-pair ratios with their min and max.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace ProcessPairs {

// Pins this process to the one core it runs on, unless `taskset -c N` already pinned it.
inline void pinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1)
        return;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

struct Child {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env; // set over this process's environment
    std::string stdoutPath = "/dev/null";
    std::string stderrPath; // empty: /dev/null
};

struct Outcome {
    double seconds = -1;
    long peakKb = -1; // the child's peak resident memory
    std::string fault; // empty when the child ended with status 0

    bool ok() const { return fault.empty(); }
};

inline std::string tail(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 400 ? all.substr(all.size() - 400) : all;
}

// Starts the child; the caller waits with finish().
inline pid_t start(const Child &child)
{
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        const char *eq = std::strchr(*e, '=');
        if (!eq || !child.env.count(std::string(*e, size_t(eq - *e))))
            envText.emplace_back(*e);
    }
    for (const auto &[name, value] : child.env)
        envText.push_back(name + '=' + value);
    std::vector<char *> argv;
    for (const std::string &a : child.argv)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string err = child.stderrPath.empty() ? "/dev/null" : child.stderrPath;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(child.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || errFd < 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

inline Outcome finish(const Child &child, pid_t pid, std::chrono::steady_clock::time_point started)
{
    Outcome out;
    if (pid < 0) {
        out.fault = "fork failed";
        return out;
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        out.fault = "wait failed";
        return out;
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.fault = child.argv[0] + " ended with "
            + (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                 : "signal " + std::to_string(WTERMSIG(status)));
        if (!child.stderrPath.empty())
            out.fault += "; it said: " + tail(child.stderrPath);
    }
    return out;
}

inline Outcome run(const Child &child)
{
    const auto started = std::chrono::steady_clock::now();
    return finish(child, start(child), started);
}

struct Figure {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Figure figureOf(std::vector<double> ratios)
{
    Figure f;
    if (ratios.empty())
        return f;
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    f.median = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    f.min = ratios.front();
    f.max = ratios.back();
    return f;
}

// The pairs of a bench: one warm-up of each side, then `pairs` rounds of side A, then side B,
// each giving its measure or a fault. The ratios are A over B, round by round.
struct Pairs {
    std::vector<double> ratios;
    std::vector<double> a;
    std::vector<double> b;
    std::string fault;
};

inline Pairs inTurn(int pairs, const std::function<double(std::string &)> &sideA,
                    const std::function<double(std::string &)> &sideB)
{
    Pairs out;
    for (int round = -1; round < pairs; ++round) {
        std::string fault;
        const double a = sideA(fault);
        if (!fault.empty()) {
            out.fault = "side A: " + fault;
            return out;
        }
        const double b = sideB(fault);
        if (!fault.empty()) {
            out.fault = "side B: " + fault;
            return out;
        }
        if (round < 0)
            continue;
        out.a.push_back(a);
        out.b.push_back(b);
        out.ratios.push_back(b > 0 ? a / b : 0);
    }
    return out;
}

} // namespace ProcessPairs

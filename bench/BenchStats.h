#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>

// The figures the benchmarks print of a series of timed runs.
inline double minOf(QVector<double> v)
{
    return v.isEmpty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double medianOf(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2.0;
}

// CPU time of this thread, user and system (the kernel's lock bookkeeping
// included): steadier than the wall clock on a shared machine, and it
// leaves out waiting, for the disk or for a server.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Milliseconds since the timer started.
inline double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The median of `runs` calls of `run`, each returning its milliseconds.
template <typename F>
double median(int runs, F run)
{
    QVector<double> v;
    for (int i = 0; i < runs; ++i)
        v << run();
    return medianOf(v);
}

// A table cell: the text padded to the column's width.
inline QString pad(const QString &s, int width, bool right = false)
{
    return right ? s.rightJustified(width) : s.leftJustified(width);
}

// The process's peak resident memory since it started or since the last
// resetPeak(), and what it holds now, in KiB (Linux's /proc/self/status).
inline long statusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char line[256];
    const size_t length = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kb = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    if (f)
        std::fclose(f);
    return kb;
}

inline long peakKb()
{
    return statusKb("VmHWM");
}

inline long currentKb()
{
    return statusKb("VmRSS");
}

// Gives the heap's free memory back and starts the peak afresh from what
// the process holds now.
inline void resetPeak()
{
    malloc_trim(0);
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

#pragma once

#include <QVector>

#include <algorithm>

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

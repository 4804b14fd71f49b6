#pragma once

// Figures of a noisy machine: the median of several runs with their spread (lowest and highest),
// the runs of a figure and of its floor alternated so that whatever else the machine does falls
// on both alike.

#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

// The wall-clock seconds f takes.
inline double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline Spread SpreadOf(std::vector<double> runs) {
    if (runs.empty())
        return {};
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front(), runs.back()};
}

// "median [low-high]" scaled by `scale` (1e3 for milliseconds), `digits` after the point.
inline QString SpreadText(const Spread& s, double scale = 1, int digits = 2) {
    return QStringLiteral("%1 [%2-%3]")
        .arg(s.median * scale, 0, 'f', digits)
        .arg(s.low * scale, 0, 'f', digits)
        .arg(s.high * scale, 0, 'f', digits);
}

} // namespace bench

/*
 * Gathers timings, failures and costs under each method's name, an entry appearing with its first
 * record. Nothing here locks, so a log needs one writer at a time; merge then adds one log to
 * another.
 */
#include "host/tools/qvload/LatencyLog.h"

#include <algorithm>
#include <cmath>

void LatencyLog::success(const std::string &method, std::int64_t micros) {
    m_methods[method].micros.push_back(micros);
}

void LatencyLog::refreshed(const std::string &method, std::int64_t began, std::int64_t micros) {
    MethodLog &log = m_methods[method];
    log.micros.push_back(micros);
    log.timed.emplace_back(began, micros);
}

void LatencyLog::cost(const std::string &method, const CallCost &cost) {
    MethodLog &log = m_methods[method];
    ++log.measured;
    log.serverCpuSeconds += cost.serverCpuSeconds;
    log.serverBytes += cost.serverBytes;
    log.replyBytes += cost.replyBytes;
}

void LatencyLog::error(const std::string &method, const std::string &text) {
    MethodLog &log = m_methods[method];
    // Tests the count before this error, so later texts are counted but not kept.
    if (log.errors++ == 0)
        log.firstError = text;
}

void LatencyLog::conflict(const std::string &method) {
    ++m_methods[method].conflicts;
}

void LatencyLog::merge(LatencyLog &&other) {
    for (auto &[name, log] : other.m_methods) {
        MethodLog &mine = m_methods[name];
        mine.micros.insert(mine.micros.end(), log.micros.begin(), log.micros.end());
        mine.timed.insert(mine.timed.end(), log.timed.begin(), log.timed.end());
        // Has to come before the counts are added: afterwards mine.errors would no longer be 0 and
        // the other log's text would be lost.
        if (mine.errors == 0 && log.errors > 0)
            mine.firstError = log.firstError;
        mine.errors += log.errors;
        mine.conflicts += log.conflicts;
        mine.measured += log.measured;
        mine.serverCpuSeconds += log.serverCpuSeconds;
        mine.serverBytes += log.serverBytes;
        mine.replyBytes += log.replyBytes;
    }
}

// Nearest rank, sorting the caller's samples in place: of 10 samples, 0.5 gives rank 5, index 4.
std::int64_t percentile(std::vector<std::int64_t> &samples, double fraction) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    // Ranks count from 1; the bounds keep a fraction of 0 on the first sample and one above 1 on
    // the last.
    return samples[std::min(samples.size(), std::max<std::size_t>(rank, 1)) - 1];
}

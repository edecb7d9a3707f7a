#pragma once

// Latencies and outcomes of one desktop's calls, per business method; merged after a run.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct MethodLog {
    std::vector<std::int64_t> micros;  // successful calls
    // Refreshes: when each began (microseconds into the run) and how long it took, so that
    // those after the start-up can be told apart.
    std::vector<std::pair<std::int64_t, std::int64_t>> timed;
    std::int64_t errors = 0;
    std::int64_t conflicts = 0;  // writes refused because another desktop was first
    std::string firstError;
    // Calls whose cost on the server was measured, what they cost together, and the replies'
    // bytes (what a full read of each would have sent).
    std::int64_t measured = 0;
    double serverCpuSeconds = 0;
    std::int64_t serverBytes = 0;
    std::int64_t replyBytes = 0;
};

struct CallCost {
    double serverCpuSeconds = 0;
    std::int64_t serverBytes = 0;
    std::int64_t replyBytes = 0;
};

class LatencyLog {
public:
    void success(const std::string &method, std::int64_t micros);
    void refreshed(const std::string &method, std::int64_t began, std::int64_t micros);
    void cost(const std::string &method, const CallCost &cost);
    void error(const std::string &method, const std::string &text);
    void conflict(const std::string &method);
    void merge(LatencyLog &&other);

    const std::map<std::string, MethodLog> &methods() const { return m_methods; }

private:
    std::map<std::string, MethodLog> m_methods;
};

// The value below which `fraction` of the samples lie (nearest rank); 0 for none. Sorts.
std::int64_t percentile(std::vector<std::int64_t> &samples, double fraction);

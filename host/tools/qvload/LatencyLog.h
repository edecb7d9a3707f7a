#pragma once

// Latencies and outcomes of one desktop's calls, per business method; merged after a run.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MethodLog {
    std::vector<std::int64_t> micros;  // successful calls
    std::int64_t errors = 0;
    std::int64_t conflicts = 0;  // writes refused because another desktop was first
    std::string firstError;
};

class LatencyLog {
public:
    void success(const std::string &method, std::int64_t micros);
    void error(const std::string &method, const std::string &text);
    void conflict(const std::string &method);
    void merge(LatencyLog &&other);

    const std::map<std::string, MethodLog> &methods() const { return m_methods; }

private:
    std::map<std::string, MethodLog> m_methods;
};

// The value below which `fraction` of the samples lie (nearest rank); 0 for none. Sorts.
std::int64_t percentile(std::vector<std::int64_t> &samples, double fraction);

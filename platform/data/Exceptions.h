#pragma once

#include <stdexcept>
#include <string>

#include "qvcore_export.h"

// The platform's error classes. Messages are UTF-8.
class QV_CORE_EXPORT Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message) : std::runtime_error(message) {}
};

// A value that cannot be converted to the type asked for.
class QV_CORE_EXPORT EVariantError : public Exception {
public:
    using Exception::Exception;
};

// Dataset and recordset errors: unknown field, bad filter or sort text, no current record.
class QV_CORE_EXPORT EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// An operating-system call failed; the message carries the system's text.
class QV_CORE_EXPORT EOSError : public Exception {
public:
    EOSError(const std::string &message, int code) : Exception(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

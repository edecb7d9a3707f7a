#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

// Writes cell texts into a QString that keeps its buffer from cell to cell, so painting a cell
// allocates nothing once the buffer has grown to the longest text.
void AssignUtf8(QString &out, std::string_view utf8);

// Decimal text of an integer into a caller's buffer (at least 21 chars); returns its view.
std::string_view FormatInteger(std::int64_t value, char *buffer, std::size_t size);

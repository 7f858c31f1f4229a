/*
 * Holds the program's name and version as compile-time text.
 */
#pragma once

namespace application
{
constexpr const char* applicationName = "Zundra QX Librarian";
constexpr const char* applicationVersion = "1.0.0";
} // namespace application

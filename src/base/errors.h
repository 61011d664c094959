// Error types shared by every layer below the Qt code.
#pragma once

#include <stdexcept>
#include <string>

namespace lumvex {

// Base of the exceptions raised by the core; the message is the user-facing text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A file mask that cannot be compiled (for example an unclosed set).
class MaskError : public Error {
public:
    using Error::Error;
};

// An unknown or unusable code page name.
class CodePageError : public Error {
public:
    using Error::Error;
};

}  // namespace lumvex

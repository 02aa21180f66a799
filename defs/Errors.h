// The program's own failures. Each carries the message the user sees; the
// error boundary of every handler and command shows it and goes on.
// Anything else that reaches a boundary is a fault of the program itself.
#pragma once

#include <stdexcept>
#include <string>

namespace corvale {

class CorvaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number that does not fit its Integer or Long destination.
class OverflowError : public CorvaleError {
public:
    OverflowError() : CorvaleError("Overflow") {}
};

// A definition file holds something the program cannot take (for example an
// extent without a number); the reader names the file and line and goes on.
class DefinitionError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

// A signal or a field that does not fit the record, or raw data that gives
// no signal; the run stops.
class CapacityError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

// A file or folder that cannot be read or written.
class FileError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

}  // namespace corvale

#pragma once
#include <stdexcept>
#include <string>

// A command that cannot go on throws this with the message the user is to see;
// the application's error report shows it in a box titled "Quorvel 6".
class QuorvelError : public std::runtime_error {
public:
    explicit QuorvelError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// A programming error the program reports like any other failure.
class QuorvelAssertion : public QuorvelError {
public:
    explicit QuorvelAssertion(const std::string& message)
        : QuorvelError(message)
    {
    }
};

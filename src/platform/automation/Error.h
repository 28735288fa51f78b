// The error every automation call and script run reports: a number (a
// VBScript run-time error number, or an HRESULT from a component), its
// description and source.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace automation {

class Error : public std::exception {
public:
    Error(int32_t number, std::string description = {}, std::string source = {});
    const char* what() const noexcept override { return description.c_str(); }

    int32_t number;
    std::string description;
    std::string source;
    // Where the script was when the error happened (1-based; 0 when unknown).
    int line = 0;
    int column = 0;
    // A fatal error (the time-out) ends the run whatever the
    // script's error handling says.
    bool fatal = false;
    // Raised at compile time (syntax errors).
    bool compile = false;
    // Help topic a script gave with Err.Raise.
    std::string helpFile;
    int32_t helpContext = 0;
};

} // namespace automation

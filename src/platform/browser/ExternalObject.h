#pragma once
// What a page script reaches as window.external. The program implements it;
// the browser only carries names and strings across.
#include <stdexcept>
#include <string>
#include <vector>

class ExternalObject {
public:
    virtual ~ExternalObject() = default;
    // True when `name` is a method (window.external.Name(...)); otherwise it is
    // read and written as a property.
    virtual bool isMethod(const std::string& name) const = 0;
    // Failures are reported by throwing; the page sees a script error with the
    // exception's text.
    virtual std::string getProperty(const std::string& name) = 0;
    virtual void putProperty(const std::string& name, const std::string& value) = 0;
    virtual std::string callMethod(const std::string& name, const std::vector<std::string>& args) = 0;
};

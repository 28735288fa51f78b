#pragma once
// What a page script reaches as window.external. The program implements it;
// the browser only carries names and values across.
#include <stdexcept>
#include <string>
#include <vector>

// A value handed to a page: text, or a number or a Boolean, so that page
// scripts can compute and test with results as they would with the program's
// own values ("False" as text would be true in a JavaScript test).
struct ExternalValue {
    enum class Kind { Text, Number, Boolean };
    ExternalValue() = default;
    ExternalValue(std::string t)
        : text(std::move(t))
    {
    } // NOLINT: text is the usual case
    ExternalValue(const char* t)
        : text(t)
    {
    } // NOLINT
    static ExternalValue number(double n)
    {
        ExternalValue v;
        v.kind = Kind::Number;
        v.numberValue = n;
        return v;
    }
    static ExternalValue boolean(bool b)
    {
        ExternalValue v;
        v.kind = Kind::Boolean;
        v.booleanValue = b;
        return v;
    }
    Kind kind = Kind::Text;
    std::string text;
    double numberValue = 0;
    bool booleanValue = false;
};

class ExternalObject {
public:
    virtual ~ExternalObject() = default;
    // True when `name` is a method (window.external.Name(...)); otherwise it is
    // read and written as a property.
    virtual bool isMethod(const std::string& name) const = 0;
    // Failures are reported by throwing; the page sees a script error with the
    // exception's text.
    virtual ExternalValue getProperty(const std::string& name) = 0;
    virtual void putProperty(const std::string& name, const std::string& value) = 0;
    virtual ExternalValue callMethod(const std::string& name, const std::vector<std::string>& args) = 0;
};

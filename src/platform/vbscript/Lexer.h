// Splits VBScript source into tokens. Names are kept with their spelling and
// a lower-case copy; keywords are names the parser recognises by text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace vbs {

enum class Tok : uint8_t {
    Name, // identifier or keyword (lower in `lower`)
    Number, // value in `value`
    String, // value in `value`
    Date, // value in `value`
    Op, // punctuation in `text`: + - * / \ ^ & = <> < > <= >= ( ) , . and ".name"
    Newline, // end of line or ':'
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text; // as written (operators, names)
    std::string lower; // names: lower-case
    automation::Variant value;
    int line = 1;
    int column = 1;
    bool spaceBefore = false; // whitespace precedes the token
    bool colon = false; // a Newline token that was ':'
    bool bracketed = false; // a name written in [ ]: never a keyword
    bool afterName = false; // a number ".5" written right after a name: an argument
};

// Throws automation::Error (compile) on an invalid character, an
// unterminated string or an invalid number or date.
std::vector<Token> tokenize(std::string_view src);

} // namespace vbs

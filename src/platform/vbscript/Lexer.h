// Splits VBScript source into tokens. Names are kept with their spelling and
// a lower-case copy; a name that spells a keyword carries it as a Kw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace vbs {

enum class Kw : uint8_t {
    None, // not a keyword (or a name in [ ])
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Default,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Error,
    Exit,
    Explicit,
    False,
    For,
    Function,
    Get,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Preserve,
    Private,
    Property,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Step,
    Stop,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

// Keywords that are names wherever the grammar does not expect them.
bool isContextual(Kw k);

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
    Kw kw = Kw::None; // names: the keyword they spell
};

// Throws automation::Error (compile) on an invalid character, an
// unterminated string or an invalid number or date.
std::vector<Token> tokenize(std::string_view src);

} // namespace vbs

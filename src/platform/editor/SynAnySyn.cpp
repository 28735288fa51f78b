#include "platform/editor/SynAnySyn.h"

#include "platform/text/CaseTable.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kKindNames[] = { "Comment", "Identifier", "Key", "Constant", "Object", "Number", "Space",
    "String", "Symbol", "Entity", "Variables", "Dot" };

// The lexer state: which block comment or CDATA section is open (an index into
// kBlockForms), and whether the line ends inside a tag.
enum : int { NoBlock = 0, BlockMask = 7, InTag = 8 };

// What opens and closes a block, how its inside and its two ends look, and the
// comment form that switches it on (or markup).
constexpr int kOnInMarkup = TSynAnySyn::CommentFormCount;
struct BlockForm {
    std::string_view open, close;
    TSynAnySyn::Kind inside, ends;
    int switchedOnBy;
};
// By block state; a CDATA section is text kept as it is, so it looks like a string.
constexpr BlockForm kBlockForms[] = {
    {},
    { "(*", "*)", TSynAnySyn::Comment, TSynAnySyn::Comment, TSynAnySyn::Ansi },
    { "{", "}", TSynAnySyn::Comment, TSynAnySyn::Comment, TSynAnySyn::Pas },
    { "/*", "*/", TSynAnySyn::Comment, TSynAnySyn::Comment, TSynAnySyn::C },
    { "<!--", "-->", TSynAnySyn::Comment, TSynAnySyn::Comment, TSynAnySyn::Html },
    { "<![CDATA[", "]]>", TSynAnySyn::String, TSynAnySyn::Symbol, kOnInMarkup },
};
constexpr int kBlockCount = int(std::size(kBlockForms));
// The characters a block may open with, so that most tokens need not try each form.
constexpr auto kBlockStarts = [] {
    std::array<bool, 256> starts {};
    for (const BlockForm& f : kBlockForms)
        if (!f.open.empty())
            starts[static_cast<unsigned char>(f.open.front())] = true;
    return starts;
}();
static_assert(kBlockCount <= BlockMask + 1 && (BlockMask | InTag) < (1 << TSynAnySyn::kStateBits));

// The lengths a hexadecimal colour may have: #rgb, #rgba, #rrggbb, #rrggbbaa.
constexpr std::size_t kHexColorDigits[] = { 3, 4, 6, 8 };
// After an id these go on with its selector; after a colour they never come.
constexpr std::string_view kSelectorGoesOn = "-.:[";

// After these a "/" divides; after any other symbol it opens a regular expression.
constexpr std::string_view kOperandEnds = ")]}";

bool isWordStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool isWordChar(unsigned char c)
{
    return isWordStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// A short loop rather than a library search: it runs for every symbol.
bool isOneOf(char c, std::string_view set)
{
    for (char s : set)
        if (c == s)
            return true;
    return false;
}

// The format's own lines: a section is the whole line "[name]" (any case); its
// key lines run to the first line without "="; its word list to the first empty
// line or line with "[".
struct HighlighterText {
    std::vector<std::string> lines;

    long section(const std::string& name) const
    {
        const std::string header = "[" + name + "]";
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (textcase::SameText(lines[i], header))
                return long(i);
        return -1;
    }
    std::optional<std::string> value(const std::string& sectionName, const std::string& key) const
    {
        const long s = section(sectionName);
        if (s < 0)
            return std::nullopt;
        for (std::size_t i = std::size_t(s) + 1; i < lines.size(); ++i) {
            const auto eq = lines[i].find('=');
            if (eq == std::string::npos)
                break;
            if (textcase::SameText(std::string_view(lines[i]).substr(0, eq), key))
                return lines[i].substr(eq + 1);
        }
        return std::nullopt;
    }
    bool flag(const std::string& sectionName, const std::string& key) const
    {
        auto v = value(sectionName, key);
        return v && textcase::SameText(*v, "true");
    }
    TSynAnySyn::WordSet words(const std::string& sectionName) const
    {
        TSynAnySyn::WordSet set;
        const long s = section(sectionName);
        if (s < 0)
            return set;
        for (std::size_t i = std::size_t(s) + 1; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.empty() || l.find('[') != std::string::npos)
                break;
            set.insert(textcase::UpperCase(l.substr(0, l.find('='))));
        }
        return set;
    }
};

struct NamedColor {
    const char* name;
    QRgb rgb;
};

// The toolkit's standard colours and the system colours a light desktop shows.
constexpr NamedColor kNamedColors[] = {
    { "clBlack", 0x000000 },
    { "clMaroon", 0x800000 },
    { "clGreen", 0x008000 },
    { "clOlive", 0x808000 },
    { "clNavy", 0x000080 },
    { "clPurple", 0x800080 },
    { "clTeal", 0x008080 },
    { "clGray", 0x808080 },
    { "clGrey", 0x808080 },
    { "clSilver", 0xC0C0C0 },
    { "clRed", 0xFF0000 },
    { "clLime", 0x00FF00 },
    { "clYellow", 0xFFFF00 },
    { "clBlue", 0x0000FF },
    { "clFuchsia", 0xFF00FF },
    { "clAqua", 0x00FFFF },
    { "clLtGray", 0xC0C0C0 },
    { "clDkGray", 0x808080 },
    { "clWhite", 0xFFFFFF },
    { "clMoneyGreen", 0xC0DCC0 },
    { "clSkyBlue", 0xA6CAF0 },
    { "clCream", 0xFFFBF0 },
    { "clMedGray", 0xA0A0A4 },
    { "clWindow", 0xFFFFFF },
    { "clWindowText", 0x000000 },
    { "clBtnFace", 0xF0F0F0 },
    { "clBtnText", 0x000000 },
    { "clBtnShadow", 0xA0A0A0 },
    { "clBtnHighlight", 0xFFFFFF },
    { "clHighlight", 0x3399FF },
    { "clHighlightText", 0xFFFFFF },
    { "clGrayText", 0x6D6D6D },
    { "clInfoBk", 0xFFFFE1 },
    { "clInfoText", 0x000000 },
    { "clMenu", 0xF0F0F0 },
    { "clMenuText", 0x000000 },
    { "clCaptionText", 0x000000 },
    { "clActiveCaption", 0x99B4D1 },
    { "clInactiveCaption", 0xBFCDDB },
    { "clAppWorkSpace", 0xABABAB },
    { "clBackground", 0x000000 },
    { "cl3DDkShadow", 0x696969 },
    { "cl3DLight", 0xE3E3E3 },
};

} // namespace

TSynAnySyn::TSynAnySyn()
{
    // The component's own look before any file is read.
    attributes[Comment] = { Italic, QColor(), QColor(0x80, 0x80, 0x80) };
    attributes[Key] = { Bold, QColor(), QColor() };
    attributes[String] = { 0, QColor(), QColor(0x00, 0x00, 0xFF) };
    attributes[Number] = { 0, QColor(), QColor(0x80, 0x00, 0x80) };
}

const char* TSynAnySyn::KindName(int kind)
{
    return kKindNames[kind];
}

std::optional<QColor> TSynAnySyn::ParseColor(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text[0] == '$' || text[0] == '-' || isDigit(static_cast<unsigned char>(text[0]))) {
        long long v = 0;
        const bool hex = text[0] == '$';
        std::size_t i = hex ? 1 : (text[0] == '-' ? 1 : 0);
        if (i >= text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            int d = -1;
            if (isDigit(c))
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return std::nullopt;
            v = v * (hex ? 16 : 10) + d;
            if (v > 0xFFFFFFFFLL)
                return std::nullopt;
        }
        if (text[0] == '-')
            return std::nullopt; // the system colour numbers have no meaning here
        // Blue, green, red from the top byte down.
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    for (const NamedColor& c : kNamedColors)
        if (textcase::SameText(text, c.name))
            return QColor::fromRgb(c.rgb);
    // Web colour names, with or without the toolkit's "cl".
    std::string web(text);
    if (web.size() > 2 && textcase::SameText(web.substr(0, 2), "cl"))
        web = web.substr(2);
    QColor named = QColor::fromString(QString::fromLatin1(web.c_str()));
    if (named.isValid() && web.find('#') == std::string::npos)
        return named;
    return std::nullopt;
}

void TSynAnySyn::LoadFromFile(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    LoadFromText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void TSynAnySyn::LoadFromText(std::string_view text)
{
    HighlighterText f { textcase::SplitLines(text) };
    for (int k = 0; k < KindCount; ++k) {
        Attribute& a = attributes[std::size_t(k)];
        if (auto style = f.value(kKindNames[k], "Style"); style && !style->empty()) {
            unsigned s = 0;
            if (style->find("bold") != std::string::npos)
                s |= Bold;
            if (style->find("italic") != std::string::npos)
                s |= Italic;
            if (style->find("underline") != std::string::npos)
                s |= Underline;
            a.style = s;
        }
        if (auto bg = f.value(kKindNames[k], "Background"); bg && !bg->empty())
            if (auto c = ParseColor(*bg))
                a.background = *c;
        if (auto fg = f.value(kKindNames[k], "Foreground"); fg && !fg->empty())
            if (auto c = ParseColor(*fg))
                a.foreground = *c;
    }
    const char* forms[] = { "ansi", "pas", "c", "asm", "bas", "vb", "hash", "cpp", "sql", "html" };
    for (int i = 0; i < CommentFormCount; ++i)
        comments[std::size_t(i)] = f.flag("CommentStyle", forms[i]);
    markup = f.flag("Switches", "markup");
    entity = f.flag("Switches", "entity");
    dollarVariables = f.flag("Switches", "dollarvariables");
    activeDot = f.flag("Switches", "activedot");
    regexLiterals = f.flag("Switches", "regexliterals");
    hexColors = f.flag("Switches", "hexcolors");
    doubleQuotes = f.flag("String Delimiter", "Double Quotes");
    singleQuotes = f.flag("String Delimiter", "Single Quotes");
    backslashEscapes = f.flag("String Delimiter", "Backslash Escapes");
    keywords = f.words("Keywords");
    constants = f.words("Constants");
    objects = f.words("Objects");
}

TSynAnySyn::Kind TSynAnySyn::wordKind(const char* word, std::size_t length, bool inTag) const
{
    // In markup only the words inside tags are names; the rest is text.
    if (markup && !inTag)
        return Identifier;
    char upper[64];
    if (length > sizeof upper)
        return Identifier;
    for (std::size_t i = 0; i < length; ++i)
        upper[i] = static_cast<char>(textcase::UpCase(static_cast<unsigned char>(word[i])));
    const std::string_view w(upper, length);
    if (keywords.find(w) != keywords.end())
        return Key;
    if (constants.find(w) != constants.end())
        return Constant;
    if (objects.find(w) != objects.end())
        return Object;
    // Names a markup file makes up itself (XML elements and attributes,
    // custom HTML attributes) are still names, not plain text.
    return markup ? Object : Identifier;
}

// One call of Lex: the text, the kinds it fills and where it has got to. Its
// parts are inline, as they run for every token of megabyte lines.
struct TSynAnySyn::LineScan {
    const TSynAnySyn& syn;
    const char* t;
    std::size_t n;
    std::uint8_t* kinds;
    int block;
    bool inTag;
    std::size_t i = 0;
    // Whether an operand may start here, so that a "/" opens a regular expression.
    bool operandNext = true;
    // A "/" without its end on the line was division; looking again for an end
    // would cost a pass over the rest of the line each time.
    bool regexFailed = false;

    unsigned char at(std::size_t k) const { return static_cast<unsigned char>(t[k]); }
    bool startsWith(std::string_view s) const
    {
        return n - i >= s.size() && std::memcmp(t + i, s.data(), s.size()) == 0;
    }
    void take(std::size_t to, Kind kind)
    {
        std::memset(kinds + i, kind, to - i);
        i = to;
    }
    std::size_t wordEnd(std::size_t from) const
    {
        while (from < n && isWordChar(at(from)))
            ++from;
        return from;
    }

    int run();
    void continueBlock();
    bool openBlock();
    bool lineComment() const;
    bool otherToken();
    bool tagBracket();
    bool quoted();
    bool entityReference();
    bool variable();
    bool dot();
    bool regexLiteral();
    bool hexColor();
    bool number();
    bool word();
};

int TSynAnySyn::LineScan::run()
{
    while (i < n) {
        if (block != NoBlock) {
            continueBlock();
            continue;
        }
        if (at(i) <= 32) {
            std::size_t j = i;
            while (j < n && at(j) <= 32)
                ++j;
            take(j, Space);
            continue;
        }
        const std::size_t start = i;
        // Most tokens are words and numbers, and nothing else starts with a
        // letter or a digit.
        if (!word() && !number()) {
            if (openBlock())
                continue;
            if (lineComment()) {
                take(n, Comment);
                break;
            }
            if (!otherToken())
                take(i + 1, Symbol);
        }
        if (syn.regexLiterals) {
            const Kind kind = Kind(kinds[start]);
            operandNext = kind == Key || (kind == Symbol && !isOneOf(t[i - 1], kOperandEnds));
        }
    }
    return block | (inTag ? InTag : 0);
}

inline void TSynAnySyn::LineScan::continueBlock()
{
    const BlockForm& form = kBlockForms[block];
    const std::size_t close = std::string_view(t, n).find(form.close, i);
    if (close == std::string_view::npos) {
        take(n, form.inside);
        return;
    }
    take(close, form.inside);
    take(close + form.close.size(), form.ends);
    block = NoBlock;
}

inline bool TSynAnySyn::LineScan::openBlock()
{
    if (!kBlockStarts[at(i)])
        return false;
    for (int form = NoBlock + 1; form < kBlockCount; ++form) {
        const BlockForm& f = kBlockForms[form];
        if (t[i] != f.open.front())
            continue;
        const bool on = f.switchedOnBy == kOnInMarkup ? syn.markup : syn.comments[std::size_t(f.switchedOnBy)];
        if (on && startsWith(f.open)) {
            take(i + f.open.size(), f.ends);
            block = form;
            return true;
        }
    }
    return false;
}

inline bool TSynAnySyn::LineScan::lineComment() const
{
    const unsigned char c = at(i);
    return ((syn.comments[Asm] || syn.comments[Bas]) && c == ';') || (syn.comments[Vb] && c == '\'')
        || (syn.comments[Hash] && c == '#') || (syn.comments[Cpp] && startsWith("//"))
        || (syn.comments[Sql] && startsWith("--"));
}

// The token at i that is not a word or a number, when it is not a lone symbol.
inline bool TSynAnySyn::LineScan::otherToken()
{
    return tagBracket() || quoted() || entityReference() || variable() || dot() || regexLiteral() || hexColor();
}

inline bool TSynAnySyn::LineScan::tagBracket()
{
    if (!syn.markup)
        return false;
    if (at(i) == '<') {
        inTag = true;
        std::size_t j = i + 1;
        while (j < n && (t[j] == '/' || t[j] == '!' || t[j] == '?'))
            ++j;
        take(j, Symbol);
        return true;
    }
    if (inTag && at(i) == '>') {
        inTag = false;
        take(i + 1, Symbol);
        return true;
    }
    return false;
}

inline bool TSynAnySyn::LineScan::quoted()
{
    const char quote = t[i];
    const bool delimiter = quote == (syn.doubleQuotes ? '"' : '\'') || (syn.singleQuotes && quote == '\'');
    // Between the tags of a page a quote is the reader's punctuation.
    if (!delimiter || (syn.markup && !inTag))
        return false;
    std::size_t j = i + 1;
    while (j < n && t[j] != quote)
        j += syn.backslashEscapes && t[j] == '\\' ? 2 : 1;
    take(std::min(j + 1, n), String);
    return true;
}

inline bool TSynAnySyn::LineScan::entityReference()
{
    if (!syn.entity || at(i) != '&')
        return false;
    std::size_t j = i + 1;
    if (j < n && t[j] == '#')
        ++j;
    j = wordEnd(j);
    if (j < n && t[j] == ';' && j > i + 1)
        take(j + 1, Entity);
    else
        take(i + 1, Symbol);
    return true;
}

inline bool TSynAnySyn::LineScan::variable()
{
    if (!syn.dollarVariables || at(i) != '$' || i + 1 >= n || !isWordChar(at(i + 1)))
        return false;
    take(wordEnd(i + 1), Variables);
    return true;
}

inline bool TSynAnySyn::LineScan::dot()
{
    if (!syn.activeDot || at(i) != '.' || i + 1 >= n || !isWordStart(at(i + 1)))
        return false;
    take(wordEnd(i + 1), Dot);
    return true;
}

// "/" up to the next "/" that no backslash escapes and no character class
// holds, then its flags; a comment's "//" and "/*" were taken before.
inline bool TSynAnySyn::LineScan::regexLiteral()
{
    if (!syn.regexLiterals || !operandNext || regexFailed || at(i) != '/')
        return false;
    bool inClass = false;
    std::size_t j = i + 1;
    for (; j < n; ++j) {
        if (t[j] == '\\')
            ++j;
        else if (t[j] == '[')
            inClass = true;
        else if (t[j] == ']')
            inClass = false;
        else if (t[j] == '/' && !inClass)
            break;
    }
    if (j >= n) {
        regexFailed = true;
        return false;
    }
    ++j;
    while (j < n && isLetter(at(j)))
        ++j;
    take(j, String);
    return true;
}

inline bool TSynAnySyn::LineScan::hexColor()
{
    if (!syn.hexColors || at(i) != '#')
        return false;
    std::size_t j = i + 1;
    while (j < n && isHexDigit(at(j)))
        ++j;
    const std::size_t digits = j - i - 1;
    if (std::find(std::begin(kHexColorDigits), std::end(kHexColorDigits), digits) == std::end(kHexColorDigits)
        || (j < n && (isWordChar(at(j)) || isOneOf(t[j], kSelectorGoesOn))))
        return false; // an id such as #main, #f00-bar or #abc.note
    take(j, Number);
    return true;
}

inline bool TSynAnySyn::LineScan::number()
{
    if (!isDigit(at(i)))
        return false;
    std::size_t j = i + 1;
    while (j < n && (isWordChar(at(j)) || t[j] == '.'))
        ++j;
    // Between the tags of a page a number is part of the reader's text.
    take(j, syn.markup && !inTag ? Identifier : Number);
    return true;
}

inline bool TSynAnySyn::LineScan::word()
{
    if (!isWordStart(at(i)))
        return false;
    // A hyphen between letters belongs to the word (font-size, http-equiv),
    // and so does a colon inside a tag (xsl:template).
    auto joins = [&](std::size_t k) {
        return (t[k] == '-' || (t[k] == ':' && inTag)) && k + 1 < n && isLetter(at(k + 1)) && isLetter(at(k - 1));
    };
    std::size_t j = i + 1;
    while (j < n && (isWordChar(at(j)) || joins(j)))
        ++j;
    const Kind kind = syn.wordKind(t + i, j - i, inTag);
    take(j, kind);
    return true;
}

int TSynAnySyn::Lex(const char* t, std::size_t n, int state, std::uint8_t* kinds) const
{
    // A state from elsewhere (a line state another lexer wrote) falls back to none.
    int block = state & BlockMask;
    if (block >= kBlockCount)
        block = NoBlock;
    LineScan scan { *this, t, n, kinds, block, (state & InTag) != 0 };
    return scan.run();
}

#include "platform/editor/SynAnySyn.h"

#include "platform/text/CaseTable.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kKindNames[] = { "Comment", "Identifier", "Key", "Constant", "Object", "Number", "Space",
    "String", "Symbol", "Entity", "Variables", "Dot" };

// Comment state inside the lexer state: which block comment is open.
enum : int { NoBlock = 0, AnsiBlock = 1, PasBlock = 2, CBlock = 3, HtmlBlock = 4, BlockMask = 7, InTag = 8 };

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
    doubleQuotes = f.flag("String Delimiter", "Double Quotes");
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

int TSynAnySyn::Lex(const char* t, std::size_t n, int state, std::uint8_t* kinds) const
{
    int block = state & BlockMask;
    bool inTag = (state & InTag) != 0;
    const char quote = doubleQuotes ? '"' : '\'';
    auto fill = [&](std::size_t from, std::size_t to, Kind k) { std::memset(kinds + from, k, to - from); };
    auto startsWith = [&](std::size_t i, const char* s) {
        const std::size_t len = std::strlen(s);
        return i + len <= n && std::memcmp(t + i, s, len) == 0;
    };
    std::size_t i = 0;
    while (i < n) {
        if (block != NoBlock) {
            const char* close = block == AnsiBlock ? "*)" : block == PasBlock ? "}" : block == CBlock ? "*/" : "-->";
            std::size_t j = i;
            while (j < n && !startsWith(j, close))
                ++j;
            if (j < n) {
                j += std::strlen(close);
                block = NoBlock;
            }
            fill(i, j, Comment);
            i = j;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c <= 32) {
            std::size_t j = i;
            while (j < n && static_cast<unsigned char>(t[j]) <= 32)
                ++j;
            fill(i, j, Space);
            i = j;
            continue;
        }
        if (comments[Ansi] && startsWith(i, "(*")) {
            block = AnsiBlock;
            fill(i, i + 2, Comment);
            i += 2;
            continue;
        }
        if (comments[Html] && startsWith(i, "<!--")) {
            block = HtmlBlock;
            fill(i, i + 4, Comment);
            i += 4;
            continue;
        }
        if (comments[Pas] && c == '{') {
            block = PasBlock;
            fill(i, i + 1, Comment);
            ++i;
            continue;
        }
        if (comments[C] && startsWith(i, "/*")) {
            block = CBlock;
            fill(i, i + 2, Comment);
            i += 2;
            continue;
        }
        if (((comments[Asm] || comments[Bas]) && c == ';') || (comments[Vb] && c == '\'')
            || (comments[Hash] && c == '#') || (comments[Cpp] && startsWith(i, "//"))
            || (comments[Sql] && startsWith(i, "--"))) {
            fill(i, n, Comment);
            break;
        }
        if (markup && c == '<') {
            inTag = true;
            std::size_t j = i + 1;
            while (j < n && (t[j] == '/' || t[j] == '!' || t[j] == '?'))
                ++j;
            fill(i, j, Symbol);
            i = j;
            continue;
        }
        if (markup && inTag && c == '>') {
            inTag = false;
            fill(i, i + 1, Symbol);
            ++i;
            continue;
        }
        if (c == static_cast<unsigned char>(quote)) {
            std::size_t j = i + 1;
            while (j < n && t[j] != quote)
                ++j;
            if (j < n)
                ++j;
            fill(i, j, String);
            i = j;
            continue;
        }
        if (entity && c == '&') {
            std::size_t j = i + 1;
            if (j < n && t[j] == '#')
                ++j;
            while (j < n && isWordChar(static_cast<unsigned char>(t[j])))
                ++j;
            if (j < n && t[j] == ';' && j > i + 1) {
                fill(i, j + 1, Entity);
                i = j + 1;
            } else {
                fill(i, i + 1, Symbol);
                ++i;
            }
            continue;
        }
        if (dollarVariables && c == '$' && i + 1 < n && isWordChar(static_cast<unsigned char>(t[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && isWordChar(static_cast<unsigned char>(t[j])))
                ++j;
            fill(i, j, Variables);
            i = j;
            continue;
        }
        if (activeDot && c == '.' && i + 1 < n && isWordStart(static_cast<unsigned char>(t[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && isWordChar(static_cast<unsigned char>(t[j])))
                ++j;
            fill(i, j, Dot);
            i = j;
            continue;
        }
        if (isDigit(c)) {
            std::size_t j = i + 1;
            while (j < n && (isWordChar(static_cast<unsigned char>(t[j])) || t[j] == '.'))
                ++j;
            // Between the tags of a page a number is part of the reader's text.
            fill(i, j, markup && !inTag ? Identifier : Number);
            i = j;
            continue;
        }
        if (isWordStart(c)) {
            std::size_t j = i + 1;
            // A hyphen between letters belongs to the word (font-size, http-equiv),
            // and so does a colon inside a tag (xsl:template).
            auto joins = [&](std::size_t k) {
                return (t[k] == '-' || (t[k] == ':' && inTag)) && k + 1 < n
                    && isLetter(static_cast<unsigned char>(t[k + 1])) && isLetter(static_cast<unsigned char>(t[k - 1]));
            };
            while (j < n && (isWordChar(static_cast<unsigned char>(t[j])) || joins(j)))
                ++j;
            fill(i, j, wordKind(t + i, j - i, inTag));
            i = j;
            continue;
        }
        fill(i, i + 1, Symbol);
        ++i;
    }
    return block | (inTag ? InTag : 0);
}

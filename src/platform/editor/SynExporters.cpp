/*
 * Writes StyledText as a complete HTML page or an RTF document. Both walk each line's runs, each
 * run carrying a style index into the text's styles. Run bytes are decoded with styledtext::decode
 * and escaped for the target format. HTML collects one CSS class per style used in a first pass,
 * then writes a style sheet and a pre block of spans. RTF builds its body first, because the
 * colour table is only complete after every run has registered its colours.
 */
#include "platform/editor/SynExporters.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Points per pixel at 96 pixels an inch, with 72 points to the inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// HTML's sizes 1 to 7 in CSS.
constexpr std::array<const char*, 7> kHtmlSizes
    = { "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large" };

std::string webColor(const QColor& c)
{
    char text[8];
    // Uppercase hex with the alpha dropped: (255, 0, 0) gives "#FF0000". The 8-byte buffer holds
    // "#", six digits and the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red(), c.green(), c.blue());
    return text;
}

struct Entity {
    char16_t character;
    const char* text;
};
// Only these four characters are replaced; anything else, including an apostrophe, is written
// unchanged.
constexpr Entity kHtmlEntities[] = { { '&', "&amp;" }, { '<', "&lt;" }, { '>', "&gt;" }, { '"', "&quot;" } };

std::string htmlEscaped(std::string_view bytes)
{
    // Decoding lets each UTF-16 unit be compared with the table, and toStdString writes UTF-8,
    // matching the page's charset meta tag.
    const QString shown = styledtext::decode(bytes);
    QString out;
    out.reserve(shown.size());
    for (QChar c : shown) {
        const auto entity = std::find_if(std::begin(kHtmlEntities), std::end(kHtmlEntities),
            [c](const Entity& e) { return e.character == c.unicode(); });
        if (entity == std::end(kHtmlEntities))
            out += c;
        else
            out += QLatin1String(entity->text);
    }
    return out.toStdString();
}

// A style's look in CSS; empty when it is the text's own look.
std::string cssOf(const TextStyle& s, const QColor& textColor, bool useBackground)
{
    std::string css;
    // A foreground that is invalid or equal to the text colour adds nothing, so a plain run ends
    // up with no class.
    if (s.foreground.isValid() && s.foreground != textColor)
        css += "color: " + webColor(s.foreground) + "; ";
    if (useBackground && s.background.isValid())
        css += "background-color: " + webColor(s.background) + "; ";
    if (s.font.bold())
        css += "font-weight: bold; ";
    if (s.font.italic())
        css += "font-style: italic; ";
    if (s.font.underline())
        css += "text-decoration: underline; ";
    // Every entry ends in "; ". Dropping the last space leaves, for bold and italic, "font-weight:
    // bold; font-style: italic;".
    if (!css.empty())
        css.pop_back();
    return css;
}

std::string rtfEscaped(std::string_view bytes)
{
    std::string out;
    const QString shown = styledtext::decode(bytes);
    for (QChar c : shown) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax, so they are escaped. A tab becomes the \tab control
        // word, whose trailing space ends the word.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // RTF numbers a character by a signed 16-bit value; "?" is what a
            // reader without Unicode shows instead.
            out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?";
        }
    }
    return out;
}

} // namespace

TSynExporter::TSynExporter()
{
    Font = QFont(QStringLiteral("Courier New"));
    // Set in pixels, so pointSize takes the pixel branch: 17 px gives 12.75 pt, and RTF writes
    // \fs26.
    Font.setPixelSize(17);
}

double TSynExporter::pointSize() const
{
    // pixelSize() is -1 for a font sized in points, which falls back to pointSizeF.
    return Font.pixelSize() > 0 ? Font.pixelSize() * kPointsPerPixel : Font.pointSizeF();
}

std::string TSynExporterHTML::ExportAll(const StyledText& text) const
{
    const QColor textColor = Qt::black;
    // One class per look, numbered by the style it comes from.
    std::map<int, std::string> classes;
    // The std::map orders the classes by style index and keeps a single entry per style, however
    // many runs use it.
    for (std::size_t i = 0; i < text.lines.size(); ++i)
        for (const StyledText::Run& r : text.runs(i))
            if (!classes.count(r.style))
                classes[r.style] = cssOf(text.style(r.style), textColor, UseBackground);

    // Clamped to 1..7, then made 0-based: 3 gives "medium", 0 gives "x-small" and 9 gives
    // "xxx-large".
    const std::size_t size = std::size_t(std::clamp(FontSize, 1, int(kHtmlSizes.size())) - 1);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
        + htmlEscaped(Title.toStdString()) + "</title>\n<style>\nbody { background-color: " + webColor(Color)
        + "; }\npre { font-family: '" + Font.family().toStdString() + "', monospace; font-size: " + kHtmlSizes[size]
        + "; color: " + webColor(textColor) + "; }\n";
    // A style whose look adds nothing gets no rule and no span.
    for (const auto& [style, css] : classes)
        if (!css.empty())
            out += ".s" + std::to_string(style) + " { " + css + " }\n";
    out += "</style>\n</head>\n<body>\n<pre>";
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        // A newline goes between lines, not after the last; pre keeps it.
        if (i)
            out += '\n';
        for (const StyledText::Run& r : text.runs(i)) {
            // Every run's style is already in the map from the first pass, so operator[] adds no
            // entry here.
            if (classes[r.style].empty())
                out += htmlEscaped(r.bytes);
            else
                out += "<span class=\"s" + std::to_string(r.style) + "\">" + htmlEscaped(r.bytes) + "</span>";
        }
    }
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

std::string TSynExporterRTF::ExportAll(const StyledText& text) const
{
    // The colour table: entry 0 is the reader's own colour, so numbers start at 1.
    std::vector<QRgb> colors;
    // Finds or appends the colour and returns its position plus 1, because the table starts with
    // an empty entry. Black is 1, a first red is 2, and black again is 1.
    auto colorIndex = [&colors](const QColor& c) {
        const QRgb rgb = c.rgb();
        auto at = std::find(colors.begin(), colors.end(), rgb);
        if (at == colors.end())
            at = colors.insert(colors.end(), rgb);
        return int(at - colors.begin()) + 1;
    };
    // Registered first, so black is always index 1, the fallback used for runs without a
    // foreground.
    colorIndex(Qt::black);
    std::string body;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        for (const StyledText::Run& r : text.runs(i)) {
            const TextStyle& s = text.style(r.style);
            std::string group = "{\\cf" + std::to_string(colorIndex(s.foreground.isValid() ? s.foreground : Qt::black));
            if (UseBackground && s.background.isValid())
                group += "\\highlight" + std::to_string(colorIndex(s.background));
            if (s.font.bold())
                group += "\\b";
            if (s.font.italic())
                group += "\\i";
            if (s.font.underline())
                group += "\\ul";
            // Each run is its own group, so closing it ends its colour and font styles. The space
            // ends the last control word before the text.
            body += group + " " + rtfEscaped(r.bytes) + "}";
        }
        if (i + 1 < text.lines.size())
            body += "\\par\n";
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fmodern\\fcharset0 "
        + rtfEscaped(Font.family().toStdString()) + ";}}\n{\\colortbl ;";
    // Written in insertion order, which matches the numbers colorIndex returned.
    for (QRgb c : colors)
        out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue"
            + std::to_string(qBlue(c)) + ";";
    out += "}\n{\\info{\\title " + rtfEscaped(Title.toStdString()) + "}}\n";
    // \fs is in half-points: 12.75 pt gives lround(25.5) = 26.
    out += "\\pard\\plain\\f0\\fs" + std::to_string(std::lround(pointSize() * 2)) + "\n" + body + "\n}\n";
    return out;
}

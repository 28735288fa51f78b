#include "filetools/Thumbnails.h"

#include "base/Paths.h"
#include "base/vopStrings.h"

#include <QUrl>

namespace thumbnails {
namespace {

std::string escapeHtml(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string fileAddress(const std::string& path)
{
    return escapeHtml(QUrl::fromLocalFile(PathToQString(path)).toString(QUrl::FullyEncoded).toStdString());
}

} // namespace

bool isPicture(const std::string& name)
{
    const std::string ext = vopStrings::LowerCase(vopStrings::ExtractFileExt(name));
    if (ext.size() < 2)
        return false;
    return std::string("[bmp][gif][jpg][png]").find("[" + ext.substr(1) + "]") != std::string::npos;
}

std::string page(const std::string& folder, const std::vector<std::string>& paths)
{
    std::string body = "<p style=\"font-family:arial;font-size:10pt;\">Thumbnails from directory: " + escapeHtml(folder)
        + "</p><table><tr>";
    std::size_t count = 0;
    for (const std::string& path : paths) {
        const std::string name = paths::ExtractFileName(path);
        const std::string address = fileAddress(path);
        body += "<td valign=\"top\"><span style=\"font-family:arial;font-size:8pt;\">" + escapeHtml(name)
            + "</span><br><a href=\"" + address + "\" target=\"_blank\"><img src=\"" + address
            + "\" width=\"100\" border=\"0\"></a></td>";
        if (++count % 6 == 0)
            body += "</tr>\r\n<tr>";
    }
    if (count % 6 != 0)
        for (std::size_t i = count % 6; i < 6; ++i)
            body += "<td>&nbsp;</td>";
    body += "</tr></table>\r\n";
    return "<html><head><title>Thumbnails</title></head>\r\n<body>\r\n" + body + "\r\n</body></html>";
}

} // namespace thumbnails

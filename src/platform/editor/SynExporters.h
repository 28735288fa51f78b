#pragma once
// The exporters: the editor's text with its highlighter's colours and font
// styles as a complete HTML page or as an RTF document that word processors
// open. Both take the text as the editor shows it (see StyledText).
#include "platform/editor/StyledText.h"

#include <QColor>
#include <QFont>

#include <string>

class TSynExporter {
public:
    virtual ~TSynExporter() = default;

    // The page's background.
    QColor Color = Qt::white;
    // The text's font; its size is taken in pixels at 96 dots an inch.
    QFont Font;
    QString Title = QStringLiteral("Untitled");
    // Whether a style's own background colour is written.
    bool UseBackground = false;
    // What a save dialog offers, in Qt's form.
    virtual std::string DefaultFilter() const = 0;
    virtual std::string DefaultExtension() const = 0;

    // The whole document for the text.
    virtual std::string ExportAll(const StyledText& text) const = 0;

protected:
    TSynExporter();
    // The font's height in points.
    double pointSize() const;
};

class TSynExporterHTML : public TSynExporter {
public:
    // The size of the text in HTML's old scale of 1 to 7 (3 is the browser's normal).
    int FontSize = 3;
    std::string DefaultFilter() const override { return "HTML Document (*.htm *.html)"; }
    std::string DefaultExtension() const override { return ".html"; }
    std::string ExportAll(const StyledText& text) const override;
};

class TSynExporterRTF : public TSynExporter {
public:
    std::string DefaultFilter() const override { return "Rich Text Format (*.rtf)"; }
    std::string DefaultExtension() const override { return ".rtf"; }
    std::string ExportAll(const StyledText& text) const override;
};

#pragma once
// What the editing windows are built with: controls at their designed
// places, the designed sans-serif font, and the program's byte texts shown in
// Qt's controls as UTF-8.
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace editingparts {

template <typename Control> Control* placed(QWidget* parent, const char* name, const QRect& at)
{
    auto* c = new Control(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(at);
    return c;
}

// "MS Sans Serif" at a pixel height, or the system's sans-serif font.
inline QFont sansSerif(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

inline QString shown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

inline std::string bytesOf(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace editingparts

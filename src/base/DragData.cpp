#include "base/DragData.h"

#include <QDataStream>
#include <QIODevice>

namespace DragData {

namespace {

struct Payload {
    QByteArray source, path, text;
};

Payload read(const QMimeData* data)
{
    Payload p;
    if (!data || !data->hasFormat(QLatin1String(kMimeType)))
        return p;
    QByteArray bytes = data->data(QLatin1String(kMimeType));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> p.source >> p.path >> p.text;
    return p;
}

std::string str(const QByteArray& b)
{
    return std::string(b.constData(), std::size_t(b.size()));
}

} // namespace

QMimeData* Make(const std::string& source, const std::string& path, const std::string& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QByteArray::fromStdString(source) << QByteArray::fromStdString(path) << QByteArray::fromStdString(text);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kMimeType), bytes);
    return data;
}

std::string SourceOf(const QMimeData* data)
{
    return str(read(data).source);
}
std::string PathOf(const QMimeData* data)
{
    return str(read(data).path);
}
std::string TextOf(const QMimeData* data)
{
    return str(read(data).text);
}

} // namespace DragData

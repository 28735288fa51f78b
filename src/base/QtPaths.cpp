#include "base/Paths.h"

#include <QFile>
#include <QString>

namespace paths {

QString PathToQString(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

std::string QStringToPath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace paths

/*
 * Converts between Qt and engine strings by copying bytes; text goes through Latin-1, and paths go
 * through QFile's file-name encoding in both directions.
 */
#include "KDSQStringToVTString.h"

#include <QByteArray>
#include <QFile>

namespace {
VTString FromBytes(const QByteArray& bytes) {
    VTString result;
    result.Set(bytes.constData(), bytes.size());
    return result;
}
}  // namespace

VTString KDSQStringToVTString(const QString& text) { return FromBytes(text.toLatin1()); }

VTString KDSQPathToVTString(const QString& path) { return FromBytes(QFile::encodeName(path)); }

QString KDSVTPathToQString(const VTString& path) { return QFile::decodeName(QByteArray(path.GetStr())); }

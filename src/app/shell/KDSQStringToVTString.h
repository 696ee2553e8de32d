// Qt strings to engine strings: text through its Latin-1 bytes, file paths
// through the file system's encoding.
#pragma once

#include <QString>

#include "VTOString.h"

VTString KDSQStringToVTString(const QString& text);
VTString KDSQPathToVTString(const QString& path);
// Back: an engine path in the file system's encoding to a Qt string.
QString KDSVTPathToQString(const VTString& path);

#pragma once

#include <QByteArray>
#include <QString>

#include "layout.h"

namespace mj {

// Reads the stored window layout. Throws ELayoutError naming what is wrong, so a broken
// resource stops the program with a message instead of a half-built window.
Layout ParseLayout(const QByteArray& json);
Layout LoadStoredLayout(const QString& resource = QStringLiteral(":/layout.json"));

} // namespace mj

#pragma once

#include <QIcon>
#include <QString>

// Icons of the main window's commands: the desktop theme's icon where the theme has one, else a
// picture of the widget style. None for keys without an icon.
namespace shell {

QIcon IconaVoce(const QString& chiave);

// The picture of an attachment row (the register's attachment grid).
QIcon IconaAllegato();

} // namespace shell

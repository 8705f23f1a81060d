#pragma once
// The program's pictures from packages of the system: command icons from a freedesktop icon theme
// and country flags, the same on every desktop.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vx {

// The icon theme the program draws its commands with: the light or the dark variant, looked up in
// the system's icon folder whatever theme the desktop uses.
void useIconTheme(bool dark);
QString iconThemeName(bool dark);

// A command icon of the theme by its freedesktop name (null when the theme has none).
QIcon themeIcon(const QString &name);

// The theme icon of a window's command by the command's name ("acnSaveClose", "acnDelete", ...), the
// same picture for the same command in every window; null for a command without one.
QIcon commandIcon(const QString &actionName);

// The flag of a country by its two-letter code (lower case), 16 by 11 pixels; null when missing.
QPixmap countryFlag(const QString &code);

} // namespace vx

#pragma once
#include <QFont>
#include <QStringList>

namespace vx {

// The families of the interface font, in order of preference: the program's own face where the
// system has it, then the Noto faces, whose Arabic and Traditional Chinese members draw the texts
// of those languages (without them the system's fallback would pick any face that has the glyphs).
const QStringList &interfaceFontFamilies();

// A font of the interface families at a pixel size.
QFont interfaceFont(int pixelSize);

// Gives the application's default font the interface families, keeping its size.
void applyInterfaceFont();

} // namespace vx

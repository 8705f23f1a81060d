/*
 * Builds fonts from one shared list of families, so single fonts and the application's default try
 * the same faces in the same order.
 */
#include "platform/ui/InterfaceFont.h"

#include <QApplication>

namespace vx {

const QStringList &interfaceFontFamilies()
{
    static const QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans CJK TC"),
                                      QStringLiteral("DejaVu Sans")};
    return families;
}

QFont interfaceFont(int pixelSize)
{
    QFont f;
    f.setFamilies(interfaceFontFamilies());
    f.setPixelSize(pixelSize);
    return f;
}

void applyInterfaceFont()
{
    // Starting from the current default keeps its weight and style as well.
    QFont f = QApplication::font();
    f.setFamilies(interfaceFontFamilies());
    QApplication::setFont(f);
}

} // namespace vx

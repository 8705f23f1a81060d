#pragma once
// The web links of the program's data (catalogue pages, shops, mail addresses): which addresses
// may be opened, and the one way every window opens them.
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// The address a web-link text opens: the text trimmed and without surrounding double quotes;
// http, https, ftp and mailto addresses as they stand, an address without a scheme as http. No
// address for any other scheme, for an address without a host, for a mail address that asks for an
// attachment, or for a blank text.
std::optional<QUrl> WebLinkUrl(const QString &Text);

// Opens a web-link text's address with the desktop's handler (openWithDesktop: a message when no
// program takes it); anything WebLinkUrl refuses is refused with a message over Parent, a blank
// text does nothing. True when the address was handed on. Every window that opens links from data
// opens them here.
bool OpenCheckedWebLink(QWidget *Parent, const QString &Text);

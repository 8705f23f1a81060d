#pragma once
// The keys the collection browser keeps in its section ("Collection") of General.ini.
#include <QStringList>

QStringList browserSettingsKeys();

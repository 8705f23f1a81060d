#pragma once
// A reading statement on an attachment of its own, in a read-only transaction of its own, whose
// rows are fetched through the engine's object interface. A row fetched this way costs the client
// library neither an allocation nor a lock shared by the process, so cursors on several threads
// read side by side without waiting for each other.
#include <QString>
#include <QVariant>
#include <memory>

namespace vx {

class FbReadCursor {
public:
    // Attaches to the file at database, starts the transaction, prepares sql and opens its rows.
    // Raises FbError when any of it fails, leaving nothing attached.
    FbReadCursor(const QString &database, const QString &sql);
    // Ends the transaction and detaches.
    ~FbReadCursor();
    FbReadCursor(const FbReadCursor &) = delete;
    FbReadCursor &operator=(const FbReadCursor &) = delete;

    // The next row; false after the last.
    bool fetch();
    int columnCount() const;
    // Values as FbStatement gives them; only after a fetch that gave a row.
    QVariant value(int index) const;
    bool isNull(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx

#pragma once
// A reading statement on an attachment of its own, in a read-only transaction of its own, whose
// rows are fetched through the engine's object interface. A row fetched this way costs the client
// library neither an allocation nor a lock shared by the process, so cursors on several threads
// read side by side without waiting for each other.
//
// The attachment a cursor ends with is kept idle for a few seconds and taken by the next cursor on
// the same file, which then spends no time attaching. Idle attachments are let go when they have
// waited long enough, when the last connection to their file closes, when anyone asks whether the
// file is attached (FbConnection::isAttached, before the file is replaced or restored) and when the
// engine shuts down; one whose file was replaced since is never taken again.
#include <QString>
#include <QVariant>
#include <memory>

namespace vx {

class FbConnection;

class FbReadCursor {
public:
    // Attaches to the file at database, starts the transaction, prepares sql and opens its rows.
    // Raises FbError when any of it fails, leaving nothing attached.
    FbReadCursor(const QString &database, const QString &sql);
    // The same on owner's file, for a reading that is part of work on owner: owner's
    // cancelOperation() (from any thread) ends this cursor's statement as well, and its attachment
    // is then let go rather than kept for the next cursor.
    FbReadCursor(FbConnection &owner, const QString &sql);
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

    // The cursors made with owner as their owner still running (tests wait for them).
    static int sideReads(const FbConnection &owner);

    // The idle attachments kept for the file at database (every file when empty).
    static int idleAttachments(const QString &database = QString());
    // Detaches the idle attachments to the file at database (every file when empty); attachments
    // in use at the time are detached when their cursor ends instead of being kept.
    static void releaseIdleAttachments(const QString &database = QString());

private:
    friend class FbConnection;
    void open(const QString &database, const QString &sql);
    // Asks the engine to end the statements running on the attachments of owner's cursors (from
    // any thread).
    static void cancelSideReads(const FbConnection &owner);
    class SideReads;

    struct Impl;
    class IdleAttachments;
    std::unique_ptr<Impl> d;
    FbConnection *m_owner = nullptr;
};

} // namespace vx

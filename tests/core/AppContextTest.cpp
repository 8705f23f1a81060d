/*
 * Checks how a context object rules the lifetime of what it owns and what Settings() returns, and
 * how the user's folder path is filled in. Settings() throws while no context exists, and a nested
 * context stands in front of the outer one until its scope ends. Owned test objects write their
 * names into a shared list as they are destroyed, so the order of freeing can be read afterwards.
 * The folder test removes the documents folder for a while and has to put it back.
 */
#include "TestSupport.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "core/Services.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using vx::AppContext;

namespace {
// The list is held by reference and written to in the destructor, so it must outlive each Tracked.
// That is why the test declares it before the block that holds the context.
struct Tracked {
    Tracked(QStringList &log, QString name) : log(log), name(std::move(name)) {}
    ~Tracked() { log << name; }
    QStringList &log;
    QString name;
};
} // namespace

TEST(AppContextTest, ObjectsAreFreedInReverseOrderAndTheSettingsLast)
{
    EXPECT_EQ(AppContext::currentOrNull(), nullptr);
    EXPECT_THROW(Settings(), std::logic_error);
    QStringList freed;
    {
        AppContext ctx;
        EXPECT_EQ(&AppContext::current(), &ctx);
        ctx.own(new Tracked(freed, QStringLiteral("strings")));
        // A unique_ptr and a raw pointer are both handed over for good and join one common order
        // of freeing.
        ctx.own(std::make_unique<Tracked>(freed, QStringLiteral("styles")));
        ctx.own(new Tracked(freed, QStringLiteral("data")));
        // a fresh settings object: every value zero, empty or false
        EXPECT_TRUE(Settings().UserStuffPath.isEmpty());
        EXPECT_EQ(Settings().ApplicationLanguage, 0);
        EXPECT_FALSE(Settings().SortOmitWord.has_value());
        Settings().AppGroup = QStringLiteral("2015");
        ctx.databaseDialogs().DatabaseNotExists = [](const QString &, const QString &) { return 1; };
        {
            // a nested context (a test inside a running program) hides the outer one, its
            // plugged-in dialogs too
            AppContext inner;
            EXPECT_TRUE(Settings().AppGroup.isEmpty());
            EXPECT_FALSE(AppContext::current().databaseDialogs().DatabaseNotExists);
        }
        EXPECT_EQ(Settings().AppGroup, QStringLiteral("2015"));
        ASSERT_TRUE(ctx.databaseDialogs().DatabaseNotExists);
        EXPECT_EQ(ctx.databaseDialogs().DatabaseNotExists(QString(), QString()), 1);
        // services do nothing until plugged in
        auto w = ctx.busy().show(vx::IBusyService::Kind::Progress, QStringLiteral("Updating Database..."));
        // With no service plugged in, the returned window still remembers the position it is
        // given, so working code needs no check for a missing service.
        w->setProgressPosition(3);
        EXPECT_EQ(w->progressPosition(), 3);
        EXPECT_EQ(ctx.mainWindow().widget(), nullptr);
        // Clears the plugged-in dialogs while the context itself still lives. The list checked
        // after the block holds each name once, so the context's own end must not free the objects
        // again.
        ctx.releaseObjects();
        EXPECT_FALSE(ctx.databaseDialogs().DatabaseNotExists);
    }
    EXPECT_EQ(freed, (QStringList{QStringLiteral("data"), QStringLiteral("styles"), QStringLiteral("strings")}));
    EXPECT_EQ(AppContext::currentOrNull(), nullptr);
}

TEST(KvxSettingsTest, UserFolderIsMadeInTheDocumentsFolderOrLeftEmpty)
{
    AppContext ctx;
    TSettings &s = Settings();
    ASSERT_TRUE(PrepareUserStuffPath(s));
    EXPECT_EQ(s.UserStuffPath, UserDocumentsFolder() + QStringLiteral("Varnex/"));
    EXPECT_TRUE(QDir(s.UserStuffPath).exists());
    // an existing value is kept as it is
    s.UserStuffPath = QStringLiteral("/somewhere/else/");
    EXPECT_TRUE(PrepareUserStuffPath(s));
    EXPECT_EQ(s.UserStuffPath, QStringLiteral("/somewhere/else/"));

    // a documents folder that cannot hold the user folder (a plain file stands in its place)
    const QString docs = UserDocumentsFolder();
    // The folder path ends with a slash, which a plain file's name cannot have: "/a/docs/" becomes
    // "/a/docs".
    const QString docsDir = docs.chopped(1);
    // The folder has to go first, since no file can be created under a name that a folder holds.
    ASSERT_TRUE(QDir(docsDir).removeRecursively());
    {
        QFile blocker(docsDir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // A path left in place would be accepted as it is, and the failing branch would not be
    // reached.
    s.UserStuffPath.clear();
    EXPECT_FALSE(PrepareUserStuffPath(s));
    EXPECT_TRUE(s.UserStuffPath.isEmpty());
    // The blocking file must be gone before mkpath can make a folder of the same name.
    QFile::remove(docsDir);
    QDir().mkpath(docsDir);
}

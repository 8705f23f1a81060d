/*
 * Cuts a script into single statements and executes them one by one on the connection. The
 * splitter walks the text once, copying quoted text and comments as whole pieces so that a
 * terminator inside them ends nothing. The runner goes on after a failed statement, keeping its
 * text and message, so one pass collects the errors of the whole script.
 */
#include "FbScript.h"
#include "FbConnection.h"
#include "FbError.h"

#include <QRegularExpression>

namespace vx {

QStringList FbScript::split(const QString &script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*(\\S*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString term = QStringLiteral(";");
    QString current;
    const int n = int(script.size());

    // Ends the statement gathered so far; blank text, as between two terminators, adds nothing.
    auto finish = [&]() {
        const QString text = current.trimmed();
        current.clear();
        if (text.isEmpty())
            return;
        // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^": "^" becomes the
        // terminator and the line is not passed on as a statement.
        const auto m = setTerm.match(text);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        statements << text;
    };

    int i = 0;
    while (i < n) {
        const QChar c = script[i];
        // A statement that begins with SET TERM ends at the old terminator; check before quotes.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    // A doubled quote stands for one inside the text: 'it''s' is one piece.
                    if (j + 1 < n && script[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // Without a closing quote j is n, and the rest of the script is taken.
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // The newline is left to the loop, so it still separates the words around the comment.
            int j = int(script.indexOf(QLatin1Char('\n'), i));
            if (j < 0) j = n;
            // Comments inside a statement are kept (a trigger body may carry them); between
            // statements they are dropped.
            if (!current.trimmed().isEmpty())
                current += script.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = int(script.indexOf(QStringLiteral("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            if (!current.trimmed().isEmpty())
                current += script.mid(i, j - i);
            i = j;
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            finish();
            i += int(term.size());
            continue;
        }
        current += c;
        ++i;
        // "SET TERM ^ ;" is itself ended by the old terminator, which the loop above handles.
    }
    // The last statement needs no terminator.
    finish();
    return statements;
}

bool FbScript::run(const QString &script) { return run(split(script)); }

// True for an empty list too; skipped commits are not counted as executed.
bool FbScript::run(const QStringList &statements)
{
    m_errors.clear();
    m_executed = 0;
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : statements) {
        if (commit.match(statement).hasMatch())
            continue; // every statement is committed anyway
        try {
            m_connection.executeImmediate(statement);
            ++m_executed;
        } catch (const FbError &e) {
            m_errors.append({statement, e.message()});
        }
    }
    return m_errors.isEmpty();
}

} // namespace vx

#pragma once
// Reads a delimited text file record by record without holding it in memory. The file is UTF-8
// (with or without signature) when every byte sequence in it is valid UTF-8, otherwise
// Windows-1252. A record is split at the delimiter only; a value that begins with the qualifier
// runs to the matching qualifier (a doubled qualifier stands for one), may hold the delimiter and
// line breaks, and loses its qualifiers. Without a qualifier nothing is quoted.
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <memory>

class DelimitedTextReader {
public:
    // qualifier: QChar() for none.
    DelimitedTextReader(QChar delimiter, QChar qualifier);

    // Opens the file and finds its encoding (reading it once). False with error() when it cannot be
    // read or is no text file.
    bool open(const QString &path);
    // The next record; false at the end of the file or on an error (error() then says why; a
    // quoted value that is never closed is one).
    bool next(QStringList &fields);
    QString error() const { return m_error; }
    bool isUtf8() const { return m_utf8; }
    // The file's line on which the last record returned began (from 1).
    int lineNumber() const { return m_recordLine; }

private:
    bool fill();

    QChar m_delimiter;
    QChar m_qualifier;
    QFile m_file;
    bool m_utf8 = true;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    int m_line = 1;
    int m_recordLine = 0;
    QString m_error;
};

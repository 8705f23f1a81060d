/*
 * Builds the file's bytes in memory and hands them whole to replaceFileContents.
 */
#include "SampleDataFile.h"

#include "platform/io/FileReplacement.h"

bool WriteSampleDataFile(const QString &FileName, const QList<SampleDataRecord> &Records, QString *Error)
{
    return vx::replaceFileContents(FileName, SampleDataBytes(Records), Error);
}

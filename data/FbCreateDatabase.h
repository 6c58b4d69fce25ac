#pragma once

#include <QString>

// Makes a new, empty database file on the embedded engine, in the character set the attachments
// speak (TFbAttachment::kCharacterSet), and leaves it closed. The terminal makes only files of
// its own this way, never a database of the business suite. Throws EDbError with the engine's
// text as detail; a file already at the path is an error and stays as it was.
void createEmbeddedDatabase(const QString &path, const QString &userName);

// The parts of saving a file that need the core library: libxml2 documents through the one
// writer (file/AtomicFile.h), and the words that tell a failed save to the person, in the
// program's language.
#pragma once

#include "base/ErrorXML.h"
#include "file/AtomicFile.h"
#include "text/DBString.h"

#include <libxml/tree.h>

#include <string>

// Saves the document whole or not at all: UTF-8 (or `encoding`), indented unless `options`
// says otherwise (libxml2's xmlSaveOption bits, XML_SAVE_FORMAT by default). 0 when the
// file was written, else the error number (CAtomicFile).
int XMLSaveDocFile(xmlDoc* doc, const std::string& path, CAtomicFile::typMode mode = CAtomicFile::modeKeep,
                   const char* encoding = "utf-8", int options = -1);

// "The file was not saved: <path> - <reason>" in the program's language (string table and
// FileErrorReason). `lead` replaces the first words with another text of the tables.
DBString SaveFailureText(const std::string& path, int error, int lead = 0);

// The model's log line of a structure file that could not be written: "Error save to ",
// the path and, when known (error not 0), the reason.
DBString ErrorSaveToText(const std::string& path, int error);

// The exception of a library save that failed: the text of `lead` (a document's save by
// default), the path and the reason (code 0: the reason is in the text already).
ErrorXML SaveError(const std::string& path, int error, int lead = 0);

// String-table id of the first words of SaveFailureText.
enum : int
{
    IDS_FILE_NOT_SAVED = 41400,
};

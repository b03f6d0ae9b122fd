// Path splitting and text conversion shared by the form generator and the report viewer.
//
// Splits a path into directory (with its trailing slash), name and extension
// (without its point). Backslashes count as slashes and come out as slashes;
// a drive prefix stays part of the directory.
#pragma once

#include <string>

void _splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext);
void _wsplitpath(const std::wstring& path, std::wstring& dir, std::wstring& name, std::wstring& ext);

// UTF-8 bytes of a wide text (characters UTF-8 cannot encode become "?").
std::string WideToUtf8(const std::wstring& s);
// Wide text of a UTF-8 byte text, decoded the way the readers decode files.
std::wstring Utf8ToWide(const std::string& s);

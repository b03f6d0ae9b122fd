// Path splitting shared by the form generator and the report viewer.
//
// Splits a path into directory (with its trailing slash), name and extension
// (without its point). Backslashes count as slashes and come out as slashes;
// a drive prefix stays part of the directory.
#pragma once

#include <string>

void _splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext);
void _wsplitpath(const std::wstring& path, std::wstring& dir, std::wstring& name, std::wstring& ext);

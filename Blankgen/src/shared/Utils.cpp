#include "Utils.h"

#include <algorithm>

namespace {

template <class S>
void SplitPath(const S& path, S& dir, S& name, S& ext)
{
    using C = typename S::value_type;
    dir.clear();
    name.clear();
    ext.clear();
    S rest = path;
    std::replace(rest.begin(), rest.end(), C('\\'), C('/'));
    const auto slash = rest.rfind(C('/'));
    if (slash != S::npos) {
        dir = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    const auto point = rest.rfind(C('.'));
    if (point == S::npos) {
        name = rest;
    } else {
        name = rest.substr(0, point);
        ext = rest.substr(point + 1);
    }
}

} // namespace

void _splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext)
{
    SplitPath(path, dir, name, ext);
}

void _wsplitpath(const std::wstring& path, std::wstring& dir, std::wstring& name, std::wstring& ext)
{
    SplitPath(path, dir, name, ext);
}

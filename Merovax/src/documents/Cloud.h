#pragma once
// The configurator's dispatch-network model: the server's structure (GetStruct, SetStruct),
// plus the two files in which a dispatcher console keeps one team (the structure file, root
// "PULT", and the users file, root "Protect"), a model file and a model file without users.

#include "model/Root.h"

class CCloud : public TAVRCloud::CCloudB
{
public:
    CCloud() = default;
    ~CCloud() override = default;

    // To the error log (a box when show).
    void PutLog(const wchar_t* text, bool show) override;
    void PutLogErr(const wchar_t* text, int code, bool show) override;

    // Adds the team of a structure file after the teams already held; ErrorXML 41083 when
    // the file cannot be read or parsed. A file whose root is not "PULT" adds nothing.
    void XMLLoadDispStructFile(const char* path);
    // Fills the only team with the users, user groups and profiles of a users file;
    // ErrorXML 41083, or "Invalid files structure" when the model holds no team or several.
    void XMLLoadDispUserFile(const char* path);
    // A model file (root "TAVRCLOUD"); without one the model stays as it is.
    void XMLLoadFile(const wchar_t* path);
    // The model's document without the teams' users and user groups (they leave the held
    // document too); the bytes written, or what PutLog returns on failure (0).
    int XMLSaveFileNoUsers(const wchar_t* path);

private:
    // Parses a file into the held document (replacing it); ErrorXML 41083.
    void ParseInto(const char* path);
};

// What the connect sheet and its pages use of the application: the connection list, the
// command line, the thread pool, the connector of the server session and the
// "connection list changed" mark. The application owns one and hands it to the sheet.
#pragma once

#include <string>

class CConnectCFG;
class CZandorArgs;
class PoolThread;
class IConsoleConnector;

class CConnectEnv
{
public:
    CConnectCFG* List = nullptr;
    const CZandorArgs* Args = nullptr;  // -r, -u, -w and the cloud host
    PoolThread* Pool = nullptr;
    IConsoleConnector* Connector = nullptr;
    std::string ListFile;  // where the connection list is saved before a connect
    // The connection list holds changes not yet written to its file.
    bool ListModified = false;

    // When ListModified is set: writes every entry into the list's document, saves it
    // with a numbered backup and clears the mark. A failed save is reported by the list
    // and leaves the mark set, so that the next connect tries again.
    void SaveListIfModified();
};

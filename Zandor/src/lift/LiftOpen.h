// The lift's operations that show one modal dialog for it (statistics graph, saved talks,
// operator message, service request, inputs, outputs, intercoms, terminal devices), the
// group-membership editor and the web map. Window thread; each returns when its dialog
// closes.
#pragma once

class CLift;

class CLiftOpen
{
public:
    // These four return 1.
    static int LoadStatGraf(CLift& lift);
    static int WavPlay(CLift& lift);
    static int OperMsg(CLift& lift);
    static int ServiceRequest(CLift& lift);

    static void CustomSost(CLift& lift);
    static void CustomOut(CLift& lift);
    static void DiscrIntercom(CLift& lift);
    static void TermDevises(CLift& lift);

    // Edits the lift's access groups; a changed mask confirmed with OK is stored, marks
    // the lift modified and rewrites its element. True when the mask changed.
    static bool AccessLift(CLift& lift);

    // The point the map shows: each coordinate from the lift, else its house, else the
    // first lift of the house that has one, else 0.
    static void MapPoint(const CLift& lift, double& latitude, double& longitude);
    static void GoogleMaps(CLift& lift);
};

// The events table of a database held by a session of its own, as another program holding it
// would: a report's select on it waits for as long as the lock is held. The database is a copy
// of a seeded installation made for the one test: the seeded databases are shared by the test
// programs that run at once, and a lock on one of them (held, or waiting behind another
// program's reader) would hold up every other program's reports. For the database and window
// tests (they link the database tests' support).
#pragma once

#include "dbtest/DbTestSupport.h"

#include "seed/Seed.h"
#include "sql/SDBConnect.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace qtest {

class EventsLock
{
public:
    // The copy of `seed`, not held yet: the test opens its connections on Database(), then Hold().
    explicit EventsLock(const dbtest::SeededDatabase& seed) : m_Pg(dbtest::PgServer::Get()), m_Name("tavr-lock-" + std::to_string(getpid()))
    {
        SDBConnect fill(0);
        const bool ok = dbtest::OpenConnect(fill, m_Db.Name(), L"seed") && TAVRCloud::WriteSeed(seed.m_Data, &fill);
        fill.Close();
        if (!ok)
            throw std::runtime_error("cannot copy the seeded database into " + m_Db.Name());
    }
    ~EventsLock() { Release(); }
    EventsLock(const EventsLock&) = delete;
    EventsLock& operator=(const EventsLock&) = delete;

    const std::string& Database() const { return m_Db.Name(); }
    // Takes the table; true once the session holds it (not waits for it).
    bool Hold()
    {
        m_Holder = std::thread([this] {
            m_Pg.Psql(Database(), "set application_name = '" + m_Name +
                                      "'; begin; lock table events in access exclusive mode; select pg_sleep(600);");
        });
        m_Holds = Until("application_name = '" + m_Name + "' and wait_event = 'PgSleep'");
        return m_Holds;
    }
    bool Holds() const { return m_Holds; }
    // The table free again; the copy stays for the test's next run.
    void Release()
    {
        if (!m_Holder.joinable())
            return;
        m_Pg.Psql(Database(), "select pg_terminate_backend(pid) from pg_stat_activity where application_name = '" + m_Name + "'");
        m_Holder.join();
        m_Holds = false;
    }
    // The sessions of the two connections, as a condition on pg_stat_activity.
    static std::string Sessions(const SDBConnect& a, const SDBConnect& b)
    {
        return "application_name in ('" + a.AppName().ToStr() + ": " + a.Ident().ToString().ToStr() + "', '" +
               b.AppName().ToStr() + ": " + b.Ident().ToString().ToStr() + "')";
    }
    // The number of this database's sessions that meet `where`.
    std::string Count(const std::string& where) const
    {
        return m_Pg.Psql(Database(), "select count(*) from pg_stat_activity where datname = current_database() and " + where);
    }
    // Waits (a minute at most) until a session meets `where`.
    bool Until(const std::string& where) const
    {
        for (int k = 0; k < 1200; ++k) {
            if (Count(where) != "0\n")
                return true;
            usleep(50 * 1000);
        }
        return false;
    }

private:
    const dbtest::PgServer& m_Pg;
    dbtest::TestDatabase m_Db;
    std::string m_Name;
    std::thread m_Holder;
    bool m_Holds = false;
};

}  // namespace qtest

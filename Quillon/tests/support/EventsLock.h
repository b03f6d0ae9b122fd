// The events table of a seeded database held by a session of its own, as another program
// holding it would: a report's select on it waits for as long as the lock is held. The seeded
// database is shared by the test programs that run at once, so one holder at a time (a lock
// file beside the server), or their locks would queue behind each other. For the database and
// window tests (they link the database tests' support).
#pragma once

#include "support/DbTestSupport.h"

#include "sql/SDBConnect.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace qtest {

class EventsLock
{
public:
    explicit EventsLock(const std::string& database)
        : m_Pg(dbtest::PgServer::Get()), m_Db(database), m_Name("tavr-lock-" + std::to_string(getpid()))
    {
        m_Turn = open((m_Pg.dir + "/" + m_Db + ".events-lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (m_Turn >= 0)
            flock(m_Turn, LOCK_EX);
        m_Holder = std::thread([this] {
            m_Pg.Psql(m_Db, "set application_name = '" + m_Name +
                                "'; begin; lock table events in access exclusive mode; select pg_sleep(600);");
        });
        // Holding it, not waiting for it.
        m_Holds = Until("application_name = '" + m_Name + "' and wait_event = 'PgSleep'");
    }
    ~EventsLock()
    {
        m_Pg.Psql(m_Db, "select pg_terminate_backend(pid) from pg_stat_activity where application_name = '" + m_Name + "'");
        m_Holder.join();
        if (m_Turn >= 0)
            close(m_Turn);
    }
    EventsLock(const EventsLock&) = delete;
    EventsLock& operator=(const EventsLock&) = delete;

    bool Holds() const { return m_Holds; }
    // The sessions of the two connections, as a condition on pg_stat_activity.
    static std::string Sessions(const SDBConnect& a, const SDBConnect& b)
    {
        return "application_name in ('" + a.AppName().ToStr() + ": " + a.Ident().ToString().ToStr() + "', '" +
               b.AppName().ToStr() + ": " + b.Ident().ToString().ToStr() + "')";
    }
    // The number of this database's sessions that meet `where`.
    std::string Count(const std::string& where) const
    {
        return m_Pg.Psql(m_Db, "select count(*) from pg_stat_activity where datname = current_database() and " + where);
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
    std::string m_Db;
    std::string m_Name;
    int m_Turn = -1;
    std::thread m_Holder;
    bool m_Holds = false;
};

}  // namespace qtest

#pragma once
// Test support of the console's tests: the shared test support under the names these
// tests use, and the hand-over of the model's work to the test's thread.

#include "support/TestHome.h"

#include <functional>
#include <mutex>
#include <vector>

namespace zandortest {

using TempHome = tavrtest::ScopedHome;
using tavrtest::FileExists;
using tavrtest::FileMode;
using tavrtest::ReadFile;
using tavrtest::ResetStringTables;
using tavrtest::WriteFile;

// A console without windows whose model the test's thread owns, as the window thread owns
// it in the program: the work on the model that arises on the console's other threads (a
// refresh's status document) is handed here (Post, given to CConsoleCore::SetModelPost)
// and waits until the test runs it.
class ModelWork
{
public:
    std::function<void(std::function<void()>)> Post()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lk(m_Mutex);
            m_Work.push_back(std::move(work));
        };
    }
    // Runs what waits; how much there was.
    size_t Run()
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lk(m_Mutex);
            work.swap(m_Work);
        }
        for (auto& w : work)
            w();
        return work.size();
    }
    // How much waits to run.
    size_t Waiting()
    {
        std::lock_guard lk(m_Mutex);
        return m_Work.size();
    }
    // Forgets what waits (before the console it works on goes, or as windows that close
    // drop what was posted to them).
    void Clear()
    {
        std::lock_guard lk(m_Mutex);
        m_Work.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::function<void()>> m_Work;
};

}  // namespace zandortest

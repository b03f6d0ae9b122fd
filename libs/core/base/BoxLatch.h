#pragma once
// One box at a time for whoever shows boxes without waiting for them (a log, a notice):
// Take gives the right to show a box, or nothing while the last one is still open (the
// text is then only in the log, and counted in Held); the box counts as open until the
// returned function is called, from any thread, once the person has closed it. So a burst
// of failures, from a link or from a window handler run again while the first box waits,
// shows one box.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CBoxLatch
{
public:
    std::function<void()> Take()
    {
        bool closed = false;
        if (!m_Open->compare_exchange_strong(closed, true)) {
            ++m_Held;
            return {};
        }
        return [open = m_Open] { *open = false; };
    }
    std::uint64_t Held() const { return m_Held; }

private:
    // The flag outlives its owner: a box may be answered after its log is gone.
    std::shared_ptr<std::atomic<bool>> m_Open = std::make_shared<std::atomic<bool>>(false);
    std::atomic<std::uint64_t> m_Held{0};
};

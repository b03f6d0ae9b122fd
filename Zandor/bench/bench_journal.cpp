// The on-line journal pane under a stream of events: 100,000 records appended to the
// console's journal one at a time, the virtual list brought in step after each (as the event
// pump does), then one scroll to the end with the paint it causes. Reports the time per
// appended record over the first and the last thousand (appending must stay constant-time:
// the last within 2x the first) and the memory the journal takes per record. Needs an X
// display (Xvfb).
#include "journal/ListLog.h"
#include "common/EventQueue.h"
#include "test_frame_support.h"
#include "BenchToolkit.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the journal append", "the pane's own first thousand records against its last thousand"), true);

constexpr int kRecords = 100000;

void BM_JournalAppend100k(benchmark::State& state)
{
    if (!zandorbench::StartToolkit())
    {
        state.SkipWithError("no X display");
        return;
    }
    frametest::LoadTables();
    for (auto _ : state)
    {
        frametest::RecordingFrameHost host;
        // The benchmark keeps every record (the console keeps 5,000).
        host.journal.SetLimit(kRecords + 1);
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxPoint(0, 0), wxSize(1200, 500));
        auto* list = new ListLog(frame, host);
        frame->Show();
        wxTheApp->Yield(true);

        const int lift = host.model->m_team->m_LiftList.empty() ? 0 : host.model->m_team->m_LiftList[0]->m_IdDB;
        TAVRCloud::EventA e;
        e.CodLift = lift;
        e.Flags = 2;
        e.Icon = 5;
        e.DataEvent = DBTime::CurDateTime();
        e.Name = DBString(L"Дверь шахты открыта - ул. Ленина, 1, 1");

        const size_t before = mallinfo2().uordblks;
        using Clock = std::chrono::steady_clock;
        double first = 0, last = 0;
        for (int i = 1; i <= kRecords; ++i)
        {
            const auto t0 = Clock::now();
            host.journal.Put(e);
            list->AddItem();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            if (i <= 1000)
                first += us;
            else if (i > kRecords - 1000)
                last += us;
        }
        const size_t after = mallinfo2().uordblks;
        const auto s0 = Clock::now();
        list->GoEnd();
        list->Update();
        const double scrollMs = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();

        state.counters["us_per_record_first1000"] = first / 1000;
        state.counters["us_per_record_last1000"] = last / 1000;
        state.counters["last_over_first"] = first > 0 ? last / first : 0;
        state.counters["bytes_per_record"] = static_cast<double>(after - before) / kRecords;
        state.counters["scroll_to_end_ms"] = scrollMs;
        state.counters["rows"] = list->GetItemCount();
        std::printf("journal: %d records, first 1000 %.2f us/record, last 1000 %.2f us/record (x%.2f), "
                    "%.0f bytes/record, scroll to end %.1f ms\n",
                    kRecords, first / 1000, last / 1000, first > 0 ? last / first : 0.0,
                    static_cast<double>(after - before) / kRecords, scrollMs);
        frame->Destroy();
        wxTheApp->Yield(true);
    }
}
BENCHMARK(BM_JournalAppend100k)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

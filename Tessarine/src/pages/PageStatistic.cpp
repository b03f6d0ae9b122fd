#include "pages/PageStatistic.h"

#include "pages/PageUtil.h"
#include "strings/TessarineRes.h"

#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>
#include <wx/valnum.h>

CStatistic::CStatistic(wxWindow* parent) : PropertySheetPanel(parent) {}

void CStatistic::Init()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* codes = page::ReadOnly(this, wxSize(512, 32));
    codes->SetValidator(wxGenericValidator(&m_RestartCodes));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_RESTART_CODES)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(codes, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, 4);

    // Ethernet and the buttons at the left, Wi-Fi and the mobile network at the right.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0);
    columns->Add(right, 0);
    top->Add(columns, 0);
    wxSizer* into = left;
    auto box = [&](unsigned short title, std::initializer_list<std::pair<unsigned short, int>> rows) {
        auto* b = new wxStaticBoxSizer(wxVERTICAL, this, _W_(title));
        auto* grid = new wxFlexGridSizer(2, 4, 4);
        for (const auto& [label, index] : rows)
        {
            grid->Add(page::Label(b->GetStaticBox(), label, wxSize(128, 32)), 0, wxALIGN_CENTER_VERTICAL);
            auto* f = page::ReadOnly(b->GetStaticBox(), wxSize(128, 32));
            f->SetValidator(wxIntegerValidator<unsigned long>(&m_Counter[index]));
            grid->Add(f, 0);
        }
        b->Add(grid, 0, wxALL, 4);
        into->Add(b, 0, wxEXPAND | wxALL, 4);
    };
    box(IDS_EXCHANGE_ETH, {{IDS_ACCEPTED_DATA, CStatisticData::EthDataRecv},
                           {IDS_SENT_DATA, CStatisticData::EthDataSent},
                           {IDS_ACCEPTED_VOICE, CStatisticData::EthVoiceRecv},
                           {IDS_SENT_VOICE, CStatisticData::EthVoiceSent}});
    into = right;
    box(IDS_EXCHANGE_WIFI, {{IDS_ACCEPTED_DATA, CStatisticData::WiFiDataRecv},
                            {IDS_SENT_DATA, CStatisticData::WiFiDataSent},
                            {IDS_ACCEPTED_VOICE, CStatisticData::WiFiVoiceRecv},
                            {IDS_SENT_VOICE, CStatisticData::WiFiVoiceSent}});
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* refresh = new wxButton(this, wxID_ANY, _W_(IDS_REFRESH), wxDefaultPosition, wxSize(128, 32));
    auto* clear = new wxButton(this, wxID_ANY, _W_(IDS_CLEAR), wxDefaultPosition, wxSize(128, 32));
    buttons->Add(refresh, 0, wxRIGHT, 8);
    buttons->Add(clear, 0);
    left->Add(buttons, 0, wxALL, 4);
    box(IDS_EXCHANGE_4G, {{IDS_ACCEPTED_DATA, CStatisticData::G4DataRecv}, {IDS_SENT_DATA, CStatisticData::G4DataSent}});
    refresh->Bind(wxEVT_BUTTON, &CStatistic::OnBnClickedStatRefresh, this);
    clear->Bind(wxEVT_BUTTON, &CStatistic::OnBnClickedStatClear, this);
    SetSizerAndFit(top);
}

void CStatistic::Ask(unsigned char what)
{
    page::App().PutAsk(7, &what, 1);
}

void CStatistic::SetActive()
{
    m_RestartCodes = toWxString(CStatisticData::RestartCodes(page::App().m_Image));
    DataToPanel();
    Ask(0);
}

void CStatistic::DataToPanel()
{
    TransferDataToWindow();
}

void CStatistic::TakeAnswer(const unsigned char* data, int n)
{
    CStatisticData d;
    d.Decode(data, n);
    for (int i = 0; i < CStatisticData::Count; ++i)
        m_Counter[i] = d.m_Counter[i];
    DataToPanel();
}

void CStatistic::OnBnClickedStatRefresh(wxCommandEvent&)
{
    std::fill(std::begin(m_Counter), std::end(m_Counter), 0UL);
    DataToPanel();
    Ask(0);
}

void CStatistic::OnBnClickedStatClear(wxCommandEvent&)
{
    std::fill(std::begin(m_Counter), std::end(m_Counter), 0UL);
    DataToPanel();
    Ask(1);
}

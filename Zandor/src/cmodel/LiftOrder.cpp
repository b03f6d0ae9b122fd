#include "cmodel/LiftOrder.h"

CLiftOrder CLiftOrder::Event(unsigned run, unsigned long long key, std::time_t time, int icon, bool away)
{
    CLiftOrder o;
    o.m_Away = away;
    o.m_Source = srcEvent;
    o.m_Run = run;
    o.m_Key = key;
    o.m_From = o.m_To = time;
    o.m_Icon = icon;
    return o;
}

CLiftOrder CLiftOrder::Status(unsigned run, unsigned long long keyTaken, std::time_t from, std::time_t to, int icon)
{
    CLiftOrder o;
    o.m_Source = srcStatus;
    o.m_Run = run;
    o.m_Key = keyTaken;
    o.m_From = from;
    o.m_To = to < from ? from : to;
    o.m_Icon = icon;
    return o;
}

CLiftOrder CLiftOrder::WithIcon(int icon) const
{
    CLiftOrder o = *this;
    o.m_Icon = icon;
    return o;
}

CLiftOrder CLiftOrder::WithSost(const CSostDev& sost) const
{
    CLiftOrder o = *this;
    o.m_HasSost = true;
    o.m_Sost = sost;
    return o;
}

bool CLiftOrder::Ordered() const
{
    return m_Source == srcStatus || (m_Source == srcEvent && (m_Key != 0 || m_From != 0));
}

typOrder LiftOrderRule(const CLiftOrder& last, const CLiftOrder& offer)
{
    if (!offer.Ordered())
        return LiftOrderUntimed(last, offer.m_Icon);
    if (last.m_Source == CLiftOrder::srcNone)
        return orderApply;
    if (offer.m_Away && last.m_Source == CLiftOrder::srcStatus)
        return orderHistory;
    // A restarted server's events come after whatever its run before said.
    if (offer.m_Run != last.m_Run)
        return offer.m_Run > last.m_Run ? orderApply : orderHistory;
    // Seconds apart on the server's clock: the clock decides (the keys of one run rise with
    // it; a key numbered anew without the console seeing it still comes later in time).
    if (offer.m_From != 0 && last.m_From != 0)
    {
        if (offer.m_From > last.m_To)
            return orderApply;
        if (offer.m_To < last.m_From)
            return orderHistory;
    }
    const bool offerDoc = offer.m_Source == CLiftOrder::srcStatus;
    const bool lastDoc = last.m_Source == CLiftOrder::srcStatus;
    if (!offerDoc && !lastDoc)
    {
        // Within one second: the key's place in the journal. An event without one could be
        // anywhere in its second.
        if (offer.m_Key == 0 || last.m_Key == 0)
            return orderApplyAsk;
        return offer.m_Key > last.m_Key ? orderApply : orderHistory;
    }
    if (!offerDoc)
    {
        // The document was made after every event the console had taken when it asked;
        // one taken later may have been raised before it or after.
        if (offer.m_Key != 0 && offer.m_Key <= last.m_Key)
            return orderHistory;
        return orderApplyAsk;
    }
    if (!lastDoc)
    {
        if (last.m_Key != 0 && last.m_Key <= offer.m_Key)
            return orderApply;
        // The event shown may be newer than the document: it stays, and a document asked
        // for now tells.
        return orderAsk;
    }
    // Two documents: the one asked for later tells the later state.
    return offer.m_Key >= last.m_Key ? orderApply : orderHistory;
}

typOrder LiftOrderUntimed(const CLiftOrder& last, int icon)
{
    if (last.m_Source == CLiftOrder::srcNone || icon == last.m_Icon)
        return orderApply;
    // Another icon than the ordered state gave: an old notification come late, or a change
    // whose event has not come. Only the server can say which.
    return orderAsk;
}

typOrder LiftOrderUntimedSost(const CLiftOrder& last, const CSostDev& sost)
{
    if (last.m_Source == CLiftOrder::srcNone || (last.m_HasSost && last.m_Sost == sost))
        return orderApply;
    return orderAsk;
}

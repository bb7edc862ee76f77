#include "gui/controls/QUOXParameterLinkHub.h"

#include "gui/controls/QUOXParameterLink.h"

QUOXParameterLinkHub::~QUOXParameterLinkHub()
{
    stopTimer();
    for (auto& [parameter, count] : listened)
        parameter->removeListener (this);
}

void QUOXParameterLinkHub::add (QUOXParameterLink* link)
{
    if (links.contains (link))
        return;
    links.add (link);
    auto& parameter = link->getParameter();
    if (listened[&parameter]++ == 0)
        parameter.addListener (this);
    changed = true;
    if (! isTimerRunning())
        startTimer (kPollIntervalMs);
}

void QUOXParameterLinkHub::remove (QUOXParameterLink* link)
{
    if (! links.contains (link))
        return;
    links.removeAllInstancesOf (link);
    auto& parameter = link->getParameter();
    if (auto found = listened.find (&parameter); found != listened.end() && --found->second == 0)
    {
        parameter.removeListener (this);
        listened.erase (found);
    }
    if (links.isEmpty())
        stopTimer();
}

void QUOXParameterLinkHub::timerCallback()
{
    const int interval = framesArriving() ? kPollIntervalMs : kUnseenPollMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
    quietTicks += interval;
    if (! changed.exchange (false, std::memory_order_acquire) && quietTicks < kFullPollMs)
        return;
    quietTicks = 0;
    pollAll();
}

void QUOXParameterLinkHub::pollAll()
{
    // A control that follows its parameter may rebuild or delete other controls; walking by index
    // with a bounds-checked read never touches a removed link (it only skips one until next tick).
    for (int i = 0; i < links.size(); ++i)
        if (auto* link = links[i])
            link->poll();
}

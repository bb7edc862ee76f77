#include "gui/controls/QUOXParameterLinkHub.h"

#include "gui/controls/QUOXParameterLink.h"

void QUOXParameterLinkHub::add (QUOXParameterLink* link)
{
    links.addIfNotAlreadyThere (link);
    if (! isTimerRunning())
        startTimer (kPollIntervalMs);
}

void QUOXParameterLinkHub::remove (QUOXParameterLink* link)
{
    links.removeAllInstancesOf (link);
    if (links.isEmpty())
        stopTimer();
}

void QUOXParameterLinkHub::pollAll()
{
    // A control that follows its parameter may rebuild or delete other controls; walking by index
    // with a bounds-checked read never touches a removed link (it only skips one until next tick).
    for (int i = 0; i < links.size(); ++i)
        if (auto* link = links[i])
            link->poll();
}

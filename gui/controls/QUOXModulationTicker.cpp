#include "gui/controls/QUOXModulationTicker.h"

#include <algorithm>

void QUOXModulationTicker::add (Client& client)
{
    if (! contains (client))
        clients.push_back (&client);
    if (! isTimerRunning())
        startTimer (kIntervalMs);
}

void QUOXModulationTicker::remove (Client& client)
{
    // Cleared rather than erased, so that a tick running over the list may remove clients.
    std::replace (clients.begin(), clients.end(), &client, static_cast<Client*> (nullptr));
}

bool QUOXModulationTicker::contains (const Client& client) const
{
    return std::find (clients.begin(), clients.end(), &client) != clients.end();
}

void QUOXModulationTicker::timerCallback()
{
    // Indexes, not iterators: a client's tick may add clients (the vector may grow meanwhile).
    for (size_t i = 0; i < clients.size(); ++i)
        if (auto* client = clients[i])
            client->modulationTick();
    clients.erase (std::remove (clients.begin(), clients.end(), nullptr), clients.end());
    if (clients.empty())
        stopTimer();
}

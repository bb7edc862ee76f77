#pragma once

// A tab page whose displays run timers. The main frame stops the timers of every page on each
// tab change and starts those of the page that becomes current, so only what is on screen ticks.
class QUOXTabPageTimers
{
public:
    virtual ~QUOXTabPageTimers() = default;

    virtual void stopDisplayTimers() = 0;
    // The page became the current tab (it may still be hidden when the editor is not on screen).
    virtual void startDisplayTimers() = 0;
};

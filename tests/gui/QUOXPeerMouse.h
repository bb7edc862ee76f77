#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>

namespace QUOXGuiTest
{
// A window on the desktop that holds one component at its origin, and a mouse that reaches it
// through the window's peer, as the system's events do: the framework picks the component under
// the pointer, starts drags, and lets a popup menu or a modal box take the mouse.
struct PeerWindow
{
    explicit PeerWindow (juce::Component& content, int width, int height)
    {
        window.setBounds (100, 100, width, height);
        window.addAndMakeVisible (content);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    ~PeerWindow()
    {
        window.removeFromDesktop();
    }

    juce::ComponentPeer* peer() const { return window.getPeer(); }

    // One event at a position in window coordinates; buttons held as in mods (none: a move or the release).
    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        time += 20;
        if (auto* p = peer())
            p->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, time);
    }
    // Move to the point, press with the buttons, then drag through the offsets from the press.
    void pressAndDrag (juce::Point<float> at, juce::ModifierKeys buttons, std::initializer_list<juce::Point<float>> offsets)
    {
        send (at, {});
        send (at, buttons);
        for (auto offset : offsets)
            send (at + offset, buttons);
    }
    void release (juce::Point<float> at) { send (at, {}); }

    juce::Component window;
    int64_t time = juce::Time::currentTimeMillis();
};

// Closes what earlier tests may have left open (a menu, a modal box): they would take the mouse
// and keys that a test sends to its own window. Returns once none is left (false: one stayed).
template <typename PumpUntil>
inline bool closeLeftoverModals (PumpUntil&& pumpUntil)
{
    juce::PopupMenu::dismissAllActiveMenus();
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = modal->getNumModalComponents(); --i >= 0;)
        if (auto* c = modal->getModalComponent (i))
            c->exitModalState (0);
    return pumpUntil ([modal] { return modal->getNumModalComponents() == 0; }, 60000);
}

// The showing component at or below root whose accessible title is the text (a menu item).
inline juce::Component* findTitled (juce::Component& root, const juce::String& title)
{
    if (auto* handler = root.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == title && root.isShowing())
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findTitled (*child, title))
            return found;
    return nullptr;
}

// The item of an open popup menu with this text, wherever the menu window is.
inline juce::Component* findMenuItem (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = findTitled (*desktop.getComponent (i), title))
            return found;
    return nullptr;
}

// Chooses the item of an open menu: the pointer moves onto it through the menu's window, then the
// item is pressed. The press goes through its accessible action, the same hand-over to the menu's
// result as a click, because the menu reads clicks by polling the pointer on a timer, which a
// test cannot time without guessing. False when no such item shows.
inline bool chooseMenuItem (const juce::String& title)
{
    auto* item = findMenuItem (title);
    auto* menuPeer = item != nullptr ? item->getPeer() : nullptr;
    auto* handler = item != nullptr ? item->getAccessibilityHandler() : nullptr;
    if (menuPeer == nullptr || handler == nullptr)
        return false;
    const auto at = menuPeer->getComponent().getLocalPoint (item, item->getLocalBounds().getCentre()).toFloat();
    menuPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    return handler->getActions().invoke (juce::AccessibilityActionType::press);
}
} // namespace QUOXGuiTest

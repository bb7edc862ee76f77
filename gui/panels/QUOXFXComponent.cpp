/*
 * Builds a tab strip holding one QUOXFXPane per bus, colours it from theme entries, and forwards
 * the maximize button to a shared toggle. Wheel events pass from mouseWheelMove, which checks that
 * they came from a tab button, to wheelSwitchBus, which limits their rate and picks the page. The
 * tab host and the button must exist before the constructor's setSize, since that call runs
 * resized, which uses both.
 */
#include "gui/panels/QUOXFXComponent.h"

#include "gui/effects/QUOXFXPane.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

QUOXFXComponent::QUOXFXComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    lastTabWheelTime = juce::Time::currentTimeMillis();
    busTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*busTabs);
    busTabs->setTabBarDepth (30);
    static const juce::uint32 tabColours[] = { 0xff7e7e60, 0xff8a9362, 0xff9a9a90 };
    // The final true hands the pane to the tab host, which deletes it together with the tab.
    for (int bus = 0; bus < 3; ++bus)
        busTabs->addTab ("BUS" + juce::String (bus + 1), juce::Colour (tabColours[bus]), new QUOXFXPane (editor, processor, bus), true);
    busTabs->setCurrentTabIndex (0, true);
    maximizeButton = QUOXPanelParts::makeMaximizeButton (*this, nullptr);
    QUOXPanelParts::bindChildren (*this, processor);
    busTabs->getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::black);
    busTabs->getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colours::white);
    lastTabWheelTime = juce::Time::currentTimeMillis();
    maximizeButton->addListener (this);
    setSize (800, 575);
}

QUOXFXComponent::~QUOXFXComponent()
{
    setLookAndFeel (nullptr);
    // The listener is removed while the button still exists. Resetting busTabs then deletes the
    // three pages before the button goes.
    maximizeButton->removeListener (this);
    busTabs.reset();
    maximizeButton.reset();
}

void QUOXFXComponent::updateAllBusPanes()
{
    for (int i = 0; i < busTabs->getNumTabs(); ++i)
        if (auto* pane = dynamic_cast<QUOXFXPane*> (busTabs->getTabContentComponent (i)))
            pane->updateContent();
    repaint();
}

bool QUOXFXComponent::wheelSwitchBus (float deltaY, juce::int64 timeMs)
{
    // An event exactly 50 ms after the last accepted one passes. An accepted event restarts the
    // clock even when its delta is zero and the page stays.
    if (timeMs - lastTabWheelTime < kWheelIntervalMs)
        return false;
    lastTabWheelTime = timeMs;
    const int n = busTabs->getNumTabs(), c = busTabs->getCurrentTabIndex();
    if (n <= 0)
        return false;
    // With three pages, up from page 2 gives (2 + 1) % 3 = 0 and down from page 0 gives (0 + 3 -
    // 1) % 3 = 2. Adding n keeps the dividend from going negative.
    const int next = deltaY > 0.0f ? (c + 1) % n : deltaY < 0.0f ? (c + n - 1) % n : c;
    busTabs->setCurrentTabIndex (next, true);
    return true;
}

void QUOXFXComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (dynamic_cast<juce::TabBarButton*> (event.originalComponent) == nullptr)
        return;
    auto& bar = busTabs->getTabbedButtonBar();
    if (! bar.getScreenBounds().contains (event.getScreenPosition()))
        return;
    // The event's own time is passed on, so a delay in delivery does not change the measured gap.
    wheelSwitchBus (wheel.deltaY, event.eventTime.toMilliseconds());
}

void QUOXFXComponent::lookAndFeelChanged()
{
    // busTabs is null before the constructor makes it and after the destructor drops it, so a
    // change arriving then has nothing to colour.
    if (busTabs == nullptr)
        return;
    // Theme entries 116 to 118 belong to the three buses, which is why the index is capped at 3.
    for (int i = 0; i < juce::jmin (3, busTabs->getNumTabs()); ++i)
    {
        const auto colour = QUOXPanelParts::themeColour (processor, 116 + i);
        if (busTabs->getTabBackgroundColour (i) != colour)
            busTabs->setTabBackgroundColour (i, colour);
    }
    auto& bar = busTabs->getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, QUOXPanelParts::themeColour (processor, 76));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, QUOXPanelParts::themeColour (processor, 75));
}

void QUOXFXComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 114, { juce::roundToInt (0.1 * W), juce::roundToInt (0.3448 * H) }, 115,
                                  { juce::roundToInt (0.2614 * W), juce::roundToInt (0.6595 * H) });
    // This gradient colours the one-pixel frame, because drawRect paints with the current fill.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202d2d), (float) juce::roundToInt (0.1 * W), (float) juce::roundToInt (0.3448 * H),
                                             juce::Colour (0xff141515), (float) juce::roundToInt (0.7768 * W), (float) juce::roundToInt (0.8411 * H), false));
    g.drawRect (getLocalBounds(), 1);
}

void QUOXFXComponent::resized()
{
    busTabs->setBounds (0, 0, getWidth(), juce::roundToInt (0.9983 * getHeight()));
    QUOXPanelParts::placeMaximizeButton (*maximizeButton, *this);
    // The depth is cut down, not rounded: a panel 575 pixels high gives a 574-pixel tab host, and
    // 22.96 becomes a bar of 22 pixels in place of the 30 set at construction.
    const int depth = (int) (0.04 * busTabs->getHeight());
    if (depth != busTabs->getTabBarDepth())
        busTabs->setTabBarDepth (depth);
}

void QUOXFXComponent::buttonClicked (juce::Button* button)
{
    if (button == maximizeButton.get())
        QUOXPanelParts::toggleMaximized (*this);
}

/*
 * Builds the filter page from tables: creationOrder lists the children, memberFor finds the
 * parameter, range and position of a control, and the constructor records each child in items.
 * resized walks items again and turns the tables' fractions into pixel bounds. Changes of knobs,
 * boxes and switches arrive at the listener methods, which ask the display for a fresh curve. The
 * children array owns the components, while items, display and maximizeButton hold plain pointers
 * to them. The display needs its processor and editor before the constructor's setSize, because
 * that call sizes it and makes it draw its background.
 */
#include "gui/panels/QUOXFilterComponent.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/panels/QUOXFilterDisplay.h"
#include "gui/panels/QUOXPanelParts.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// One control of a filter row, shared by the three filters, which differ mainly in id suffix,
// tooltip number and vertical position.
struct Member
{
    const char* key;
    // The constructor appends "_Filter" and the number, so the cutoff of filter 2 gets
    // m_fFilterCutoff_Filter2.
    const char* id;
    const char* tooltip; // "%" stands for the filter number
    // Read for knobs; the zeros given for switches and boxes go unused.
    double minimum, maximum, interval;
    // Position within the row's focus order, 0 to 11.
    int focus;
    const char* caption;
    // Fractions of the panel's width, except height, which is a fraction of its height.
    // captionLeft counts for members that have a caption.
    float left, captionLeft, width, height;
};

const Member members[] = {
    { "on", "m_bOnOff", "Switch filter % on / off", 0, 0, 0, 0, "", 0.01f, 0, 0.0225f, 0.0313f },
    { "type", "m_uFilterType", "Filter % type", 0, 0, 0, 1, "", 0.0512f, 0, 0.1638f, 0.0278f },
    { "mix", "m_fFilterDryWet", "Filter % mix in (dry - wet)", 0, 100, 0.01, 2, "WET", 0.2375f, 0.2288f, 0.05f, 0.0696f },
    { "drive", "m_fFilterDrive", "Filter % drive in dB - pre gain (0 - full, >0 overdrive)", -20, 20, 0.001, 3, "DRIVE", 0.2938f, 0.2863f, 0.05f, 0.0696f },
    { "cutoff", "m_fFilterCutoff", "Filter % cutoff (hz)", 20, 22000, 0.001, 4, "CUTOFF", 0.355f, 0.3513f, 0.0625f, 0.087f },
    { "reso", "m_fFilterReso", "Filter % resonance", 0, 100, 0.001, 5, "RESO", 0.4263f, 0.4188f, 0.05f, 0.0696f },
    { "scale", "m_fFilterScale", "Filter % scale (gain for notch, peak, shelf filters)", 0, 100, 0.001, 6, "SCALE", 0.4825f, 0.4763f, 0.05f, 0.0696f },
    { "gain", "m_fFilterGain", "Filter % output gain", 0, 200, 0.001, 7, "GAIN", 0.5387f, 0.5275f, 0.05f, 0.0696f },
    { "env", "m_uVCFEnv", "Envelope used as filter % envelope", 0, 0, 0, 8, "", 0.6125f, 0, 0.0938f, 0.0244f },
    { "envmod", "m_fVCFEnvMod", "VCF filter % envelope modulation", -100, 100, 0.01, 9, "", 0.7225f, 0, 0.05f, 0.0696f },
    { "routing", "m_uFilterRouting", "Filter % routing", 0, 0, 0, 10, "", 0.7875f, 0, 0.0938f, 0.0244f },
    { "routing2", "m_uFilterRouting2", "Filter % routing 2", 0, 0, 0, 11, "", 0.895f, 0, 0.0938f, 0.0244f },
};

// Finds a row by control key or by caption, so "cutoff" and "CUTOFF" give the same one; the
// comparison is case-sensitive. Text found in neither column, such as the header "VCFENV", gets
// the first row, so callers receive a valid reference, which has no effect on a header.
const Member& memberFor (const juce::String& key)
{
    for (const auto& m : members)
        if (key == m.key || key == m.caption)
            return m;
    return members[0];
}

struct Header
{
    const char* text;
    float left;
};
// A text here must equal the one in creationOrder, because resized pairs the two by comparison.
const Header headers[] = { { "TYPE", 0.08f }, { "VCFENV", 0.6088f }, { "ENV MOD", 0.6975f }, { "ROUTING 1", 0.7863f }, { "ROUTING 2", 0.895f } };

// The children in their creation order (also the drawing and deletion order): kind, member or
// caption or header text, filter number.
struct Entry
{
    char kind;
    const char* what;
    // 1 to 3, or 0 for a child that belongs to no single filter.
    int filter;
};
// A knob, switch or box is named by its key, a caption by its caption text. A header also needs an
// entry in headers, or resized gives it no bounds.
const Entry creationOrder[] = {
    { 'l', "CUTOFF", 2 },   { 'l', "RESO", 2 },      { 'l', "RESO", 1 },     { 'l', "CUTOFF", 1 },   { 'l', "DRIVE", 1 },   { 'l', "DRIVE", 2 },
    { 'k', "cutoff", 2 },   { 'k', "reso", 1 },      { 'k', "envmod", 2 },   { 'k', "cutoff", 1 },   { 'k', "drive", 2 },   { 'k', "reso", 2 },
    { 'k', "drive", 1 },    { 'l', "CUTOFF", 3 },    { 'l', "RESO", 3 },     { 'l', "DRIVE", 3 },    { 'k', "cutoff", 3 },  { 'k', "drive", 3 },
    { 'k', "reso", 3 },     { 'k', "mix", 1 },       { 'k', "mix", 3 },      { 'l', "WET", 1 },      { 'l', "WET", 2 },     { 'l', "WET", 3 },
    { 'k', "mix", 2 },      { 'k', "envmod", 1 },    { 'k', "envmod", 3 },   { 's', "on", 1 },       { 's', "on", 2 },      { 's', "on", 3 },
    { 'd', "", 0 },         { 'c', "env", 1 },       { 'h', "VCFENV", 0 },   { 'c', "env", 2 },      { 'c', "env", 3 },     { 'c', "routing", 1 },
    { 'h', "ROUTING 1", 0 }, { 'c', "routing", 2 },  { 'c', "routing", 3 },  { 'c', "type", 1 },     { 'c', "type", 2 },    { 'c', "type", 3 },
    { 'h', "ENV MOD", 0 },  { 'c', "routing2", 1 },  { 'h', "ROUTING 2", 0 }, { 'c', "routing2", 2 }, { 'c', "routing2", 3 }, { 'l', "SCALE", 2 },
    { 'l', "SCALE", 1 },    { 'k', "scale", 1 },     { 'k', "scale", 2 },    { 'l', "SCALE", 3 },    { 'k', "scale", 3 },   { 'l', "GAIN", 2 },
    { 'l', "GAIN", 1 },     { 'k', "gain", 1 },      { 'k', "gain", 2 },     { 'l', "GAIN", 3 },     { 'k', "gain", 3 },    { 'h', "TYPE", 0 },
    { 'm', "", 0 },
};

// One top per filter row, as a fraction of the height: at 575 pixels the knobs start at 28, 100
// and 164.
constexpr float knobTop[] = { 0.0487f, 0.1739f, 0.2852f };
// At that height the cutoff knobs are 50 pixels tall where the others are 40, so they start
// higher.
constexpr float cutoffTop[] = { 0.033f, 0.1565f, 0.273f };
constexpr float captionTop[] = { 0.12f, 0.2435f, 0.3617f };
constexpr float comboTop[] = { 0.073f, 0.1878f, 0.3026f };
constexpr float switchTop[] = { 0.0713f, 0.1861f, 0.3009f };

// Products in single precision, rounded to the nearest integer with ties to even.
int scaled (float fraction, int size)
{
    // With ties to even, half of 575 is 287.5 and gives 288, while half of 573 is 286.5 and gives
    // 286.
    return roundHalfEven ((double) (fraction * (float) size));
}
} // namespace

QUOXFilterComponent::QUOXFilterComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    for (const auto& entry : creationOrder)
    {
        const auto& member = memberFor (entry.what);
        const juce::String n (entry.filter);
        const juce::String id = juce::String (member.id) + "_Filter" + n;
        auto tooltip = juce::String (member.tooltip).replace ("%", n);
        if (juce::String (member.key) == "env" && entry.filter == 1)
            tooltip = "Envelope used as LPF envelope";
        // Each filter has twelve numbers: the cutoff of filter 2 gets 12 * 1 + 4 = 16. The switch
        // of filter 1 comes out as 0, which JUCE reads as no explicit order, so the test below
        // leaves it out.
        const int focus = 12 * (entry.filter - 1) + member.focus;
        juce::Component* child = nullptr;
        switch (entry.kind)
        {
            case 'l':
            {
                auto label = QUOXPanelParts::makeLabel (*this, entry.what, juce::Justification::centred);
                label->setFont (juce::Font (9.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
                // release passes ownership from the helper's smart pointer to children, here and
                // in the cases below.
                child = children.add (label.release());
                break;
            }
            case 'h':
                child = children.add (QUOXPanelParts::makeLabel (*this, entry.what, juce::Justification::centred).release());
                break;
            case 'k':
            {
                auto knob = QUOXPanelParts::makeKnob (*this, id, tooltip, member.minimum, member.maximum, member.interval, this);
                child = children.add (knob.release());
                break;
            }
            case 's':
                child = children.add (QUOXPanelParts::makeSwitch (*this, id, tooltip, this).release());
                break;
            case 'c':
                child = children.add (QUOXPanelParts::makeBox (*this, id, tooltip, this).release());
                break;
            case 'd':
                display = new QUOXFilterDisplay();
                children.add (display);
                display->setName ("c_filterDisplay");
                addAndMakeVisible (display);
                child = display;
                break;
            case 'm':
                maximizeButton = QUOXPanelParts::makeMaximizeButton (*this, nullptr).release();
                children.add (maximizeButton);
                child = maximizeButton;
                break;
            default:
                break;
        }
        if (focus > 0 && (entry.kind == 'k' || entry.kind == 's' || entry.kind == 'c'))
            child->setExplicitFocusOrder (focus);
        // Captions are stored under their member key, "CUTOFF" as "cutoff", so that resized finds
        // the row. Other kinds keep the text they were created with, which for headers is what
        // resized compares.
        items.push_back ({ entry.kind, entry.kind == 'l' ? memberFor (entry.what).key : entry.what, entry.filter, child });
    }
    QUOXPanelParts::bindChildren (*this, processor);
    maximizeButton->addListener (this);
    // Set before setSize: while either pointer is null, the display's resized stores a blank image
    // and starts no curve.
    display->processor = processor;
    display->editor = editor;
    setOpaque (true);
    setSize (800, 575);
}

QUOXFilterComponent::~QUOXFilterComponent()
{
    setLookAndFeel (nullptr);
    // The loop below deletes the button, so the listener has to come off first.
    maximizeButton->removeListener (this);
    // The children go in their creation order.
    while (! children.isEmpty())
        children.remove (0);
}

void QUOXFilterComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    auto px = [W] (float f) { return scaled (f, W); };
    auto py = [H] (float f) { return scaled (f, H); };
    g.fillAll (juce::Colour (0xff323e44));
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 104, { px (0.7544f), py (0.0574f) }, 105, { px (1.0133f), py (0.5077f) });
    // A strip behind one row of captions: its top, then the start and end points of its gradient.
    struct Bar
    {
        float top, fromX, fromY, toX, toY;
    };
    // At 575 pixels the first bar covers 71 to 81, within the first caption row's 69 to 81.
    const Bar bars[] = { { 0.1235f, 0.33f, 0.1113f, 0.63f, 0.153f }, { 0.2452f, 0.34f, 0.2226f, 0.63f, 0.2783f }, { 0.3635f, 0.34f, 0.3478f, 0.62f, 0.3896f } };
    for (const auto& bar : bars)
        QUOXPanelParts::fillGradient (g, processor, { px (0.24f), py (bar.top), px (0.35f), py (0.0174f) }, 59, { px (bar.fromX), py (bar.fromY) }, 60,
                                      { px (bar.toX), py (bar.toY) });
}

void QUOXFilterComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    auto set = [W, H] (juce::Component* c, float x, float y, float w, float h) { c->setBounds (scaled (x, W), scaled (y, H), scaled (w, W), scaled (h, H)); };
    for (const auto& item : items)
    {
        const auto& member = memberFor (item.member);
        // Headers, display and maximize button carry filter 0; the limit maps them to row 0 and
        // keeps the table index in range.
        const int row = juce::jlimit (0, 2, item.filter - 1);
        switch (item.kind)
        {
            case 'k':
            {
                const bool cutoff = item.member == "cutoff";
                // At a width of 800 this puts filter 1's knob at 577, one pixel left of the other
                // two at 578.
                const float left = item.member == "envmod" && item.filter == 1 ? 0.7212f : member.left;
                set (item.component, left, cutoff ? cutoffTop[row] : knobTop[row], member.width, member.height);
                break;
            }
            case 's':
                set (item.component, member.left, switchTop[row], member.width, member.height);
                break;
            case 'c':
                set (item.component, member.left, comboTop[row], member.width, member.height);
                break;
            case 'l':
                // Captions share one size, because the member's width and height describe the
                // control and not its caption.
                set (item.component, member.captionLeft, captionTop[row], 0.0663f, 0.0209f);
                break;
            case 'h':
                for (const auto& header : headers)
                    if (item.member == header.text)
                        set (item.component, header.left, 0.0139f, 0.095f, 0.0209f);
                break;
            case 'd':
            {
                // The right edge is fixed first and the width taken off it: at 800 pixels, 792 -
                // 784 leaves the left edge at 8.
                const int w = scaled (0.98f, W);
                item.component->setBounds (scaled (0.99f, W) - w, scaled (0.4035f, H), w, scaled (0.5844f, H));
                break;
            }
            case 'm':
            {
                const int w = scaled (0.015f, W);
                // One pixel stays free at the top and at the right: at a width of 800 the button
                // is 12 wide and starts at 787.
                item.component->setBounds (W - 1 - w, 1, w, scaled (0.0209f, H));
                break;
            }
            default:
                break;
        }
    }
}

// Which knob moved does not matter, because the display gathers the state of all three slots
// itself when it starts a job.
void QUOXFilterComponent::sliderValueChanged (juce::Slider*)
{
    display->requestUpdate();
}

void QUOXFilterComponent::comboBoxChanged (juce::ComboBox*)
{
    display->requestUpdate();
}

void QUOXFilterComponent::buttonClicked (juce::Button* button)
{
    // The filter switches end up in the else branch, since turning a slot on or off changes the
    // curve.
    if (button == maximizeButton)
        QUOXPanelParts::toggleMaximized (*this);
    else
        display->requestUpdate();
}

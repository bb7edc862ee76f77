#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// Two panels sharing one area, stacked or side by side. The second panel has a header strip that
// switches the layout mode by double click or drag (or moves the boundary, where allowed):
// mode 0 the first panel fills, 2 the second fills, 1 and 3 split by the ratio. User changes
// are animated; every resize re-applies the mode, so the mode survives zooming.
class QUOXConcertinaPanel : public juce::Component
{
public:
    static constexpr int kAnimationMs = 150;

    // Sizes along the layout axis, headers included.
    class PanelSizes
    {
    public:
        struct Panel
        {
            int size, minSize, maxSize;
            int expand (int amount) noexcept;
            int reduce (int amount) noexcept;
        };

        PanelSizes withMovedPanel (int index, int targetPosition, int totalSpace) const;
        PanelSizes fittedInto (int totalSpace) const;
        PanelSizes withResizedPanel (int index, int panelSize, int totalSpace) const;

        int getTotalSize (int start, int end) const noexcept;
        int getMinimumSize (int start, int end) const noexcept;
        int getMaximumSize (int start, int end) const noexcept;

        juce::Array<Panel> sizes;

    private:
        enum class Mode
        {
            all,
            first,
            last
        };
        void growFirst (int start, int end, int amount) noexcept;
        void growLast (int start, int end, int amount) noexcept;
        void growAll (int start, int end, int amount) noexcept;
        void shrinkFirst (int start, int end, int amount) noexcept;
        void shrinkLast (int start, int end, int amount) noexcept;
        void stretch (int start, int end, int amount, Mode mode) noexcept;
    };

    // One panel's holder: its header (the second panel's only) and the panel's component.
    class PanelHolder : public juce::Component
    {
    public:
        PanelHolder (QUOXConcertinaPanel& owner, juce::Component& component);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::Component& component;
        juce::Point<int> dragStartPosition;
        PanelSizes dragStartSizes;

    private:
        QUOXConcertinaPanel& panel;
        int index() const;
        int headerThickness() const;
    };

    QUOXConcertinaPanel (QUOXAudioProcessor* processor, bool vertical);
    ~QUOXConcertinaPanel() override;

    void addPanels (juce::Component* first, juce::Component* second, int firstMaximum, int secondMaximum,
                    bool secondMayFill, float splitRatio, bool firstMayFill, bool dragResizes);
    void addPanel (juce::Component* component);
    // Recomputes the header size from the editor zoom and applies layoutMode.
    void applyLayoutMode (bool animate);
    void setPanelSize (juce::Component* component, int size, bool animate);
    void setLayout (const PanelSizes& sizes, bool animate);
    void applyLayout (const PanelSizes& sizes, bool animate);

    void paint (juce::Graphics&) override {}
    void resized() override;

    // The total space along the layout axis.
    int totalSpace() const { return vertical ? getHeight() : getWidth(); }
    int indexOfComponent (const juce::Component* component) const;

    QUOXAudioProcessor* processor;
    std::unique_ptr<PanelSizes> currentSizes;
    juce::OwnedArray<PanelHolder> holders;
    juce::ComponentAnimator animator;
    int headerSize = 10;
    int layoutMode = 3;
    float splitRatio = 0.4f;
    const bool vertical;
    bool secondMayFill = false;
    bool firstMayFill = false;
    bool dragResizes = true;
    // The component laid over the first panel (the open preset browser); the panel only keeps it
    // sized with its panel when it is a child of that panel's component.
    juce::Component* overlayComponent = nullptr;
    juce::Component*& presetBrowser = overlayComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXConcertinaPanel)
};

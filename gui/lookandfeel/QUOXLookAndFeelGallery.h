#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/lookandfeel/QUOXLookAndFeelClient.h"

class QUOXAudioProcessor;
class QUOXVUMeterSource;

// Every standard control of the look-and-feel in each of its states, on one 1420 x 820 page: for
// looking at a skin, for the gallery test and for the paint benchmark. The page takes the skin it
// shows; with a processor its knobs are modulation targets and learn targets of that processor.
class QUOXLookAndFeelGallery : public juce::Component
{
public:
    static constexpr int kWidth = 1420;
    static constexpr int kHeight = 820;

    // A knob that tells the look-and-feel its processor, as the editor's parameter sliders do.
    class GalleryKnob : public juce::Slider, public QUOXLookAndFeelClient
    {
    public:
        GalleryKnob (QUOXAudioProcessor* p, bool parameterBound) : processor (p), bound (parameterBound) {}
        QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }
        bool isParameterBoundControl() const noexcept override { return bound; }
        std::array<float, kNumVoiceTrails>* getLastDrawnVoicePositions() noexcept override { return &trails; }

    private:
        QUOXAudioProcessor* processor;
        bool bound;
        std::array<float, kNumVoiceTrails> trails {};
    };

    // A toggle that tells the look-and-feel its processor (MIDI-learn highlight).
    class GalleryToggle : public juce::ToggleButton, public QUOXLookAndFeelClient
    {
    public:
        explicit GalleryToggle (QUOXAudioProcessor* p) : processor (p) {}
        QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }
        bool isParameterBoundControl() const noexcept override { return true; }

    private:
        QUOXAudioProcessor* processor;
    };

    QUOXLookAndFeelGallery (QUOXLookAndFeel& skin, QUOXAudioProcessor* processor, const QUOXVUMeterSource* meterSource);
    ~QUOXLookAndFeelGallery() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Component ids of the knobs the processor can modulate (for tests that set up modulation).
    static constexpr const char* kModulatedKnobID = "m_fOscGain_OscA";
    static constexpr const char* kTargetKnobID = "m_fOscDetune_OscA";
    static constexpr const char* kLearnKnobID = "m_fOscWTPos_OscA";

private:
    class DirectDrawing;

    QUOXLookAndFeel& skin;
    juce::OwnedArray<juce::Component> controls;
    juce::OwnedArray<juce::Label> captions;
    std::unique_ptr<juce::TabbedButtonBar> tabsTop, tabsLeft;
    std::unique_ptr<juce::TableHeaderComponent> tableHeader;
    std::unique_ptr<DirectDrawing> direct;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placements;

    template <typename T> T& add (std::unique_ptr<T> c, juce::Rectangle<int> where);
    void addCaption (const juce::String& text, juce::Rectangle<int> where);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXLookAndFeelGallery)
};

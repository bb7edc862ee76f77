#pragma once

#include "gui/controls/QUOXPimpl.h"
#include "gui/controls/QUOXPopupHandler.h"
#include "gui/lookandfeel/QUOXLookAndFeelClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// A choice box bound to a choice parameter; the modulation destinations and the filter types show
// as grouped menus.
class QUOXParameterComboBox : public juce::ComboBox,
                              public juce::LookAndFeel_V2,
                              public QUOXLookAndFeelClient
{
public:
    explicit QUOXParameterComboBox (const juce::String& controlName);
    ~QUOXParameterComboBox() override;

    void bindParameter (const juce::String& parameterID);
    void showPopup() override;
    // Ticks the selected item, or adds the disabled no-choices item to an empty menu (the first
    // step of showPopup).
    void prepareMenuForShowing();

    // The number of items with a non-zero id in the whole menu.
    int getNumberOfIds();

    QUOXAudioProcessor* getLookAndFeelProcessor() const noexcept override { return processor; }
    bool isParameterBoundControl() const noexcept override { return true; }

    QUOXPopupHandler popupHandler;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<QUOXPimpl> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXParameterComboBox)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;
class QUOXParameterSlider;
class CQUOXSettings;
class QUOXPopupHandler;
class QUOXLookAndFeel;

// What the controls need of the processor, the editor and the modulation matrix, in one place.
// Message thread only.
namespace QUOXControlServices
{
// The construction every control with a popup handler shares: the name (and, for the plain
// controls, the component id) set, the handler registered for the control and all its children,
// drawing through a cached image that repaints on mouse activity.
void setUpControl (juce::Component& control, QUOXPopupHandler& handler, const juce::String& name, bool idIsName);

// Places a child by fractions of its parent's size w x h, each product rounded to the nearest
// integer (the proportional layouts of the rows and dialogs).
void placeProportionally (juce::Component& child, float w, float h, float x, float y, float childWidth, float childHeight);

// The processor's current skin: the entry of its skins at the skin index, none when out of range.
QUOXLookAndFeel* currentSkin (const QUOXAudioProcessor* processor);
// A colour of the current skin by colour id; the fallback while there is no skin.
juce::Colour skinColour (const QUOXAudioProcessor* processor, int colourId, juce::Colour fallback);

// The value bubble's font: the skin's regular font at three quarters of its text-editor height.
juce::Font bubbleFont (const QUOXAudioProcessor* processor);
// A type-in field's font for a field of this size: the skin's bold font with height
// min (h x 1.2, w x 0.82) x the skin's font scale; the height is kept in the skin for the bubble.
juce::Font typeInFont (const QUOXAudioProcessor* processor, int fieldWidth, int fieldHeight);

// The processor's active editor (read under the framework's active-editor lock), or null.
QUOXAudioProcessorEditor* activeEditor (const QUOXAudioProcessor* processor);
// The drag-and-drop container that holds the component (the editor's main frame); the bubble and
// the call-out boxes live in it. Null when the component is in none.
juce::Component* mainFrameOf (juce::Component* component);
// Refreshes every pane of the editor that holds the component (after an effect reorder).
void updateAll (juce::Component* component);

// The registered parameter sliders that the editor's timer repaints. A slider is registered at
// most once and takes every entry of itself out again.
void registerParameterSlider (QUOXAudioProcessor* processor, QUOXParameterSlider* slider);
void unregisterParameterSlider (QUOXAudioProcessor* processor, QUOXParameterSlider* slider);
int countRegistrations (const QUOXAudioProcessor* processor, const QUOXParameterSlider* slider);

CQUOXSettings& settingsOf (QUOXAudioProcessor& processor);
// Effect parameters of buses 2 and 3 ("_bus2", "_bus3") use their bus-1 twin's destination.
juce::String withoutBusSuffix (const juce::String& parameterID);
// Modulation destination of a parameter id; -1 when the id has none.
int modDestinationOf (const QUOXAudioProcessor& processor, const juce::String& parameterID);
// The lowest matrix slot (0..15) in use and aimed at the destination; -1 when none.
int firstActiveSlotFor (const QUOXAudioProcessor& processor, int destination);
// Stores a custom modulator's name (entry 0 to 3) in the current preset, under the preset lock.
void setCustomModulatorName (QUOXAudioProcessor& processor, int entry, const juce::String& name);

// Every refresh flag raised and every control repainted at the editor's next tick.
void requestEverythingRefreshed (QUOXAudioProcessor& processor);

// Reads a number at the start of the text ("2.5 Hz" gives 2.5). False when the text does not
// start with a number or the number is not finite ("inf", "nan", "1e999", words).
bool readLeadingFiniteNumber (const juce::String& text, double& result);

// The text of a parameter's current value as the editor shows it (menu, value dialog, bubble):
// the parameter's own text, but for a number the shortest of its renderings with fewer
// significant digits that reads back to the very same value. A typed 6 is stored a hair below
// 6 on a range of -100 to 100 and would read "5.99999".
juce::String valueTextOf (const juce::RangedAudioParameter& parameter);
} // namespace QUOXControlServices

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// The parts both value dialogs are made of, and their opening in a call-out box.
namespace QUOXValueDialogParts
{
constexpr juce::uint32 kBackground = 0xff323e44;

std::unique_ptr<juce::TextEditor> makeField (const juce::String& name, juce::TextEditor::Listener& listener);
std::unique_ptr<juce::TextButton> makeButton (const juce::String& name, const juce::String& text, juce::Button::Listener& listener);
std::unique_ptr<juce::Label> makeLabel (const juce::String& text);

// The dialog's size at the window's zoom: design size x stored size / default size.
juce::Rectangle<int> sizeFor (const QUOXAudioProcessor& processor, int designWidth, int designHeight);
// The skin's type-in font for the field's size, on all its text, with the whole text selected.
void applyFieldFont (const QUOXAudioProcessor& processor, juce::TextEditor& field);
// Marks a refused field and gives it the focus, so the user can correct it.
void refuse (juce::TextEditor& field);

// Launches the call-out box with the dialog, pointing at the control in its main frame.
void launch (std::unique_ptr<juce::Component> dialog, juce::Component& control);
// Closes the call-out box that holds the dialog (which deletes both).
void closeBoxOf (juce::Component& dialog);

// True when the text starts with a finite number (with result set to it).
bool readNumber (const juce::String& text, double& result);
} // namespace QUOXValueDialogParts

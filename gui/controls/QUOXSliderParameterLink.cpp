/*
 * Ties a slider to a parameter through a QUOXParameterLink. Parameter changes arrive in showValue,
 * slider changes leave through sliderValueChanged, and ignoreCallbacks keeps the first from
 * echoing into the second.
 */
#include "gui/controls/QUOXSliderParameterLink.h"

QUOXSliderParameterLink::QUOXSliderParameterLink (juce::RangedAudioParameter& parameter, juce::Slider& s, juce::UndoManager* undoManager)
    : slider (s), link (parameter, undoManager, [this] (float v) { showValue (v); })
{
    auto* p = &parameter;
    // The slider works in real units and the parameter's text functions in 0 to 1, so both
    // directions convert.
    slider.valueFromTextFunction = [p] (const juce::String& text) { return (double) p->convertFrom0to1 (p->getValueForText (text)); };
    slider.textFromValueFunction = [p] (double value) { return p->getText (p->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider keeps the parameter's own mapping (skew and conversion functions) for any range
    // the slider may be given later.
    const auto range = parameter.getNormalisableRange();
    auto withEnds = [range] (double start, double end) {
        auto r = range;
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised) { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double value) { return (double) withEnds (start, end).convertTo0to1 ((float) value); },
        [withEnds] (double start, double end, double value) { return (double) withEnds (start, end).snapToLegalValue ((float) value); }
    };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The listener is added last, so setting the initial value is not reported back as a user's
    // edit.
    link.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

QUOXSliderParameterLink::~QUOXSliderParameterLink()
{
    slider.removeListener (this);
}

void QUOXSliderParameterLink::showValue (float value)
{
    // The notification must be synchronous: it then reaches sliderValueChanged while the flag is
    // still set. An asynchronous one would arrive after the flag was restored and be written back
    // to the parameter.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    slider.setValue (value, juce::sendNotificationSync);
}

void QUOXSliderParameterLink::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;
    // During a drag the gesture is already open, so the value joins it.
    if (link.isInGesture())
        link.setValueAsPartOfGesture ((float) slider.getValue());
    else
        link.setValueAsCompleteGesture ((float) slider.getValue());
}

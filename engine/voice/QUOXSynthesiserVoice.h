#pragma once

#include "engine/voice/VoiceStateField.h"


#include <cstdint>

class QUOXSynthesiserSound;
struct RoutingBuffers;

// The voice base of the synthesiser: the note, channel, sound and pedal state every voice has.
class QUOXSynthesiserVoice
{
public:
    virtual ~QUOXSynthesiserVoice() = default;

    virtual bool canPlaySound (QUOXSynthesiserSound* sound) = 0;
    virtual void startNote (int note, QUOXSynthesiserSound* sound, int pitchWheel, bool legato, float velocity) = 0;
    virtual void stopNote (float velocity, bool allowTailOff) = 0;
    virtual bool isVoiceActive() const { return currentNote >= 0; }
    virtual void pitchWheelMoved (int value, bool global) = 0;
    virtual void controllerMoved (int controller, int value) = 0;
    virtual void aftertouchChanged (int value) = 0;
    virtual void channelPressureChanged (int value) = 0;
    virtual void renderNextBlock (RoutingBuffers& buffers, int startSample, int numSamples) = 0;
    virtual void setCurrentPlaybackSampleRate (double rate) { voiceSampleRate = rate; }
    virtual bool isPlayingChannel (int channel) const { return channel == currentChannel; }
    virtual bool isPlayingButReleased() const = 0;
    virtual void clearCurrentNote() = 0;

    // Given before the voice is added to a synthesiser, and never changed after.
    int voiceNumber = 0;
    // Read by the editor on the message thread (which voices are active).
    VoiceStateField<int> currentNote { -1 };
    int currentChannel = 0;
    QUOXSynthesiserSound* currentSound = nullptr;
    double voiceSampleRate = 44100.0;
    VoiceStateField<uint32_t> noteOnTime { 0 };
    VoiceStateField<bool> keyDown { false };
    bool sustainPedalDown = false;
    bool sostenutoPedalDown = false;
};

#pragma once

#include <cstdint>

class CQUOXSettings;

// What the steady record of every playing voice compares that is the same for all of them: the
// parameters a voice's set-up reads (the banks' switches and, of the banks on, their spreads, pans,
// gains, cents and envelope choices; noise, sampler, portamento), the global bend and its range, and which of the matrix's
// routes reach the voices' pitch, gain and banks. The synthesiser gathers it once per sub-block,
// before the first voice renders; a gathering that finds any value other, bit for bit, than the
// last one takes a new stamp. A voice keeps the stamp its record was made under and, instead of
// comparing each value again, compares the stamp: the same stamp is the same values. A voice
// relies on a gathering only in the sub-block it was made for.
class SharedVoiceInputs
{
public:
    static constexpr int kFixedInputs = 10;
    static constexpr int kInputsPerBank = 5;
    static constexpr int kInputs = kFixedInputs + 4 * kInputsPerBank;
    // The per-bank values, at bankInput (b, which).
    enum BankInput
    {
        spread,
        pan,
        gain,
        cents,
        envelope
    };

    // Reads every input anew and takes a new stamp where one differs from the last gathering.
    void gather (const CQUOXSettings& settings) noexcept;
    float bankInput (int bank, BankInput which) const noexcept { return valueOf (kFixedInputs + bank * kInputsPerBank + which); }

    // Set while the synthesiser's voice loop renders a sub-block it gathered for; a voice rendered
    // outside that loop gathers for itself.
    bool open = false;
    // Never 0 once gathered: a record that never took a stamp holds 0 and meets none.
    uint64_t stamp = 0;
    // Bit b: bank b is on.
    unsigned banksOn = 0;
    // Bit b: a route reaches bank b's gain, pan, cents, detune or spread.
    unsigned routedBanks = 0;
    // No route reaches the voices' pitch or voice gain.
    bool voiceRoutesFree = false;
    // Noise and sampler off and no portamento: a voice may keep its record.
    bool mayKeep = false;
    // The bend every voice's banks take: 1 while centred, else 2 ^ (bend range x offset / 12).
    float globalBend = 1.0f;

    // What the steady bank route reads, once for every voice of the sub-block and read at every
    // gathering (no stamp covers it). Bit b: bank b is on and no route reaches its phase, morph or
    // position; the route of any other bank renders in full.
    unsigned steadyRouteBanks = 0;
    // Of a bank of steadyRouteBanks, its values as the route reads them.
    struct BankRouteInputs
    {
        int transformType = 0;
        float phase = 0.0f;
        float morph = 0.0f;
        float position = 0.0f; // the parameter x 0.01
        bool invert = false;
    };
    BankRouteInputs bankRoute[4] {};
    int sampleRate = 0;

private:
    float valueOf (int i) const noexcept;
    static float valueOfBits (uint32_t bits) noexcept;
    uint32_t inputs[kInputs] {};
};
